// The font repair on any bytes as a PDF: qpdf reads it, FreeType its embedded fonts, and a
// ToUnicode CMap is written from their glyphs. Besides not crashing or running away, a repaired
// PDF must be one qpdf reads again, with no font left that lacks a map.
#include <cstddef>
#include <cstdint>

#include "pdf/pdf_font_repair.h"
#include "scratch_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const PdfFontRepair repair = repairPdfFonts(writeInput("in.pdf", data, size));
    if (!repair.repairedPdf.empty()) {
        scratch().write("repaired.pdf", repair.repairedPdf);
        const PdfFontRepair again = repairPdfFonts(scratch() / "repaired.pdf");
        if (!again.repairedPdf.empty() || again.unmappedFonts != repair.unmappedFonts) __builtin_trap();
    }
    emptyScratch();
    return 0;
}
