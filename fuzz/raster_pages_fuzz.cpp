// A PWG or Apple raster stream from any bytes, read by libcups as PAPPL reads a raster job, each
// page's header checked and its lines kept on disk as the raster job keeps them. Besides not
// crashing or running away: a page kept whole is one whose header was taken, and it reads back
// with the size its header gave.
#include <cups/raster.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <variant>
#include <vector>

#include "job/raster_pages.h"
#include "scratch_input.h"

namespace {

struct Bytes {
    const uint8_t* data;
    std::size_t size;
};

ssize_t readBytes(void* context, unsigned char* buffer, std::size_t wanted) {
    Bytes& bytes = *static_cast<Bytes*>(context);
    const std::size_t n = std::min(wanted, bytes.size);
    std::memcpy(buffer, bytes.data, n);
    bytes.data += n;
    bytes.size -= n;
    return static_cast<ssize_t>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Bytes bytes{data, size};
    cups_raster_t* raster = cupsRasterOpenIO(readBytes, &bytes, CUPS_RASTER_READ);
    if (!raster) return 0;
    RasterPages pages(scratch().path());
    std::vector<PageSize> kept;
    RasterHeader header;
    std::vector<unsigned char> line;
    while (cupsRasterReadHeader2(raster, &header)) {
        if (pages.startPage(header)) break;
        line.resize(header.cupsBytesPerLine);
        for (unsigned y = 0; y < header.cupsHeight; ++y) {
            if (cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine) == 0) break;
            pages.writeLine(y, line.data());
        }
        const std::size_t before = pages.files().size();
        const bool whole = !pages.endPage();
        if (whole != (pages.files().size() == before + 1)) __builtin_trap();
        if (!whole) break;
        kept.push_back({header.cupsWidth, header.cupsHeight, header.HWResolution[0],
                        header.HWResolution[1]});
    }
    cupsRasterClose(raster);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto page = readPageImage(pages.files()[i], static_cast<unsigned>(i + 1));
        const PageImage* image = std::get_if<PageImage>(&page);
        if (!image || image->size.width != kept[i].width || image->size.height != kept[i].height ||
            image->size.xDpi != kept[i].xDpi || image->size.yDpi != kept[i].yDpi) {
            __builtin_trap();
        }
    }
    emptyScratch();
    return 0;
}
