/*
 * Keeps two tables in memory: the open login sessions, and the addresses that gave wrong
 * passwords. Opening a session hands out a random token and stores only its digest; later calls
 * digest the token they are given and look for that. For the throttle, the caller asks waitBefore
 * ahead of checking a password, then reports the result with wrong or right. Nothing here locks or
 * reads the clock, so the caller must serialise the calls and pass the time.
 */
#include "access/login_sessions.h"

#include <cups/cups.h>

#include <algorithm>

#include "access/admin_password.h"

namespace {

// Two digits a byte, high half first: 0xa7 gives "a7", so 32 bytes make 64 characters that need no
// quoting in a cookie.
std::string hex(const unsigned char* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// cupsHashData returns the digest's length, or a negative number on failure; anything but 32 gives
// an empty text, which callers treat as no digest.
std::string digestOf(const std::string& token) {
    unsigned char sum[32];
    const ssize_t length = cupsHashData("sha2-256", token.data(), token.size(), sum, sizeof sum);
    return length == static_cast<ssize_t>(sizeof sum) ? hex(sum, sizeof sum) : "";
}

}  // namespace

std::string LoginSessions::open(SteadyTime now) {
    unsigned char random[32];
    if (!fillRandom(random, sizeof random)) return "";
    const std::string token = hex(random, sizeof random);
    const std::string digest = digestOf(token);
    if (digest.empty()) return "";
    // Sessions past the idle limit go first, then the one unused longest.
    sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(),
                                   [&](const Session& s) { return now - s.lastUsed >= idleLimit; }),
                    sessions_.end());
    // Expired sessions are already gone, so an open one loses its place only when the table is
    // truly full. The push below then brings it back to the limit at most.
    if (sessions_.size() >= most) {
        sessions_.erase(std::min_element(
            sessions_.begin(), sessions_.end(),
            [](const Session& a, const Session& b) { return a.lastUsed < b.lastUsed; }));
    }
    sessions_.push_back({digest, now});
    return token;
}

std::size_t LoginSessions::indexOf(const std::string& token, SteadyTime now) const {
    const std::string digest = token.empty() ? "" : digestOf(token);
    std::size_t found = sessions_.size();
    // Every digest is compared whole, so the time taken does not tell how close a guess came.
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        // An empty digest, from an empty token or a failed hash, names no session.
        if (sameSecret(sessions_[i].digest, digest) && !digest.empty()) found = i;
    }
    // A session unused for exactly the limit is already closed. It stays in the table, as this
    // method is const, until open() sweeps it out.
    if (found < sessions_.size() && now - sessions_[found].lastUsed >= idleLimit) {
        return sessions_.size();
    }
    return found;
}

bool LoginSessions::use(const std::string& token, SteadyTime now) {
    const std::size_t i = indexOf(token, now);
    if (i == sessions_.size()) return false;
    sessions_[i].lastUsed = now;
    return true;
}

bool LoginSessions::isOpen(const std::string& token, SteadyTime now) const {
    return indexOf(token, now) != sessions_.size();
}

// An unknown token closes nothing, and neither does an empty digest, since open() stores none.
void LoginSessions::close(const std::string& token) {
    const std::string digest = digestOf(token);
    sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(),
                                   [&](const Session& s) { return sameSecret(s.digest, digest); }),
                    sessions_.end());
}

// The wait runs from the last wrong password and doubles: 1 second after the 5th, 2 after the 6th,
// 512 after the 14th. The 15th would give 1024, which is cut to 600.
std::chrono::seconds WrongPasswordThrottle::waitBefore(const std::string& address,
                                                       SteadyTime now) const {
    auto found = addresses_.find(address);
    if (found == addresses_.end() || found->second.wrong < freeTries) return {};
    const Record& record = found->second;
    if (now - record.last >= forgetAfter) return {};
    std::chrono::seconds wait = longestWait;
    const int doublings = record.wrong - freeTries;
    // The bound keeps the shift and the product in range; far below 30 doublings the wait has
    // already reached longestWait.
    if (doublings < 30) wait = std::min(longestWait, firstWait * (1L << doublings));
    const auto left = record.last + wait - now;
    if (left <= SteadyTime::duration::zero()) return {};
    // Rounded up, so that 0.2 seconds left is told as 1 and not as zero, which would mean the
    // address may try now.
    return std::chrono::ceil<std::chrono::seconds>(left);
}

void WrongPasswordThrottle::wrong(const std::string& address, SteadyTime now) {
    // Forgotten addresses go first, this one included, so after a quiet day its count starts again
    // at 1.
    for (auto i = addresses_.begin(); i != addresses_.end();) {
        i = now - i->second.last >= forgetAfter ? addresses_.erase(i) : std::next(i);
    }
    // Only a new address needs room; one already in the table must not push another out.
    if (!addresses_.count(address) && addresses_.size() >= most) {
        addresses_.erase(std::min_element(addresses_.begin(), addresses_.end(),
                                          [](const auto& a, const auto& b) {
                                              return a.second.last < b.second.last;
                                          }));
    }
    Record& record = addresses_[address];
    ++record.wrong;
    record.last = now;
}
