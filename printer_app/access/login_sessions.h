// What a login from another computer leaves behind: the sessions it opened, and how long an
// address that gave wrong passwords must wait. Both are told the time, so that tests can move
// it; neither locks (admin_login.cpp does).
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

using SteadyTime = std::chrono::steady_clock::time_point;

class LoginSessions {
public:
    static constexpr std::chrono::minutes idleLimit{30};
    // The oldest session is closed when one more would open.
    static constexpr std::size_t most = 64;

    // Opens a session; its token for the cookie, empty when no random token could be made.
    std::string open(SteadyTime now);
    // Whether token names a session used within the idle limit; it counts as used at now.
    bool use(const std::string& token, SteadyTime now);
    // Whether it does, without counting as a use.
    bool isOpen(const std::string& token, SteadyTime now) const;
    void close(const std::string& token);
    void closeAll() { sessions_.clear(); }

private:
    struct Session {
        std::string digest;  // of the token: the table holds no usable token
        SteadyTime lastUsed;
    };
    // The place of the session token names when it is open at now; sessions_.size() if none.
    std::size_t indexOf(const std::string& token, SteadyTime now) const;

    std::vector<Session> sessions_;
};

// Five wrong passwords from one address are free; after that the address waits before its next
// password is checked, twice as long after each further wrong one, up to longestWait.
class WrongPasswordThrottle {
public:
    static constexpr int freeTries = 5;
    static constexpr std::chrono::seconds firstWait{1};
    static constexpr std::chrono::seconds longestWait{600};
    // An address quiet for this long starts afresh.
    static constexpr std::chrono::hours forgetAfter{24};
    // The addresses kept at most; the one quiet longest goes first.
    static constexpr std::size_t most = 4096;

    // How long address must still wait, rounded up to whole seconds; zero when its next password
    // may be checked now.
    std::chrono::seconds waitBefore(const std::string& address, SteadyTime now) const;
    void wrong(const std::string& address, SteadyTime now);
    void right(const std::string& address) { addresses_.erase(address); }

private:
    struct Record {
        int wrong = 0;
        SteadyTime last;
    };
    std::map<std::string, Record> addresses_;
};
