/*
 * Decides whether a request speaks for the administrator, by a session cookie or a Basic password,
 * and opens and ends those sessions. Granting or recognising a login first goes through
 * passwordInEffect, which notices a changed password file and drops the sessions opened under the
 * former password. The login page and Basic requests share checkPassword, so wrong guesses by
 * either road count in one throttle. One mutex guards the sessions, the throttle and the version;
 * it is held for short steps and released while the slow password hash is computed.
 */
#include "access/admin_login.h"

#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "access/admin_password.h"
#include "access/login_sessions.h"

namespace {

// __Host- makes browsers keep it only when it is Secure, for the whole site and this host.
constexpr const char* cookieName = "__Host-tactwrap-session";
// Shared by the cookie that opens a session and the one that deletes it: a browser refuses a
// __Host- cookie without Secure and Path=/, even one sent to delete it.
constexpr const char* cookieAttributes = "; Path=/; Secure; HttpOnly; SameSite=Strict";

SteadyTime now() { return std::chrono::steady_clock::now(); }

}  // namespace

// Whether a password is set now. A password set, changed or removed since the sessions opened
// ends them all.
bool AdminLogin::passwordInEffect() {
    if (!file) return false;
    const std::uint64_t current = file->version();
    const bool set = file->isSet();
    RankedLock lock(mutex);
    // Any difference counts, so removing the password ends the sessions just as changing it does.
    if (current != version) {
        sessions.closeAll();
        version = current;
    }
    return set;
}

namespace {

// The address wrong passwords are counted against. An IPv6 host may use any address of its
// /64 network, so that whole network counts as one.
std::string addressKey(pappl_client_t* client) {
    // Without an address the key is empty, and all such requests share one count in the throttle.
    const http_addr_t* address = httpGetAddress(papplClientGetHTTP(client));
    if (!address) return "";
    http_addr_t copy = *address;
    // An IPv4-mapped address carries its IPv4 part in the last four bytes; clearing bytes 8 to 15
    // would give every IPv4 client the same key, so one client's wrong guesses would hold back the
    // others.
    if (httpAddrFamily(&copy) == AF_INET6 && !IN6_IS_ADDR_V4MAPPED(&copy.ipv6.sin6_addr)) {
        std::memset(copy.ipv6.sin6_addr.s6_addr + 8, 0, 8);
    }
    char text[256];
    return httpAddrString(&copy, text, sizeof text) ? text : "";
}

std::optional<std::string> sessionToken(pappl_client_t* client) {
    char value[256];
    if (!papplClientGetCookie(client, cookieName, value, sizeof value)) return std::nullopt;
    return std::string(value);
}

std::string sessionCookie(const std::string& token) {
    return std::string(cookieName) + "=" + token + cookieAttributes;
}

std::optional<std::string> basicPassword(http_t* http) {
    return basicAuthPassword(httpGetField(http, HTTP_FIELD_AUTHORIZATION));
}

}  // namespace

// Checks password for the client's address, as the throttle allows.
LoginOutcome AdminLogin::checkPassword(pappl_client_t* client, const std::string& password) {
    const std::string address = addressKey(client);
    std::chrono::seconds wait{0};
    {
        // The lock ends with this block, before the slow hash, so that other requests' session
        // checks need not wait for it.
        RankedLock lock(mutex);
        wait = throttle.waitBefore(address, now());
        // Counted as wrong until it is found right, so that guesses sent at once are held back
        // as guesses sent one after the other are.
        if (wait.count() == 0) throttle.wrong(address, now());
    }
    if (wait.count() > 0) {
        papplLogClient(client, PAPPL_LOGLEVEL_WARN,
                       "Administrator password not checked: %s must wait another %ld s.",
                       address.c_str(), static_cast<long>(wait.count()));
        return {LoginResult::mustWait, wait};
    }
    // Three answers: true, false, or nothing when the check itself failed. Without a password file
    // the answer is false, a wrong password.
    const std::optional<bool> right = file ? file->matches(password) : false;
    if (!right) {
        // Not a wrong password: the administrator is told to try again, and the log says why.
        papplLogClient(client, PAPPL_LOGLEVEL_ERROR,
                       "Cannot check the administrator password from %s: %s.", address.c_str(),
                       std::strerror(errno));
        return {LoginResult::failed, {}};
    }
    {
        RankedLock lock(mutex);
        if (*right) {
            throttle.right(address);
            return {LoginResult::loggedIn, {}};
        }
        // The wrong try is already counted, so this is the wait that now stands before the
        // address's next one.
        wait = throttle.waitBefore(address, now());
    }
    papplLogClient(client, PAPPL_LOGLEVEL_WARN, "Wrong administrator password from %s.",
                   address.c_str());
    return {LoginResult::wrongPassword, wait};
}

std::optional<std::string> basicAuthPassword(const char* field) {
    if (!field || strncasecmp(field, "Basic ", 6) != 0) return std::nullopt;
    const char* encoded = field + 6;
    while (*encoded == ' ') ++encoded;
    // The length test below allows 2047 / 3 * 4 = 2728 characters, which decode to at most 2046
    // bytes, so a longer field is refused rather than cut to a different password.
    char decoded[2048];
    // Four characters of Base64 make three bytes.
    if (std::strlen(encoded) > (sizeof decoded - 1) / 3 * 4) return std::nullopt;
    // In and out: the buffer's size going in, the number of decoded bytes coming back.
    int length = sizeof decoded;
    httpDecode64_2(decoded, &length, encoded);
    std::string userAndPassword(decoded, length > 0 ? static_cast<std::size_t>(length) : 0);
    explicit_bzero(decoded, sizeof decoded);
    // The first colon ends the user name, so a password may hold colons itself: "admin:a:b" gives
    // "a:b".
    const std::size_t colon = userAndPassword.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string password = userAndPassword.substr(colon + 1);
    explicit_bzero(userAndPassword.data(), userAndPassword.size());
    return password;
}

bool isFromThisMachine(pappl_client_t* client) {
    http_addr_t* address = httpGetAddress(papplClientGetHTTP(client));
    return address && (httpAddrFamily(address) == AF_LOCAL || httpAddrLocalhost(address));
}

bool AdminLogin::mayLogIn(pappl_client_t* client) {
    return httpIsEncrypted(papplClientGetHTTP(client)) && passwordInEffect();
}

bool AdminLogin::isLoggedInAdministrator(pappl_client_t* client) {
    http_t* http = papplClientGetHTTP(client);
    if (!http || !httpIsEncrypted(http) || !passwordInEffect()) return false;
    if (std::optional<std::string> token = sessionToken(client)) {
        // Released before checkPassword below, which locks the same mutex. A cookie whose session
        // has ended does not refuse the request; a Basic header may still prove it.
        RankedLock lock(mutex);
        if (sessions.use(*token, now())) return true;
    }
    std::optional<std::string> password = basicPassword(http);
    return password && checkPassword(client, *password).result == LoginResult::loggedIn;
}

void AdminLogin::useFile(const std::string& path) {
    // The other methods read this pointer without the mutex, so it must not be replaced while
    // requests are being answered.
    file = std::make_unique<AdminPasswordFile>(path);
}

bool AdminLogin::passwordIsSet() { return passwordInEffect(); }

std::optional<std::string> AdminLogin::fileProblem() {
    return file ? file->problem() : std::optional<std::string>("no password file is known");
}

std::optional<std::string> AdminLogin::setPassword(const std::string& password) {
    return file ? file->set(password) : std::optional<std::string>("no password file is known");
}

LoginOutcome AdminLogin::logIn(pappl_client_t* client, const std::string& password) {
    // Also brings the version up to date before a session opens; otherwise the next request could
    // see the password as changed and close the new session at once.
    if (!passwordInEffect()) return {LoginResult::noPassword, {}};
    LoginOutcome outcome = checkPassword(client, password);
    if (outcome.result != LoginResult::loggedIn) return outcome;
    std::string token;
    {
        RankedLock lock(mutex);
        token = sessions.open(now());
    }
    // An empty token means that no session was opened, so no cookie is sent although the password
    // was right.
    if (token.empty()) return {LoginResult::failed, {}};
    httpSetCookie(papplClientGetHTTP(client), sessionCookie(token).c_str());
    papplLogClient(client, PAPPL_LOGLEVEL_INFO, "Administrator logged in from %s.",
                   addressKey(client).c_str());
    return outcome;
}

void AdminLogin::logOut(pappl_client_t* client) {
    if (std::optional<std::string> token = sessionToken(client)) {
        RankedLock lock(mutex);
        // The browser still holds its cookie; settleSessionCookie deletes it when a later request
        // brings it back.
        sessions.close(*token);
    }
}

bool AdminLogin::hasOpenSession(pappl_client_t* client) {
    if (!httpIsEncrypted(papplClientGetHTTP(client)) || !passwordInEffect()) return false;
    std::optional<std::string> token = sessionToken(client);
    RankedLock lock(mutex);
    // Asks with isOpen, not use, so that the question itself does not count as a use of the
    // session.
    return token && sessions.isOpen(*token, now());
}

void AdminLogin::settleSessionCookie(pappl_client_t* client, bool pageLoaded) {
    http_t* http = papplClientGetHTTP(client);
    std::optional<std::string> token = sessionToken(client);
    // Over plain HTTP no session counts, and none is ever named.
    if (!token || !httpIsEncrypted(http)) {
        httpClearCookie(http);
        return;
    }
    // Stays false when no password is set, so the cookie is then deleted like an ended session's.
    bool open = false;
    if (passwordInEffect()) {
        RankedLock lock(mutex);
        open = pageLoaded ? sessions.use(*token, now()) : sessions.isOpen(*token, now());
    }
    // An empty value with Max-Age=0 makes the browser drop the cookie; name and path must match
    // those it was set with.
    const std::string ended = std::string(cookieName) + "=" + cookieAttributes + "; Max-Age=0";
    httpSetCookie(http, open ? sessionCookie(*token).c_str() : ended.c_str());
}
