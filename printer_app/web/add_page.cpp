// Adding an embosser: a name and the serial line it is on, found or typed. The printer gets the
// tactwrap: device and the application's one driver.
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "access/access.h"
#include "application/application.h"
#include "device/embosser_device.h"
#include "add_form.h"
#include "page.h"
#include "pages.h"
#include "settings/text.h"

namespace {


// Builds the form blank for a first visit and with the typed values after a refusal. The ids
// name-hint and device-hint are the ones fieldDescribedBy points to, and name and device are also
// the keys addFormProblems uses, so these change together.
std::string formHtml(pappl_client_t* client, const std::string& name, const std::string& device,
                     const FieldProblems& problems) {
    const std::vector<std::string> lines = serialDevices("/dev");
    std::string found = lines.empty() ? "No serial line was found on this computer."
                                      : "Found on this computer:";
    // With two lines found, i = 0 adds a space and i = 1 a comma: "Found on this computer:
    // /dev/ttyUSB0, /dev/ttyUSB1". With none, the loop does not run and the sentence above stands
    // as it is.
    for (std::size_t i = 0; i < lines.size(); ++i) found += (i ? ", " : " ") + lines[i];
    std::string html = "<form action=\"/add\" method=\"post\">\n" + formToken(client) +
                       "<div class=\"field\">\n<label for=\"name\">Name</label>\n"
                       "<input type=\"text\" id=\"name\" name=\"name\" required value=\"" +
                       escaped(name) + "\"" + fieldDescribedBy("name", problems) + ">\n"
                       "<p class=\"hint\" id=\"name-hint\">How clients see the embosser, e.g. "
                       "Embosser in room 12.</p>\n" + fieldError("name", problems) + "</div>\n"
                       "<div class=\"field\">\n<label for=\"device\">Serial line</label>\n"
                       "<input type=\"text\" id=\"device\" name=\"device\" required "
                       "list=\"serial-lines\" value=\"" + escaped(device) + "\"" +
                       fieldDescribedBy("device", problems) +
                       ">\n<datalist id=\"serial-lines\">";
    for (const std::string& line : lines) html += "<option value=\"" + escaped(line) + "\">";
    html += "</datalist>\n<p class=\"hint\" id=\"device-hint\">The device the embosser is "
            "connected to, such as /dev/ttyUSB0. " + escaped(found) + "</p>\n" +
            fieldError("device", problems) + "</div>\n"
            "<button type=\"submit\">Add the embosser</button>\n</form>\n";
    return html;
}

}  // namespace

// A POST must pass the token check, the right to change things and the check of its values, in
// that order, before a printer is created.
bool addPage(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    const pappl_pr_driver_t* driver = &application.driver;
    constexpr const char* title = "Add an embosser";
    Form form(client);
    if (papplClientGetMethod(client) != HTTP_STATE_POST) {
        // The note only informs: the form is shown either way, and authorizedToChange does the
        // refusing when it is posted.
        std::string note = isAdministrator(login, client)
                               ? ""
                               : "<p>Adding an embosser needs an administrator: on this "
                                 "computer itself, or logged in.</p>\n";
        return respond(login, client, HTTP_STATUS_OK,
                       page(login, client, title, note + formHtml(client, "", "", {}), "/add"));
    }
    if (!form.genuine(client)) return respondFormOutOfDate(login, client);
    // authorizedToChange has already sent the refusal when it returns false, so nothing more may
    // be written here.
    if (!authorizedToChange(login, client)) return true;
    const std::string name(trimmed(form["name"]));
    const std::string device(trimmed(form["device"]));
    const std::string uri = embosserDeviceUri(device);
    // This check builds the same URI and parses it back, so with no problems the URI is known to
    // name the device as typed.
    FieldProblems problems = addFormProblems(name, device);
    if (problems.empty()) {
        // ID 0 lets PAPPL choose the printer's number.
        pappl_printer_t* printer = papplPrinterCreate(papplClientGetSystem(client), 0, name.c_str(),
                                                      driver->name, driver->device_id, uri.c_str());
        if (printer) {
            // 303 makes the browser fetch the printer's page with GET, so reloading it does not
            // post the form again.
            return papplClientRespondRedirect(client, HTTP_STATUS_SEE_OTHER,
                                              printerPath(printer).c_str());
        }
        // errno must be read before another call can overwrite what papplPrinterCreate left.
        // Whatever the cause, the message goes to the name field.
        problems["name"] = errno == EEXIST ? "An embosser of this name exists already."
                                           : std::string("The embosser could not be added: ") +
                                                 std::strerror(errno);
    }
    const std::string alert = "<p role=\"alert\" class=\"error\">The embosser was not added: "
                              "correct the values marked as errors.</p>\n";
    return respond(login, client, HTTP_STATUS_BAD_REQUEST,
                   page(login, client, title, alert + formHtml(client, name, device, problems),
                        "/add"));
}
