// A PDF's text is taken out in a process of its own, tactwrap-pdf-text beside this program,
// with limits: a small PDF can ask poppler for endless work or memory, and the server must
// neither hold the printer for it nor take the machine's memory.
#pragma once

#include <optional>
#include <string>

#include "processes/child_process.h"

// AddressSanitizer reserves terabytes of address space for its own bookkeeping, so a sanitized
// build, made for the tests alone, cannot limit the address space.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSpaceLimited = false;
#else
inline constexpr bool addressSpaceLimited = true;
#endif

// Ample for a PDF of thousands of pages (5,000 pages of text take about 50 s and 90 MB).
inline constexpr ChildLimits pdfTextLimits{
    5 * 60, addressSpaceLimited ? 1024ul * 1024 * 1024 : 0, std::chrono::minutes(10)};

// How tactwrap-pdf-text tells that an allocation failed.
inline constexpr int pdfTextOutOfMemory = 3;

// Writes the text of pdfFile to textFile, and the pages without text to picturesFile, as
// writePdfText does, in workDir. Returns why it could not, or nothing; nothing too when
// stopSwitch stopped it.
std::optional<std::string> takePdfText(const std::string& pdfFile, const std::string& textFile,
                                       const std::string& picturesFile,
                                       const std::string& workDir, StopSwitch& stopSwitch);
