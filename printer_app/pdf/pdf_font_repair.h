// Fonts whose glyphs a PDF names by number alone, with no table back to the characters they draw
// (a ToUnicode CMap): cups-filters' texttopdf makes such fonts of every text that another
// computer's CUPS sends, and the text taken out of them would be glyph numbers.
#pragma once

#include <string>
#include <vector>

struct PdfFontRepair {
    // The PDF with a ToUnicode CMap added to each such font whose embedded TrueType font maps
    // characters to its glyphs; empty when no font needed one.
    std::string repairedPdf;
    // The such fonts, by name, that are left without a ToUnicode CMap.
    std::vector<std::string> unmappedFonts;
};

// Looks at the fonts of every page (and of the forms the pages draw). Both parts are empty when
// the file cannot be read here: the text extractor then says why.
PdfFontRepair repairPdfFonts(const std::string& pdfFile);
