// The text of a PDF, which the printer embosses as it embosses plain text.
#pragma once

#include <optional>
#include <string>

// Writes the text of every page of pdfFile that has text to textFile, page after page, each
// page's text ending with a line end. A page without text (a scan is a picture of its text) is
// listed in picturesFile instead, one line "PAGE OFFSET" each, PAGE from 1 and OFFSET the byte
// of textFile where its text belongs, for the recognition to read. Returns why it could not,
// or nothing.
std::optional<std::string> writePdfText(const std::string& pdfFile, const std::string& textFile,
                                        const std::string& picturesFile);
