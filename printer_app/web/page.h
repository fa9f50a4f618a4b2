// What every page shares: the HTML around its content, escaping, the response, a form and its
// fields' errors, and the check that a client may change things.
#pragma once

#include <pappl/pappl.h>

#include <map>
#include <string>

class AdminLogin;

std::string escaped(const std::string& text);

// A whole page for client: the language, the title (its h1 too), the navigation and the
// content. current is the navigation entry's path when the page is one of them.
std::string page(AdminLogin& login, pappl_client_t* client, const std::string& title,
                 const std::string& content,
                 const std::string& current = "");

bool respond(AdminLogin& login, pappl_client_t* client, http_status_t status,
             const std::string& body,
             const char* type = "text/html");

// The page that says why a request was refused and that nothing changed.
bool respondRefused(AdminLogin& login, pappl_client_t* client, http_status_t status,
                    const std::string& why);

// The refusal of a form that Form::genuine does not take.
bool respondFormOutOfDate(AdminLogin& login, pappl_client_t* client);

// What is wrong with a form's fields, by field name.
using FieldProblems = std::map<std::string, std::string>;

// A field's attributes that tie it to its hint (id "<key>-hint") and, when it has a problem, to
// its error paragraph (fieldError), marking it invalid, so that a screen reader says both.
std::string fieldDescribedBy(const std::string& key, const FieldProblems& problems);

// The error paragraph beside a field with a problem; empty for a field without one.
std::string fieldError(const std::string& key, const FieldProblems& problems);

// A form's values, read once; a POST's body is read here.
class Form {
public:
    explicit Form(pappl_client_t* client);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    std::string operator[](const char* name) const;  // empty when absent
    bool has(const char* name) const;
    // The form came from one of our pages (its CSRF token).
    bool genuine(pappl_client_t* client) const;

private:
    int count_ = 0;
    cups_option_t* values_ = nullptr;
};

// The hidden field that lets genuine() tell our forms from others.
std::string formToken(pappl_client_t* client);

// May the client change the embosser's settings and printers: PAPPL's own rule for
// administrators. When it may not, the request has been answered (403 with the reason) and
// false is returned.
bool authorizedToChange(AdminLogin& login, pappl_client_t* client);


// The printer a page is about, from its id=... value; nothing when there is none such.
pappl_printer_t* printerOf(pappl_client_t* client, const std::string& id);

// The page's address for a printer.
std::string printerPath(pappl_printer_t* printer, const char* page = "/printer");
