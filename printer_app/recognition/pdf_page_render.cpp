/*
 * Opens a PDF and turns one of its pages into the tightly packed grey PageImage that the text
 * reader takes. Failures are thrown, and a size outside the limits carries a status of its own,
 * helperPageProblem.
 */
#include "recognition/pdf_page_render.h"

#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "recognition/recognition_failure.h"
#include "recognition/recognition_limits.h"

std::unique_ptr<poppler::document> openPdf(const std::string& file) {
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(file));
    // A locked document does load, but its pages stay closed without the password.
    if (!pdf || pdf->is_locked()) throw Failure{"the PDF cannot be read"};
    return pdf;
}

PageImage renderPdfPage(poppler::document& pdf, unsigned page) {
    const std::unique_ptr<poppler::page> source(pdf.create_page(static_cast<int>(page) - 1));
    if (!source) throw Failure{"page " + std::to_string(page) + " of the PDF cannot be read"};
    const poppler::rectf box = source->page_rect();
    // Poppler measures in points, 72 to the inch: a page 595 points wide gives 595 * 300 / 72 =
    // 2479.17, so 2479 pixels.
    const PageSize size{static_cast<unsigned>(std::lround(box.width() * recognitionDpi / 72)),
                        static_cast<unsigned>(std::lround(box.height() * recognitionDpi / 72)),
                        recognitionDpi, recognitionDpi};
    if (std::optional<std::string> problem = pageSizeProblem(page, size)) {
        throw Failure{*problem, helperPageProblem};
    }
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_gray8);
    const poppler::image image = renderer.render_page(source.get(), recognitionDpi, recognitionDpi);
    if (!image.is_valid() || image.format() != poppler::image::format_gray8) {
        throw Failure{"page " + std::to_string(page) + " of the PDF cannot be rendered"};
    }
    PageImage rendered;
    // The size comes from the rendered image, since its rounding may differ from the estimate
    // checked above.
    rendered.size = {static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()),
                     recognitionDpi, recognitionDpi};
    rendered.pixels.resize(static_cast<std::size_t>(rendered.size.width) * rendered.size.height);
    // Copied line by line because a row of the image may end in padding: if 2479 pixels took 2480
    // bytes, one single copy would shift each line by one more pixel.
    for (unsigned y = 0; y < rendered.size.height; ++y) {
        std::memcpy(rendered.pixels.data() + static_cast<std::size_t>(y) * rendered.size.width,
                    image.const_data() + static_cast<std::size_t>(y) * image.bytes_per_row(),
                    rendered.size.width);
    }
    return rendered;
}
