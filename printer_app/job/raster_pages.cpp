/*
 * Turns a raster page into rows of 8-bit grey, 0 for ink and 255 for blank, and hands them to a
 * PageWriter one at a time. startPage checks the header and keeps a copy, by which writeLine
 * converts each line and endPage judges whether the page is whole. A problem met between the two
 * is held back until endPage returns it. The list of whole pages also gives the number of the page
 * under way, so it grows only when a page has ended well.
 */
#include "job/raster_pages.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "recognition/recognition_limits.h"
#include "recognition/recognition_messages.h"

namespace {

// A header's enumerated field as the number it holds: a header from the network may hold any,
// and loading one that names no enumerator is undefined.
template <typename Enum>
std::underlying_type_t<Enum> numberOf(const Enum& field) {
    std::underlying_type_t<Enum> number;
    std::memcpy(&number, &field, sizeof number);
    return number;
}

bool grey(const RasterHeader& header) {
    const auto space = numberOf(header.cupsColorSpace);
    return space == CUPS_CSPACE_K || space == CUPS_CSPACE_W || space == CUPS_CSPACE_SW;
}

// Black is the most ink in DeviceK and the least light in the others.
bool inked(const RasterHeader& header) { return numberOf(header.cupsColorSpace) == CUPS_CSPACE_K; }

}  // namespace

std::optional<std::string> rasterPageProblem(unsigned page, const RasterHeader& header) {
    const unsigned bits = header.cupsBitsPerPixel;
    // Equal bits per colour and per pixel leave room for one channel only. From here on bits is 8
    // or 1, which writeLine relies on when it treats whatever is not 8 as 1.
    if (!grey(header) || header.cupsBitsPerColor != bits || (bits != 8 && bits != 1) ||
        numberOf(header.cupsColorOrder) != CUPS_ORDER_CHUNKED) {
        return pageName(page) + " is in a raster format that is not read (" +
               std::to_string(bits) + " bits a pixel, colour space " +
               std::to_string(numberOf(header.cupsColorSpace)) + "); pages are read in 8-bit grey";
    }
    // Widened before the multiplication, which could wrap in 32 bits for a huge width. Part bytes
    // round up: 10 pixels of 1 bit make (10 + 7) / 8 = 2 bytes. writeLine indexes a line by the
    // width alone, so the two must agree.
    const unsigned long long lineBytes = (static_cast<unsigned long long>(header.cupsWidth) * bits + 7) / 8;
    if (header.cupsBytesPerLine != lineBytes) {
        return pageName(page) + "'s raster header does not add up: " +
               std::to_string(header.cupsWidth) + " pixels of " + std::to_string(bits) +
               " bits do not make " + std::to_string(header.cupsBytesPerLine) + " bytes a line";
    }
    return pageSizeProblem(page, {header.cupsWidth, header.cupsHeight, header.HWResolution[0],
                                  header.HWResolution[1]});
}

std::string unreadableRaster(unsigned page) {
    return "The raster data of page " + std::to_string(page) + " cannot be read";
}

std::string RasterPages::pageFile(unsigned page) const {
    char name[32];
    std::snprintf(name, sizeof name, "/page-%04u.pgm.gz", page);
    return folder_ + name;
}

std::optional<std::string> RasterPages::startPage(const RasterHeader& header) {
    const unsigned page = static_cast<unsigned>(files_.size()) + 1;
    if (page > maxJobPages) {
        return "A job of pictures has at most " + std::to_string(maxJobPages) + " pages";
    }
    if (std::optional<std::string> problem = rasterPageProblem(page, header)) return problem;
    header_ = header;
    page_ = std::make_unique<PageWriter>(
        pageFile(page), PageSize{header.cupsWidth, header.cupsHeight, header.HWResolution[0],
                                 header.HWResolution[1]});
    grey_.assign(header.cupsWidth, 255);
    problem_.reset();
    return page_->ok() ? std::nullopt : page_->finish();
}

void RasterPages::writeLine(unsigned y, const unsigned char* line) {
    if (!page_ || problem_) return;
    if (y != page_->lines() || y >= header_.cupsHeight) {
        problem_ = pageName(static_cast<unsigned>(files_.size()) + 1) + " has its line " +
                   std::to_string(y) + " out of order";
        return;
    }
    const bool ink = inked(header_);
    const unsigned width = header_.cupsWidth;
    if (header_.cupsBitsPerPixel == 8) {
        for (unsigned x = 0; x < width; ++x) grey_[x] = ink ? 255 - line[x] : line[x];
    } else {
        for (unsigned x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            const bool set = (line[x / 8] >> (7 - x % 8)) & 1;
            grey_[x] = set == ink ? 0 : 255;
        }
    }
    page_->writeLine(grey_.data());
}

std::optional<std::string> RasterPages::endPage() {
    if (!page_) return std::string("A page ended that never began");
    const unsigned page = static_cast<unsigned>(files_.size()) + 1;
    const unsigned lines = page_->lines();
    std::optional<std::string> problem = page_->finish();
    // The writer's own problem goes before one with the lines, and a line out of order before the
    // shortfall it causes.
    if (!problem) problem = problem_;
    if (!problem && lines < header_.cupsHeight) {
        problem = pageName(page) + " ends after " + std::to_string(lines) + " of its " +
                  std::to_string(header_.cupsHeight) + " lines";
    }
    if (!problem) files_.push_back(pageFile(page));
    page_.reset();
    return problem;
}
