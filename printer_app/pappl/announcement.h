// What the printer tells the network. PAPPL 1.3 announces a printer added while it runs only
// when its own web interface added it; a printer added with Create-Printer (the `add`
// sub-command) or on the application's own add page stayed unannounced. Its DNS-SD record
// names the printer's page in PAPPL's web interface, which the application does not serve.
#pragma once

#include <pappl/pappl.h>

// From the printer-creation callback: announces a printer added to the running server, and
// leads its DNS-SD record's page to the embosser's page.
void announceAddedPrinter(pappl_printer_t* printer, void* data);
