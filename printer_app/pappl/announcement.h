// What the printer tells the network it is: announced by DNS-SD as soon as it is added, and
// only with the formats it prints (documentFormats). PAPPL 1.3 announces a printer added while
// it runs only when it was added through the web interface, and in its DNS-SD record and
// printer-device-id it lists the raster and image formats it offers every printer, with a URF
// key and a Mopria claim, which this printer refuses.
#pragma once

#include <pappl/pappl.h>

// The printer-creation callback: announces a printer added to the running server.
void announceAddedPrinter(pappl_printer_t* printer, void* data);

// Puts right the printer's attributes last added to response: printer-device-id, and no
// urf-supported or mopria-certified.
void announceOnlyWhatItPrints(ipp_t* response);

// The attribute of the printer whose attributes were last added to response: in its last group,
// as Get-Printers puts each printer in a group of its own.
ipp_attribute_t* printerAttribute(ipp_t* response, const char* name);
