// Lays Braille ASCII lines out in pages.
#pragma once

#include <string>
#include <vector>

#include "embosser_file.h"

// Words are wrapped to the line length (a word longer than a line is cut at the cell
// boundary), an empty text line stays an empty Braille line, lines end with CR LF and every
// page, the last included, ends with a form feed. No lines give no pages.
std::string pages(const std::vector<std::string>& brailleLines,
                  const embosser_file::PageFormat& format);

// The pages, ending on a whole sheet when they go on both sides: after an odd number of pages
// an empty page (a form feed alone) follows, so that each copy starts on a sheet of its own.
std::string onWholeSheets(std::string pages, const embosser_file::Sides& sides);
