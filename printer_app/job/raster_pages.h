// The pages of a raster job as they arrive from PAPPL, a line at a time, each checked by its
// header and written to disk (page_image.h) for the recognition to read: a page never sits in
// the server's memory, and a header that lies about its page is refused before any line.
#pragma once

#include <pappl/pappl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recognition/page_image.h"

using RasterHeader = decltype(pappl_pr_options_t::header);

// Why a page with this header cannot be read (its pixels are not grey, its header does not add
// up, it is too large), or nothing. page counts from 1.
std::optional<std::string> rasterPageProblem(unsigned page, const RasterHeader& header);

// "The raster data of page 3 cannot be read": PAPPL's reader gave the page up.
std::string unreadableRaster(unsigned page);

class RasterPages {
public:
    explicit RasterPages(std::string folder) : folder_(std::move(folder)) {}

    // The next page begins; why it cannot be taken, or nothing.
    std::optional<std::string> startPage(const RasterHeader& header);
    // Line y of the page under way, in the header's format.
    void writeLine(unsigned y, const unsigned char* line);
    // The page under way ends; why it is not whole, or nothing.
    std::optional<std::string> endPage();

    // The pages written whole, in order.
    const std::vector<std::string>& files() const { return files_; }

private:
    std::string pageFile(unsigned page) const;

    std::string folder_;
    std::vector<std::string> files_;
    RasterHeader header_{};
    std::unique_ptr<PageWriter> page_;
    std::vector<unsigned char> grey_;
    std::optional<std::string> problem_;
};
