// A page that arrived as a picture, as the raster job keeps it on disk for the recognition
// program: 8-bit grey, 0 black and 255 white, written as a binary PGM compressed with gzip,
// its resolution in a comment. The server writes it a line at a time, so that a page never
// sits in its memory; the recognition program reads it whole.
#pragma once

#include <zlib.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct PageSize {
    unsigned width = 0, height = 0;  // pixels
    unsigned xDpi = 0, yDpi = 0;
};

// Why a page of this size cannot be read as text ("Page 1 is too large to read: ..."), or
// nothing. page counts from 1.
std::optional<std::string> pageSizeProblem(unsigned page, const PageSize& size);

class PageWriter {
public:
    // Starts the file; ok() tells whether it could.
    PageWriter(const std::string& path, const PageSize& size);
    ~PageWriter();
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    bool ok() const { return file_ != nullptr && error_.empty(); }
    // The next line, size.width grey values.
    void writeLine(const unsigned char* grey);
    // The lines written so far.
    unsigned lines() const { return lines_; }
    // Closes the file; why it could not be written, or nothing.
    std::optional<std::string> finish();

private:
    void note(const char* what);

    gzFile file_ = nullptr;
    const std::string path_;
    const unsigned width_;
    unsigned lines_ = 0;
    std::string error_;
};

struct PageImage {
    PageSize size;
    std::vector<unsigned char> pixels;  // size.width a line, size.height lines
};

// The page at path, or why it cannot be read. A page past pageSizeProblem's limits is refused
// before anything is allocated for it.
std::variant<PageImage, std::string> readPageImage(const std::string& path, unsigned page);
