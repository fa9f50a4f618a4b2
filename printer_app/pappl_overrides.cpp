// Three answers PAPPL 1.3 gets wrong for this printer, put right by taking the place of the
// library's own internal functions (the executable's definitions come first; the library's
// are reached through dlsym(RTLD_NEXT)):
// - it lists the raster formats and application/octet-stream as supported whatever the
//   driver prints, and checks a job's format against a list it never fills, so that every
//   format is accepted and then fails: here document-format-supported is exactly the printer's
//   formats, any other is refused when the job is sent, and a job that names no format is
//   plain text, the document-format-default;
// - its printer-state-message is only "Idle.", "Printing." or "Stopped.": here it names the
//   device and what failed, and printer-state-reasons says so too;
// - its printer-device-id, urf-supported and mopria-certified claim formats the printer
//   refuses (announcement.cpp).
// The functions' signatures are those of PAPPL 1.3; CMake checks that version.
#include <pappl/pappl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pappl/announcement.h"
#include "device/embosser_device.h"
#include "library_original.h"
#include "job/tactwrap_runs.h"

namespace {

ipp_attribute_t* find(ipp_t* ipp, const char* name) {
    return ippFindAttribute(ipp, name, IPP_TAG_ZERO);
}

// The format the job will be printed as: what PAPPL found in the document's first bytes, else
// what the client named, else the printer's default, plain text, as PAPPL then prints a job in
// the driver's own format.
std::string_view effectiveFormat(ipp_t* request) {
    ipp_attribute_t* format = find(request, "document-format-detected");
    if (!format) format = find(request, "document-format-supplied");
    if (!format) return driverFormat.mimeType;
    const char* value = ippGetString(format, 0, nullptr);
    return value ? value : "";
}

}  // namespace

extern "C" {

bool _papplJobValidateDocumentAttributes(pappl_client_t* client) {
    static auto* validate = library<bool(pappl_client_t*)>(__func__);
    if (!validate(client)) return false;
    ipp_t* request = papplClientGetRequest(client);
    const ipp_op_t op = ippGetOperation(request);
    // A job's document arrives with Print-Job or Send-Document; Create-Job and Validate-Job
    // name a format only if the client chooses to.
    const bool documentHere = op == IPP_OP_PRINT_JOB || op == IPP_OP_SEND_DOCUMENT;
    const std::string_view format = effectiveFormat(request);
    // The first bytes of application/octet-stream told PAPPL nothing it could print; before
    // the document is there, they cannot yet.
    if (!documentHere && format == "application/octet-stream") return true;
    if (documentKind(format)) return true;
    papplClientRespondIPP(client, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED,
                          "Documents of type %s cannot be printed on this embosser.",
                          std::string(format).c_str());
    return false;
}

void _papplPrinterCopyAttributesNoLock(pappl_printer_t* printer, pappl_client_t* client,
                                       cups_array_t* ra, const char* format) {
    static auto* copy = library<void(pappl_printer_t*, pappl_client_t*, cups_array_t*,
                                     const char*)>(__func__);
    copy(printer, client, ra, format);
    ipp_t* response = papplClientGetResponse(client);
    // The printer's attributes are the last group of the response so far.
    if (ipp_attribute_t* supported = printerAttribute(response, "document-format-supported")) {
        ippDeleteAttribute(response, supported);
        std::vector<const char*> formats;
        for (const DocumentFormat& f : documentFormats) formats.push_back(f.mimeType);
        ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_MIMETYPE, "document-format-supported",
                      static_cast<int>(formats.size()), nullptr, formats.data());
    }
    if (ipp_attribute_t* byDefault = printerAttribute(response, "document-format-default")) {
        ippDeleteAttribute(response, byDefault);
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_MIMETYPE, "document-format-default",
                     nullptr, driverFormat.mimeType);
    }
    announceOnlyWhatItPrints(response);
}

void _papplPrinterCopyStateNoLock(pappl_printer_t* printer, ipp_tag_t group_tag, ipp_t* ipp,
                                  pappl_client_t* client, cups_array_t* ra) {
    static auto* copy = library<void(pappl_printer_t*, ipp_tag_t, ipp_t*, pappl_client_t*,
                                     cups_array_t*)>(__func__);
    copy(printer, group_tag, ipp, client, ra);
    // The device URI is set when the printer is made and never changes, so it is read
    // without the printer's lock, which our caller holds.
    std::optional<DeviceProblem> problem = deviceProblem(papplPrinterGetDeviceURI(printer));
    if (!problem) return;
    // PAPPL's values point at its own constant texts; ours are added as copies, at the end
    // of the printer's group, the last so far, where printerAttribute finds its values.
    if (ipp_attribute_t* message = printerAttribute(ipp, "printer-state-message")) {
        ippDeleteAttribute(ipp, message);
        ippAddString(ipp, group_tag, IPP_TAG_TEXT, "printer-state-message", nullptr,
                     problem->message.c_str());
    }
    if (ipp_attribute_t* reasons = printerAttribute(ipp, "printer-state-reasons")) {
        std::vector<std::string> kept;
        for (int i = 0; i < ippGetCount(reasons); ++i) {
            std::string reason = ippGetString(reasons, i, nullptr);
            if (reason != "none" && reason != problem->reason) kept.push_back(reason);
        }
        kept.push_back(problem->reason);
        std::vector<const char*> values;
        for (const std::string& r : kept) values.push_back(r.c_str());
        ippDeleteAttribute(ipp, reasons);
        ippAddStrings(ipp, group_tag, IPP_TAG_KEYWORD, "printer-state-reasons",
                      static_cast<int>(values.size()), nullptr, values.data());
    }
}

}  // extern "C"
