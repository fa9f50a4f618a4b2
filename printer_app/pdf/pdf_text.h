// The text of a PDF, which the printer embosses as it embosses plain text.
#pragma once

#include <optional>
#include <string>

// Writes the text of every page of pdfFile to textFile, page after page, each page's text
// ending with a line end. Returns why it could not, or nothing.
std::optional<std::string> writePdfText(const std::string& pdfFile, const std::string& textFile);
