// The document formats the printer takes, and the tactwrap runs that print each.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class DocumentKind {
    text,          // translated, then sent with tactwrap's copy handling
    pdf,           // its text taken out page by page, then as text
    pictures,      // pages that arrived as pictures, read as text, then as text
    embosserFile,  // a file made by the translator, sent as /RAW sends it
    plainBraille,  // Braille pages only, no header or trailer: every copy whole
};

struct DocumentFormat {
    const char* mimeType;
    DocumentKind kind;
};

// The formats the printer takes as files. The first is the one the driver prints itself; the
// others reach it through a filter. PWG and Apple raster, streamed by their clients, reach the
// driver's raster callbacks instead (raster_job.h).
inline constexpr DocumentFormat documentFormats[] = {
    {"text/plain", DocumentKind::text},
    {"application/pdf", DocumentKind::pdf},
    {"application/vnd.cups-brf", DocumentKind::plainBraille},
    {"application/vnd.tactwrap.embosser", DocumentKind::embosserFile},
    // Decoded by the recognition program, within its limits, where PAPPL's own filters would
    // decode them in the server and print what they could of a JPEG cut short.
    {"image/jpeg", DocumentKind::pictures},
    {"image/png", DocumentKind::pictures},
};

// The format the driver prints itself, a job's format when it names none.
inline constexpr const DocumentFormat& driverFormat = documentFormats[0];

// Nothing for a format the printer does not take.
std::optional<DocumentKind> documentKind(std::string_view mimeType);

struct TactwrapRuns {
    std::vector<std::vector<std::string>> runs;  // tactwrap's arguments for each run, in order
    bool copyPerRun = false;  // each run prints one copy of the job ("Copy 1 of 1" to tactwrap)
};

// extraArguments (settings files) end each run's list. translatorOptions (the Braille) follow
// the copies of a run that translates: a file already in Braille goes to the line as it is. A
// PDF's runs, and a picture job's, are those of its text.
TactwrapRuns tactwrapRuns(DocumentKind kind, int copies, const std::string& document,
                          const std::vector<std::string>& extraArguments,
                          const std::vector<std::string>& translatorOptions);
