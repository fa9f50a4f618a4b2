// A PDF's text is taken out in a process of its own, tactwrap-pdf-text beside this program,
// with limits (helper_programs.h): a small PDF can ask poppler for endless work or memory, and
// the server must neither hold the printer for it nor take the machine's memory.
#pragma once

#include <optional>
#include <string>

#include "processes/child_process.h"

// Writes the text of pdfFile to textFile, and the pages without text to picturesFile, as
// writePdfText does, in workDir. Returns why it could not, or nothing; nothing too when
// stopSwitch stopped it.
std::optional<std::string> takePdfText(const std::string& pdfFile, const std::string& textFile,
                                       const std::string& picturesFile,
                                       const std::string& workDir, StopSwitch& stopSwitch);
