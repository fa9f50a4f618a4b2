#include "access/admin_login.h"

#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "access/admin_password.h"
#include "access/login_sessions.h"
#include "state/state_file.h"

namespace {

// __Host- makes browsers keep it only when it is Secure, for the whole site and this host.
constexpr const char* cookieName = "__Host-tactwrap-session";
constexpr const char* cookieAttributes = "; Path=/; Secure; HttpOnly; SameSite=Strict";

struct Login {
    std::unique_ptr<AdminPasswordFile> file;
    std::mutex mutex;  // the sessions, the throttle and the version they belong to
    LoginSessions sessions;
    WrongPasswordThrottle throttle;
    std::uint64_t version = 0;
};

// Never destroyed: PAPPL's client threads may still ask while the process exits.
Login& login() {
    static Login* state = new Login;
    return *state;
}

SteadyTime now() { return std::chrono::steady_clock::now(); }

// Whether a password is set now. A password set, changed or removed since the sessions opened
// ends them all.
bool passwordInEffect() {
    Login& l = login();
    if (!l.file) return false;
    const std::uint64_t version = l.file->version();
    const bool set = l.file->isSet();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (version != l.version) {
        l.sessions.closeAll();
        l.version = version;
    }
    return set;
}

// The address wrong passwords are counted against. An IPv6 host may use any address of its
// /64 network, so that whole network counts as one.
std::string addressKey(pappl_client_t* client) {
    const http_addr_t* address = httpGetAddress(papplClientGetHTTP(client));
    if (!address) return "";
    http_addr_t copy = *address;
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

// Checks password for the client's address, as the throttle allows.
LoginOutcome checkPassword(pappl_client_t* client, const std::string& password) {
    Login& l = login();
    const std::string address = addressKey(client);
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        const std::chrono::seconds wait = l.throttle.waitBefore(address, now());
        if (wait.count() > 0) {
            papplLogClient(client, PAPPL_LOGLEVEL_WARN,
                           "Administrator password not checked: %s must wait another %ld s.",
                           address.c_str(), static_cast<long>(wait.count()));
            return {LoginResult::mustWait, wait};
        }
        // Counted as wrong until it is found right, so that guesses sent at once are held back
        // as guesses sent one after the other are.
        l.throttle.wrong(address, now());
    }
    const std::optional<bool> right = l.file ? l.file->matches(password) : false;
    if (!right) {
        // Not a wrong password: the administrator is told to try again, and the log says why.
        papplLogClient(client, PAPPL_LOGLEVEL_ERROR,
                       "Cannot check the administrator password from %s: %s.", address.c_str(),
                       std::strerror(errno));
        return {LoginResult::failed, {}};
    }
    std::lock_guard<std::mutex> lock(l.mutex);
    if (*right) {
        l.throttle.right(address);
        return {LoginResult::loggedIn, {}};
    }
    papplLogClient(client, PAPPL_LOGLEVEL_WARN, "Wrong administrator password from %s.",
                   address.c_str());
    return {LoginResult::wrongPassword, l.throttle.waitBefore(address, now())};
}

// One line of standard input, without its line end; on a terminal after prompt, not echoed.
std::optional<std::string> secretLine(const char* prompt) {
    termios saved{};
    const bool terminal = prompt && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fputs(prompt, stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char* read = nullptr;
    std::size_t size = 0;
    const ssize_t length = getline(&read, &size, stdin);
    std::string line(read ? read : "", length > 0 ? static_cast<std::size_t>(length) : 0);
    if (read) explicit_bzero(read, size);
    std::free(read);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    if (length < 0) return std::nullopt;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::optional<std::string> basicAuthPassword(const char* field) {
    if (!field || strncasecmp(field, "Basic ", 6) != 0) return std::nullopt;
    const char* encoded = field + 6;
    while (*encoded == ' ') ++encoded;
    char decoded[2048];
    // Four characters of Base64 make three bytes.
    if (std::strlen(encoded) > (sizeof decoded - 1) / 3 * 4) return std::nullopt;
    int length = sizeof decoded;
    httpDecode64_2(decoded, &length, encoded);
    std::string userAndPassword(decoded, length > 0 ? static_cast<std::size_t>(length) : 0);
    explicit_bzero(decoded, sizeof decoded);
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

bool mayLogIn(pappl_client_t* client) {
    return httpIsEncrypted(papplClientGetHTTP(client)) && passwordInEffect();
}

bool isLoggedInAdministrator(pappl_client_t* client) {
    http_t* http = papplClientGetHTTP(client);
    if (!http || !httpIsEncrypted(http) || !passwordInEffect()) return false;
    if (std::optional<std::string> token = sessionToken(client)) {
        Login& l = login();
        std::lock_guard<std::mutex> lock(l.mutex);
        if (l.sessions.use(*token, now())) return true;
    }
    std::optional<std::string> password = basicPassword(http);
    return password && checkPassword(client, *password).result == LoginResult::loggedIn;
}

std::string adminPasswordPath(const std::string& appName) {
    return stateFilePath(appName) + ".password";
}

void useAdminPasswordFile(const std::string& path) {
    login().file = std::make_unique<AdminPasswordFile>(path);
}

int setAdminPasswordFromInput(const char* appName) {
    AdminPasswordFile* file = login().file.get();
    const auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "%s: %s Nothing was changed.\n", appName, why.c_str());
        return 1;
    };
    const bool terminal = isatty(STDIN_FILENO);
    std::optional<std::string> password =
        secretLine(terminal ? "New administrator password: " : nullptr);
    if (!password) return refuse("No password came on standard input.");
    if (terminal) {
        std::optional<std::string> repeated = secretLine("Repeat the new password: ");
        if (!repeated || !sameSecret(*password, *repeated)) {
            return refuse("The two passwords differ.");
        }
    }
    if (std::optional<std::string> problem = passwordProblem(*password)) return refuse(*problem);
    std::optional<std::string> failed =
        file ? file->set(*password) : std::optional<std::string>("no password file is known");
    explicit_bzero(password->data(), password->size());
    if (failed) return refuse("The password was not set: " + *failed + ".");
    std::printf("The administrator password is set (%s).\n", file->path().c_str());
    return 0;
}

bool adminPasswordIsSet() { return passwordInEffect(); }

std::optional<std::string> adminPasswordProblem() {
    Login& l = login();
    return l.file ? l.file->problem() : std::optional<std::string>("no password file is known");
}

std::optional<std::string> setAdminPassword(const std::string& password) {
    Login& l = login();
    return l.file ? l.file->set(password) : std::optional<std::string>("no password file is known");
}

LoginOutcome logIn(pappl_client_t* client, const std::string& password) {
    if (!passwordInEffect()) return {LoginResult::noPassword, {}};
    LoginOutcome outcome = checkPassword(client, password);
    if (outcome.result != LoginResult::loggedIn) return outcome;
    Login& l = login();
    std::string token;
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        token = l.sessions.open(now());
    }
    if (token.empty()) return {LoginResult::failed, {}};
    httpSetCookie(papplClientGetHTTP(client), sessionCookie(token).c_str());
    papplLogClient(client, PAPPL_LOGLEVEL_INFO, "Administrator logged in from %s.",
                   addressKey(client).c_str());
    return outcome;
}

void logOut(pappl_client_t* client) {
    if (std::optional<std::string> token = sessionToken(client)) {
        Login& l = login();
        std::lock_guard<std::mutex> lock(l.mutex);
        l.sessions.close(*token);
    }
}

bool hasOpenSession(pappl_client_t* client) {
    if (!httpIsEncrypted(papplClientGetHTTP(client)) || !passwordInEffect()) return false;
    std::optional<std::string> token = sessionToken(client);
    Login& l = login();
    std::lock_guard<std::mutex> lock(l.mutex);
    return token && l.sessions.isOpen(*token, now());
}

void settleSessionCookie(pappl_client_t* client, bool pageLoaded) {
    http_t* http = papplClientGetHTTP(client);
    std::optional<std::string> token = sessionToken(client);
    // Over plain HTTP no session counts, and none is ever named.
    if (!token || !httpIsEncrypted(http)) {
        httpClearCookie(http);
        return;
    }
    bool open = false;
    if (passwordInEffect()) {
        Login& l = login();
        std::lock_guard<std::mutex> lock(l.mutex);
        open = pageLoaded ? l.sessions.use(*token, now()) : l.sessions.isOpen(*token, now());
    }
    const std::string ended = std::string(cookieName) + "=" + cookieAttributes + "; Max-Age=0";
    httpSetCookie(http, open ? sessionCookie(*token).c_str() : ended.c_str());
}
