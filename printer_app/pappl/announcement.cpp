#include "pappl/announcement.h"

#include <cstdint>
#include <string>

#include "web/page.h"

namespace {

// PAPPL's DNS-SD record names the printer's own page, adminurl, which PAPPL serves only with its
// web interface, turned off here: that address leads to the application's page of the embosser.
bool toEmbosserPage(pappl_client_t* client, void* data) {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(data));
    pappl_printer_t* printer = papplSystemFindPrinter(papplClientGetSystem(client), nullptr, id, nullptr);
    return papplClientRespondRedirect(client, HTTP_STATUS_MOVED_PERMANENTLY,
                                      printer ? printerPath(printer, "/printer").c_str() : "/");
}

}  // namespace

void announceAddedPrinter(pappl_printer_t* printer, void*) {
    pappl_system_t* system = papplPrinterGetSystem(printer);
    char page[1024];
    if (papplPrinterGetPath(printer, "", page, sizeof page)) {
        papplSystemAddResourceCallback(system, page, "text/html", toEmbosserPage,
                                       reinterpret_cast<void*>(
                                           static_cast<intptr_t>(papplPrinterGetID(printer))));
    }
    // The printers there when the server starts are announced as it starts.
    if (!papplSystemIsRunning(system)) return;
    char name[256];
    // Setting the DNS-SD name registers the printer under it.
    if (papplPrinterGetDNSSDName(printer, name, sizeof name)) papplPrinterSetDNSSDName(printer, name);
}
