// A kept raster page from any bytes: its PGM header, parsed by hand, then its pixels, plain or
// gzip-compressed. A page read is within the limits and has every pixel its header names; a
// page written with the header read back reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "recognition/page_image.h"
#include "scratch_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto read = readPageImage(writeInput("page.pgm.gz", data, size), 1);
    if (const PageImage* image = std::get_if<PageImage>(&read)) {
        const PageSize& got = image->size;
        if (pageSizeProblem(1, got) ||
            image->pixels.size() != static_cast<std::size_t>(got.width) * got.height) {
            __builtin_trap();
        }
        const std::string copy = scratch() / "copy.pgm.gz";
        PageWriter writer(copy, got);
        for (unsigned y = 0; y < got.height; ++y) {
            writer.writeLine(image->pixels.data() + static_cast<std::size_t>(y) * got.width);
        }
        if (writer.finish()) __builtin_trap();
        const auto again = readPageImage(copy, 1);
        const PageImage* same = std::get_if<PageImage>(&again);
        if (!same || same->pixels != image->pixels || same->size.width != got.width ||
            same->size.height != got.height || same->size.xDpi != got.xDpi ||
            same->size.yDpi != got.yDpi) {
            __builtin_trap();
        }
    } else if (std::get<std::string>(read).empty()) {
        __builtin_trap();
    }
    emptyScratch();
    return 0;
}
