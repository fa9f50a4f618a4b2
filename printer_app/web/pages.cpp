// The pages that show what the embosser is doing: the list of embossers, one embosser with its
// jobs, its state as plain text for the page's live region, and cancelling a job.
#include <optional>
#include <string>
#include <vector>

#include "access/access.h"
#include "application/application.h"
#include "application/refusal.h"
#include "device/embosser_device.h"
#include "page.h"
#include "pages.h"
#include "settings/integer.h"
#include "status_text.h"

namespace {

// The serial line for our devices; the whole URI for any other.
std::string deviceOf(pappl_printer_t* printer) {
    if (std::optional<DeviceUri> target = printerDeviceUri(printer)) return target->device;
    const char* uri = papplPrinterGetDeviceURI(printer);
    // Null becomes empty text, since building a std::string from a null pointer is undefined.
    return uri ? uri : "";
}

std::string modelOf(pappl_printer_t* printer) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    return data.make_and_model;
}

// May this client cancel a job of owner: an administrator may cancel any; a logged-in user
// his own. PAPPL knows the user only once it has authorized the request.
bool mayCancel(pappl_client_t* client, bool administrator, const std::string& owner) {
    if (administrator) return true;
    const char* user = requestingUser(client);
    // Both tests of user come first: a job without a user name arrives here with an empty owner,
    // and an empty user would otherwise equal it and be allowed to cancel the job. With owner
    // "anna", only the user "anna" passes, as the comparison is exact.
    return user && *user && owner == user;
}

std::string jobsTable(Application& application, pappl_client_t* client,
                      pappl_printer_t* printer) {
    std::vector<JobView> jobs = jobsOf(application, printer);
    if (jobs.empty()) return "<p>No jobs.</p>\n";
    // Asked once for the whole table, since the answer concerns the client and not a job; only the
    // owner is compared row by row.
    const bool administrator = isAdministrator(application.login, client);
    std::string html =
        "<table>\n<caption>Jobs of " + escaped(papplPrinterGetName(printer)) + ", newest first</caption>\n<thead><tr><th scope=\"col\">Job</th>"
        "<th scope=\"col\">Document</th><th scope=\"col\">Owner</th><th scope=\"col\">State</th>"
        "<th scope=\"col\">Message</th><th scope=\"col\">Action</th></tr></thead>\n<tbody>\n";
    for (const JobView& job : jobs) {
        html += "<tr><th scope=\"row\">" + std::to_string(job.id) + "</th><td>" +
                escaped(job.name) + "</td><td>" + escaped(job.owner) + "</td><td>" +
                escaped(job.state) + "</td><td>" + escaped(job.message) + "</td><td>";
        // The button is left out for ended jobs and for jobs the client may not cancel, but this
        // only shapes the page. cancelJob tests both again, because a job may end between showing
        // the table and pressing the button.
        if (job.active && mayCancel(client, administrator, job.owner)) {
            // Each button has a form of its own. It carries the printer's id beside the job's,
            // because cancelJob first finds the printer and then looks for the job within it.
            html += "<form action=\"/cancel\" method=\"post\">" + formToken(client) +
                    "<input type=\"hidden\" name=\"id\" value=\"" +
                    std::to_string(papplPrinterGetID(printer)) +
                    "\"><input type=\"hidden\" name=\"job\" value=\"" + std::to_string(job.id) +
                    "\"><button type=\"submit\">Cancel job " + std::to_string(job.id) +
                    "</button></form>";
        }
        html += "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

constexpr const char* liveNote =
    "<p>The state is read again every few seconds; a change is announced.</p>\n";

// html goes in unescaped so that a heading can hold a link; a caller escapes whatever names it
// puts there.
std::string heading(int level, const std::string& html) {
    const std::string tag = "h" + std::to_string(level);
    return "<" + tag + ">" + html + "</" + tag + ">\n";
}

// What the list and an embosser's own page both show of it, under headings of the given level:
// the state (a live region), device and model, the settings in effect, the jobs.
std::string printerDetails(Application& application, pappl_client_t* client,
                           pappl_printer_t* printer, int level) {
    const std::string name = escaped(papplPrinterGetName(printer));
    // The region starts with the same printerStateText that statusText answers as plain text. The
    // page's script compares that answer with the region's text, so both must use the same words,
    // or the first poll would announce a change that did not happen.
    return heading(level, "State") + "<p class=\"state\" role=\"status\" data-status-url=\"" +
           printerPath(printer, "/status") + "\">" +
           escaped(printerStateText(application, printer)) +
           "</p>\n<dl>\n<dt>Device</dt><dd>" + escaped(deviceOf(printer)) +
           "</dd>\n<dt>Model</dt><dd>" + escaped(modelOf(printer)) + "</dd>\n</dl>\n" +
           heading(level, "Settings in effect") + settingsSummary(application, printer) +
           "<p><a href=\"" +
           printerPath(printer, "/settings") + "\">Change the settings of " + name + "</a></p>\n" +
           heading(level, "Jobs") + jobsTable(application, client, printer);
}

struct HomePage {
    Application& application;
    pappl_client_t* client;
    std::string html;
};

void addPrinterSection(pappl_printer_t* printer, void* data) {
    auto* home = static_cast<HomePage*>(data);
    // The embosser's name is at level 2 and its details at 3, so they nest below it; printerPage
    // has the name as its title and starts the details at 2.
    home->html += "<section>\n" +
                  heading(2, "<a href=\"" + printerPath(printer) + "\">" +
                                 escaped(papplPrinterGetName(printer)) + "</a>") +
                  printerDetails(home->application, home->client, printer, 3) + "</section>\n";
}

}  // namespace

bool homePage(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    HomePage home{application, client, ""};
    // The callback runs within this call, so home may live on the stack. If html is still empty
    // afterwards, there was no printer to visit.
    papplSystemIteratePrinters(papplClientGetSystem(client), addPrinterSection, &home);
    const std::string content =
        home.html.empty()
            ? "<p>No embosser is set up yet. <a href=\"/add\">Add an embosser</a>.</p>\n"
            : liveNote + home.html;
    return respond(login, client, HTTP_STATUS_OK, page(login, client, "Embossers", content, "/"));
}

bool printerPage(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    Form form(client);
    pappl_printer_t* printer = printerOf(client, form["id"]);
    if (!printer) {
        return respondRefused(login, client, HTTP_STATUS_NOT_FOUND, "There is no such embosser.");
    }
    const std::string content =
        liveNote + printerDetails(application, client, printer, 2);
    return respond(login, client, HTTP_STATUS_OK,
                   page(login, client, papplPrinterGetName(printer), content));
}

bool statusText(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    Form form(client);
    pappl_printer_t* printer = printerOf(client, form["id"]);
    if (!printer) {
        // The script takes text only from a successful answer, so after this 404 the region keeps
        // its last words instead of showing the error.
        return respond(login, client, HTTP_STATUS_NOT_FOUND, "No such embosser\n", "text/plain");
    }
    return respond(login, client, HTTP_STATUS_OK,
                   printerStateText(application, printer), "text/plain");
}

// The checks run from request to job: method, token, lookup, right to cancel, state. Each refusal
// returns at once, so papplJobCancel is reached only when all have passed.
bool cancelJob(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    if (papplClientGetMethod(client) != HTTP_STATE_POST) {
        return respondRefused(login, client, HTTP_STATUS_METHOD_NOT_ALLOWED,
                              "Cancel a job with its button.");
    }
    Form form(client);
    if (!form.genuine(client)) return respondFormOutOfDate(login, client);
    pappl_printer_t* printer = printerOf(client, form["id"]);
    std::optional<int32_t> id = toInt32(form["job"]);
    pappl_job_t* job = printer && id ? papplPrinterFindJob(printer, *id) : nullptr;
    if (!job) return respondRefused(login, client, HTTP_STATUS_NOT_FOUND, "There is no such job.");
    const char* owner = papplJobGetUsername(job);
    if (!mayCancel(client, isAdministrator(login, client), owner ? owner : "")) {
        return respondRefused(login, client, HTTP_STATUS_FORBIDDEN,
                              refusal("Only the job's owner or an administrator may cancel it."));
    }
    // PAPPL would mark an ended job canceled and list it among the ended jobs a second time.
    if (papplJobGetState(job) >= IPP_JSTATE_CANCELED) {
        return respondRefused(login, client, HTTP_STATUS_CONFLICT,
                              refusal("The job has ended already."));
    }
    papplJobCancel(job);
    // A 303 makes the browser fetch the embosser's page with GET, so reloading it does not send
    // the cancellation again.
    return papplClientRespondRedirect(client, HTTP_STATUS_SEE_OTHER, printerPath(printer).c_str());
}
