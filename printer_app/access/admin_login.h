// The administrator on another computer: whoever sends the administrator's password (HTTP Basic,
// as IPP clients do) or the cookie of a session that the "Log in" page opened with it, over an
// encrypted connection only. The password lives in one file (admin_password.h) that the server
// and the `password` sub-command share.
#pragma once

#include <pappl/pappl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "access/admin_password.h"
#include "access/login_sessions.h"
#include "application/ranked_mutex.h"

// The password of an `Authorization: Basic` header's value (field), the user name whatever it
// is; nothing when field is none, not Basic, or holds no "user:password".
std::optional<std::string> basicAuthPassword(const char* field);

// The request comes from the machine itself: the domain socket, or a loopback address.
bool isFromThisMachine(pappl_client_t* client);

enum class LoginResult {
    loggedIn,       // a session is open and its cookie is on the response
    wrongPassword,  // counted against the address
    mustWait,       // not checked: the address gave too many wrong passwords just now
    noPassword,     // none is set: no login is possible
    failed,         // the password could not be checked, or no session could be opened
};
struct LoginOutcome {
    LoginResult result;
    std::chrono::seconds wait;  // how long the address must wait before its next try
};
class AdminLogin {
public:
    // The password file of this process from now on; set before the server or a page runs.
    void useFile(const std::string& path);

    // True only over an encrypted connection, with the cookie of an open session or an
    // `Authorization: Basic` header whose password (any user name) is the administrator's; a
    // Basic password is checked only when the wrong-password throttle lets the request's
    // address try, and a wrong one counts against it. False whenever no password is set. It
    // says nothing about the machine itself (see isFromThisMachine).
    bool isLoggedInAdministrator(pappl_client_t* client);

    // A login could be given: the connection is encrypted and a password is set. (Where it is
    // not, asking for one is pointless.)
    bool mayLogIn(pappl_client_t* client);

    // For the pages.
    bool passwordIsSet();
    std::optional<std::string> fileProblem();  // why the file cannot be used
    std::optional<std::string> setPassword(const std::string& password);  // why not

    // A login from the client's address with password.
    LoginOutcome logIn(pappl_client_t* client, const std::string& password);
    // Ends the session whose cookie the request carries.
    void logOut(pappl_client_t* client);
    // The request carries the cookie of an open session over an encrypted connection.
    bool hasOpenSession(pappl_client_t* client);

    // Called before one of the application's pages answers. libcups answers every request
    // with a Set-Cookie that repeats the cookies the request brought, without their attributes;
    // here the session cookie goes back with its own (Secure, HttpOnly, SameSite=Strict), an
    // ended session's is deleted, and no other cookie is repeated. A page counts as a use of
    // the session, the state polls and the style sheet do not.
    void settleSessionCookie(pappl_client_t* client, bool pageLoaded);

private:
    bool passwordInEffect();
    LoginOutcome checkPassword(pappl_client_t* client, const std::string& password);

    std::unique_ptr<AdminPasswordFile> file;
    // The sessions, the throttle and the version of the password they belong to.
    RankedMutex mutex{LockRank::logins, "the login sessions"};
    LoginSessions sessions;         // under mutex
    WrongPasswordThrottle throttle;  // under mutex
    std::uint64_t version = 0;      // under mutex
};
