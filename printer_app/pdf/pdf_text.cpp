#include "pdf/pdf_text.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <memory>

#include "job/helper_programs.h"
#include "pdf/pdf_font_repair.h"
#include "recognition/recognition_limits.h"

namespace {

std::string listed(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

// True for empty text as well, so a page that could not be created counts as blank. The cast
// matters because isspace takes no negative values, which UTF-8 bytes above 0x7F can be as plain
// char.
bool blank(const poppler::byte_array& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::optional<std::string> writePdfText(const std::string& pdfFile, const std::string& textFile,
                                        const std::string& picturesFile) {
    // Glyph numbers taken for characters would be embossed as garbage that looks like success.
    PdfFontRepair repair = repairPdfFonts(pdfFile);
    if (!repair.unmappedFonts.empty()) {
        return "its font " + listed(repair.unmappedFonts) +
               " has no map from its glyphs to characters (no ToUnicode CMap and no usable "
               "embedded font)";
    }
    if (repair.repairedPdf.size() > INT_MAX) return std::string("the PDF is too large");
    std::unique_ptr<poppler::document> pdf(
        repair.repairedPdf.empty()
            ? poppler::document::load_from_file(pdfFile)
            : poppler::document::load_from_raw_data(repair.repairedPdf.data(),
                                                    static_cast<int>(repair.repairedPdf.size())));
    if (!pdf) return std::string("the PDF cannot be read");
    if (pdf->is_locked()) return std::string("the PDF is locked with a password");
    // Each page is read, and one without text is read again as a picture.
    if (pdf->pages() > static_cast<int>(maxJobPages)) {
        return "the PDF has " + std::to_string(pdf->pages()) + " pages, and a job has at most " +
               std::to_string(maxJobPages);
    }
    std::ofstream out(textFile, std::ios::binary | std::ios::trunc);
    std::ofstream pictures(picturesFile, std::ios::trunc);
    unsigned long long written = 0;
    for (int n = 0; n < pdf->pages(); ++n) {
        std::unique_ptr<poppler::page> page(pdf->create_page(n));
        // In the order the lines stand on the page, not the order they were drawn in.
        poppler::byte_array text =
            page ? page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8()
                 : poppler::byte_array();
        // poppler ends a page with a form feed; the translator makes its own pages.
        while (!text.empty() && text.back() == '\f') text.pop_back();
        if (blank(text)) {
            pictures << pdfPictureLine({static_cast<unsigned>(n) + 1, written});
            continue;
        }
        if (text.back() != '\n') text.push_back('\n');
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        written += text.size();
    }
    if (!out.flush() || !pictures.flush()) return std::string("its text cannot be written");
    return std::nullopt;
}
