/*
 * Answers the pages that set the administrator password, log another computer in and log it out.
 * Each page function reads the request into a Form, shows a page for a GET, and for a POST checks
 * the form's token before it changes anything in the AdminLogin they share. Where the client sits
 * decides what it may use: the password is set only from this machine, and logging in is offered
 * only to other computers. The helpers build pieces of HTML, which go through page and respond,
 * where the session cookie is settled; a login or logout must therefore happen before its answer
 * is built.
 */
#include "login_pages.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "access/admin_login.h"
#include "application/application.h"
#include "application/refusal.h"
#include "access/admin_password.h"
#include "page.h"

namespace {

constexpr const char* passwordTitle = "Administrator password";
constexpr const char* loginTitle = "Log in";
constexpr const char* logoutTitle = "Log out";
constexpr const char* loggedOutTitle = "Logged out";

// A labelled password field, with its problem beside it when it has one.
std::string passwordField(const std::string& id, const std::string& label,
                          const char* autocomplete, const FieldProblems& problems) {
    const bool bad = problems.count(id) != 0;
    // The id is at once the element's id, the name the form posts and the key into problems. It
    // goes in unescaped, as do the label and autocomplete, so callers pass fixed text. There is no
    // value attribute: a typed password is never sent back in the page.
    std::string html = "<div class=\"field\">\n<label for=\"" + id + "\">" + label +
                       "</label>\n<input type=\"password\" id=\"" + id + "\" name=\"" + id +
                       "\" autocomplete=\"" + autocomplete + "\"";
    // No hint: the error alone describes the field.
    if (bad) html += " aria-invalid=\"true\" aria-describedby=\"" + id + "-error\"";
    return html + ">\n" + fieldError(id, problems) + "</div>\n";
}

// Takes plain text, not markup, since it escapes what it is given. The alert role makes screen
// readers announce the message.
std::string alert(const std::string& text) {
    return "<p role=\"alert\" class=\"error\">" + escaped(text) + "</p>\n";
}

// Gives "1 second" for 1, but "0 seconds" and "30 seconds".
std::string seconds(std::chrono::seconds wait) {
    return std::to_string(wait.count()) + (wait.count() == 1 ? " second" : " seconds");
}

// Gives one of three texts. A problem with the file is asked about first, so it is reported
// whatever passwordIsSet would say.
std::string passwordState(AdminLogin& login) {
    std::string html;
    if (std::optional<std::string> problem = login.fileProblem()) {
        html += "<p>The password file cannot be used (" + escaped(*problem) +
                "), so no other computer can change anything. Set a new password.</p>\n";
    } else if (login.passwordIsSet()) {
        html += "<p>A password is set: another computer may change things after logging in with "
                "it over HTTPS. A new password ends every session logged in with the old "
                "one.</p>\n";
    } else {
        html += "<p>No password is set, so no other computer can change anything.</p>\n";
    }
    return html;
}

// The ids password and repeat are the names passwordPage reads and the keys it files problems
// under. "new-password" tells a browser's password manager not to fill in the stored one.
std::string passwordForm(pappl_client_t* client, const FieldProblems& problems) {
    return "<form action=\"/password\" method=\"post\">\n" + formToken(client) +
           passwordField("password", "New password", "new-password", problems) +
           passwordField("repeat", "Repeat the new password", "new-password", problems) +
           "<button type=\"submit\">Set the password</button>\n</form>\n";
}

// The content is finished HTML and goes in as it is. The path marks this page's link as the
// current one in the navigation.
bool answerPassword(AdminLogin& login, pappl_client_t* client, http_status_t status,
                    const std::string& content) {
    return respond(login, client, status, page(login, client, passwordTitle, content, "/password"));
}

std::string loginForm(pappl_client_t* client, const FieldProblems& problems) {
    return "<form action=\"/login\" method=\"post\">\n" + formToken(client) +
           passwordField("password", "Administrator password", "current-password", problems) +
           "<button type=\"submit\">Log in</button>\n</form>\n";
}

bool answerLogin(AdminLogin& login, pappl_client_t* client, http_status_t status,
                 const std::string& content) {
    return respond(login, client, status, page(login, client, loginTitle, content, "/login"));
}

// The 30 minutes are fixed words, not worked out from the session's limit, so the two have to be
// kept in step by hand.
constexpr const char* loggedInText =
    "You are logged in as the administrator until you log out, or until 30 minutes pass "
    "without a page of this application loaded.";

// What the login page says instead of its form; empty when the form may be shown.
std::string loginUnavailable(AdminLogin& login, pappl_client_t* client) {
    // The order matters: this machine needs no login at all, and encryption comes before the
    // remaining checks, so over plain HTTP the answer is the HTTPS link whether or not a password
    // is set.
    if (isFromThisMachine(client)) {
        return "<p>On this computer you change things without logging in.</p>\n";
    }
    if (!httpIsEncrypted(papplClientGetHTTP(client))) {
        // PAPPL answers HTTPS on the same port.
        const char* host = papplClientGetHostName(client);
        // Without a host name from PAPPL the link falls back to localhost. The URL is escaped both
        // as an attribute and as text below.
        const std::string url = std::string("https://") + (host ? host : "localhost") + ":" +
                                std::to_string(papplClientGetHostPort(client)) + "/login";
        return "<p>Logging in needs an encrypted connection, so that nobody on the way can read "
               "the password. Log in at <a href=\"" + escaped(url) + "\">" + escaped(url) +
               "</a>. Your browser may warn about its certificate: the application made it "
               "itself.</p>\n";
    }
    if (!login.passwordIsSet()) {
        return "<p>No administrator password is set, so no other computer can change anything. "
               "It is set on the computer the application runs on.</p>\n";
    }
    if (login.hasOpenSession(client)) return "<p>" + escaped(loggedInText) + "</p>\n";
    return "";
}

}  // namespace

bool passwordPage(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    Form form(client);
    // Comes before the method is looked at, so another computer gets neither the form nor a
    // change, even with a session open.
    if (!isFromThisMachine(client)) {
        return answerPassword(
            login, client, HTTP_STATUS_FORBIDDEN,
            alert(refusal("The administrator password is set only on the computer the application "
                          "runs on: on this page there, or with the command tactwrap-printer-app "
                          "password.")));
    }
    if (papplClientGetMethod(client) != HTTP_STATE_POST) {
        return answerPassword(login, client, HTTP_STATUS_OK,
                              passwordState(login) + passwordForm(client, {}));
    }
    if (!form.genuine(client)) return respondFormOutOfDate(login, client);
    // Taken exactly as typed: spaces at the ends count, unlike in the add page's fields.
    const std::string password = form["password"];
    FieldProblems problems;
    // One problem is reported at a time: the two entries are compared only once the password
    // itself is acceptable.
    if (std::optional<std::string> problem = passwordProblem(password)) {
        problems["password"] = *problem;
    } else if (!sameSecret(password, form["repeat"])) {
        problems["repeat"] = "The two passwords differ: type the same password in both fields.";
    }
    if (!problems.empty()) {
        return answerPassword(login, client, HTTP_STATUS_BAD_REQUEST,
                              alert(refusal("The password was not set: correct the fields "
                                            "marked as errors.")) +
                                  passwordForm(client, problems));
    }
    // setPassword returns a message when it fails and nothing when it succeeds. A failure is the
    // server's, so it is answered with 500 and no field is marked.
    if (std::optional<std::string> failed = login.setPassword(password)) {
        return answerPassword(login, client, HTTP_STATUS_SERVER_ERROR,
                              alert("The password was not set: " + *failed) +
                                  passwordForm(client, {}));
    }
    return answerPassword(login, client, HTTP_STATUS_OK,
                          "<p role=\"status\">The administrator password is set. Sessions "
                          "logged in with a former password have ended.</p>\n" +
                              passwordForm(client, {}));
}

bool loginPage(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    Form form(client);
    // Asked for GET and POST alike, so a posted password reaches logIn only when the form itself
    // could have been shown.
    const std::string unavailable = loginUnavailable(login, client);
    if (!unavailable.empty()) {
        // A password sent over plain HTTP is not checked: it has been exposed already.
        const bool refused = papplClientGetMethod(client) == HTTP_STATE_POST;
        return answerLogin(login, client, refused ? HTTP_STATUS_FORBIDDEN : HTTP_STATUS_OK,
                           (refused ? alert("The password was not checked.") : "") + unavailable);
    }
    if (papplClientGetMethod(client) != HTTP_STATE_POST) {
        return answerLogin(login, client, HTTP_STATUS_OK, loginForm(client, {}));
    }
    if (!form.genuine(client)) return respondFormOutOfDate(login, client);
    // logIn runs before any answer is built, because respond settles the session cookie as it
    // sends the page.
    const LoginOutcome outcome = login.logIn(client, form["password"]);
    std::string why;
    // There is no default: a new LoginResult needs its own case, or why stays empty and the field
    // shows an error without a reason.
    switch (outcome.result) {
    case LoginResult::loggedIn:
        return answerLogin(login, client, HTTP_STATUS_OK,
                           "<p role=\"status\">" + escaped(loggedInText) + "</p>\n"
                           "<p><a href=\"/\">Go to the embossers</a></p>\n");
    case LoginResult::wrongPassword:
        why = "Wrong password.";
        // A wait of zero leaves just "Wrong password."; a wait of 30 adds "try again in 30
        // seconds." The 5 is fixed text here.
        if (outcome.wait.count() > 0) {
            why += " After 5 wrong passwords this computer must wait before the next one is "
                   "checked: try again in " + seconds(outcome.wait) + ".";
        }
        break;
    case LoginResult::mustWait:
        why = "The password was not checked: after 5 wrong passwords this computer must wait. "
              "Try again in " + seconds(outcome.wait) + ".";
        break;
    // loginUnavailable has already turned away a missing password, so this covers one that went
    // away since that check.
    case LoginResult::noPassword:
        why = "No administrator password is set.";
        break;
    case LoginResult::failed:
        return answerLogin(login, client, HTTP_STATUS_SERVER_ERROR,
                           alert("You could not be logged in: the server failed. Try again.") +
                               loginForm(client, {}));
    }
    // The alert gives the outcome at the top, and why appears beside the password field, whose key
    // it is filed under.
    return answerLogin(login, client, HTTP_STATUS_FORBIDDEN,
                       alert(refusal("You are not logged in.")) +
                           loginForm(client, {{"password", why}}));
}

// Logging out is the navigation's button, which posts here. A page loaded from this address
// only says whether a session is open: loading a page ends nothing.
bool logoutPage(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    Form form(client);
    if (papplClientGetMethod(client) != HTTP_STATE_POST) {
        const std::string content =
            login.hasOpenSession(client)
                ? "<p>You are logged in as the administrator. The button Log out, at the top of "
                  "every page, ends the session.</p>\n"
                : "<p>You are not logged in.</p>\n";
        return respond(login, client, HTTP_STATUS_OK, page(login, client, logoutTitle, content));
    }
    // The token keeps a form on another site from ending the session.
    if (!form.genuine(client)) return respondFormOutOfDate(login, client);
    // Must come before page is called: the navigation asks hasOpenSession to choose between the
    // Log out button and the Log in link.
    login.logOut(client);
    return respond(login, client, HTTP_STATUS_OK,
                   page(login, client, loggedOutTitle,
                        "<p role=\"status\">You are logged out.</p>\n"));
}
