#include "page.h"

#include "application/refusal.h"

#include <strings.h>

#include <cstring>

#include "access/admin_login.h"
#include "settings/integer.h"

namespace {

// Put into the page without escaping, so it must hold no character that HTML treats specially.
constexpr const char* appTitle = "tactwrap printer application";

constexpr const char* notAllowed =
    "Changes can be made only on this computer itself, or from another computer after logging "
    "in with the administrator password over HTTPS.";

// Logging in is offered only where it is needed: not on this machine itself, and not where a
// session is open, which offers logging out instead. Logging out is a form of its own, so that
// one button ends the session.
std::string navigation(AdminLogin& login, pappl_client_t* client, const std::string& current) {
    const std::pair<const char*, const char*> entries[] = {
        {"/", "Embossers"},
        {"/add", "Add an embosser"},
        {"/password", "Administrator password"}};
    std::string html = "<nav aria-label=\"Main\"><ul>";
    const auto link = [&](const char* path, const char* name) {
        html += std::string("<li><a href=\"") + path + "\"" +
                (current == path ? " aria-current=\"page\"" : "") + ">" + name + "</a></li>";
    };
    for (const auto& [path, name] : entries) link(path, name);
    if (isFromThisMachine(client)) return html + "</ul></nav>";
    if (login.hasOpenSession(client)) {
        html += "<li><form action=\"/logout\" method=\"post\">" + formToken(client) +
                "<button type=\"submit\">Log out</button></form></li>";
    } else {
        link("/login", "Log in");
    }
    return html + "</ul></nav>";
}

}  // namespace

// Works in one pass, so the ampersands it adds are not escaped again: "a<b & c" becomes "a&lt;b
// &amp; c". Text must go through it just once, or "&lt;" would turn into "&amp;lt;". Both kinds of
// quote are replaced, so the result also fits inside an attribute.
std::string escaped(const std::string& text) {
    std::string html;
    for (char c : text) {
        switch (c) {
            case '&': html += "&amp;"; break;
            case '<': html += "&lt;"; break;
            case '>': html += "&gt;"; break;
            case '"': html += "&quot;"; break;
            case '\'': html += "&#39;"; break;
            default: html += c;
        }
    }
    return html;
}

std::string page(AdminLogin& login, pappl_client_t* client, const std::string& title,
                 const std::string& content,
                 const std::string& current) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" + escaped(title) + " - " + appTitle + "</title>\n"
           "<link rel=\"stylesheet\" href=\"/tactwrap.css\">\n"
           // No icon: a browser would ask PAPPL for one, whose answer repeats the cookies bare.
           "<link rel=\"icon\" href=\"data:,\">\n"
           "<script src=\"/tactwrap.js\" defer></script>\n</head>\n<body>\n"
           "<header><p class=\"app\">" + appTitle + "</p>" + navigation(login, client, current) +
           "</header>\n"
           "<main>\n<h1>" + escaped(title) + "</h1>\n" + content + "</main>\n</body>\n</html>\n";
}

bool respond(AdminLogin& login, pappl_client_t* client, http_status_t status,
             const std::string& body,
             const char* type) {
    http_t* http = papplClientGetHTTP(client);
    // PAPPL keeps the connection until its client closes it or falls silent; false closes it
    // now when the client asked for that. The response replaces the request's fields.
    const char* connection = httpGetField(http, HTTP_FIELD_CONNECTION);
    const bool keep = !connection || strcasecmp(connection, "close") != 0;
    login.settleSessionCookie(client, std::strcmp(type, "text/html") == 0);
    if (!papplClientRespond(client, status, nullptr, type, 0, body.size())) return false;
    // A request that brings no cookie must not find this one's on the connection.
    httpClearCookie(http);
    if (httpWrite2(http, body.data(), body.size()) < 0 || httpFlushWrite(http) < 0) return false;
    return keep;
}

bool respondRefused(AdminLogin& login, pappl_client_t* client, http_status_t status,
                    const std::string& why) {
    const std::string title = status == HTTP_STATUS_FORBIDDEN ? "Not allowed" : "Not done";
    return respond(login, client, status,
                   page(login, client, title, "<p role=\"alert\">" + escaped(why) + "</p>\n"));
}

bool respondFormOutOfDate(AdminLogin& login, pappl_client_t* client) {
    return respondRefused(login, client, HTTP_STATUS_BAD_REQUEST,
                          refusal("The form is out of date. Load the page again."));
}

// Starts with a space so that it can follow another attribute directly. For the key "name" with a
// problem, the description refers to "name-hint name-error".
std::string fieldDescribedBy(const std::string& key, const FieldProblems& problems) {
    const bool bad = problems.count(key) != 0;
    return " aria-describedby=\"" + key + "-hint" + (bad ? " " + key + "-error" : "") + "\"" +
           (bad ? " aria-invalid=\"true\"" : "");
}

std::string fieldError(const std::string& key, const FieldProblems& problems) {
    auto found = problems.find(key);
    if (found == problems.end()) return "";
    return "<p class=\"error\" id=\"" + key + "-error\">Error: " + escaped(found->second) +
           "</p>\n";
}

// For a GET the values come from the address's query, which is how the pages receive their id.
Form::Form(pappl_client_t* client) { count_ = papplClientGetForm(client, &values_); }

// The options belong to this object alone; a copy would free them twice, hence the deleted copy
// operations.
Form::~Form() { cupsFreeOptions(count_, values_); }

// Returns a copy that outlives the form. A missing field and an empty one look the same here;
// has() tells them apart.
std::string Form::operator[](const char* name) const {
    const char* value = cupsGetOption(name, count_, values_);
    return value ? value : "";
}

bool Form::has(const char* name) const { return cupsGetOption(name, count_, values_) != nullptr; }

bool Form::genuine(pappl_client_t* client) const {
    return papplClientIsValidForm(client, count_, values_);
}

std::string formToken(pappl_client_t* client) {
    char token[256];
    papplClientGetCSRFToken(client, token, sizeof token);
    // The field must be called "session", the name under which papplClientIsValidForm looks for
    // the token.
    return std::string("<input type=\"hidden\" name=\"session\" value=\"") + escaped(token) +
           "\">";
}

bool authorizedToChange(AdminLogin& login, pappl_client_t* client) {
    if (papplClientIsAuthorized(client) == HTTP_STATUS_CONTINUE) return true;
    // A browser logs in on the "Log in" page, which says why a password is refused or must
    // wait: neither its own password prompt (401) nor an upgrade (426) is asked for here.
    respondRefused(login, client, HTTP_STATUS_FORBIDDEN, refusal(notAllowed));
    return false;
}

// The id is text from the request. What is not a number, or is zero or negative, gives nullptr
// like an unknown printer, so callers test just one result.
pappl_printer_t* printerOf(pappl_client_t* client, const std::string& id) {
    std::optional<int32_t> number = toInt32(id);
    if (!number || *number <= 0) return nullptr;
    return papplSystemFindPrinter(papplClientGetSystem(client), nullptr, *number, nullptr);
}

// Printer 3 gives "/printer?id=3", or "/status?id=3" when page is "/status".
std::string printerPath(pappl_printer_t* printer, const char* page) {
    return std::string(page) + "?id=" + std::to_string(papplPrinterGetID(printer));
}
