// The tactwrap runs that print one document of a job.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class DocumentKind {
    text,           // text/plain: translated, then sent with tactwrap's copy handling
    embosserFile,   // application/vnd.cups-raw: a file made by the translator
    plainBraille,   // application/vnd.cups-brf: pages only, no header or trailer
};

// Nothing for a type the queue does not take.
std::optional<DocumentKind> documentKind(std::string_view contentType);

// tactwrap's arguments for each run, in order; extraArguments (settings files) end each list.
std::vector<std::vector<std::string>> tactwrapRuns(DocumentKind kind, int copies,
                                                   const std::string& document,
                                                   const std::vector<std::string>& extraArguments);
