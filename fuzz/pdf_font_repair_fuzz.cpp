// The font repair on any bytes as a PDF: qpdf reads it, FreeType its embedded fonts, and a
// ToUnicode CMap is written from their glyphs. Besides not crashing or running away, a repaired
// PDF must be one qpdf reads again, with no font left that lacks a map.
#include <cstddef>
#include <cstdint>

#include "pdf/pdf_font_repair.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const ScratchFolder& scratch = ScratchFolder::get();
    const PdfFontRepair repair = repairPdfFonts(scratch.write("in.pdf", data, size));
    if (!repair.repairedPdf.empty()) {
        const PdfFontRepair again = repairPdfFonts(
            scratch.write("repaired.pdf", reinterpret_cast<const uint8_t*>(repair.repairedPdf.data()),
                          repair.repairedPdf.size()));
        if (!again.repairedPdf.empty() || again.unmappedFonts != repair.unmappedFonts) __builtin_trap();
    }
    scratch.empty();
    return 0;
}
