#include "pdf_text.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <fstream>
#include <memory>

std::optional<std::string> writePdfText(const std::string& pdfFile, const std::string& textFile) {
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(pdfFile));
    if (!pdf) return std::string("the PDF cannot be read");
    if (pdf->is_locked()) return std::string("the PDF is locked with a password");
    std::ofstream out(textFile, std::ios::binary | std::ios::trunc);
    for (int n = 0; n < pdf->pages(); ++n) {
        std::unique_ptr<poppler::page> page(pdf->create_page(n));
        if (!page) continue;
        // In the order the lines stand on the page, not the order they were drawn in.
        poppler::byte_array text =
            page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
        // poppler ends a page with a form feed; the translator makes its own pages.
        while (!text.empty() && text.back() == '\f') text.pop_back();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!text.empty() && text.back() != '\n') out << '\n';
    }
    if (!out.flush()) return std::string("its text cannot be written");
    return std::nullopt;
}
