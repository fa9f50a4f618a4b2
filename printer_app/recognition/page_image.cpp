/*
 * Keeps a page on disk as a gzip-compressed grey PGM and reads it back. PageWriter writes the
 * header on construction, then a line for each writeLine(), and finish() closes the file and hands
 * over the first error met on the way. readPageImage() parses that header token by token, puts the
 * size to pageSizeProblem(), and only then allocates and fills the pixels. The resolution travels
 * in a header comment, which writer and reader must spell alike.
 */
#include "recognition/page_image.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>

#include "recognition/recognition_limits.h"
#include "recognition/recognition_messages.h"

namespace {

std::string sizeText(const PageSize& size) {
    return std::to_string(size.width) + " \u00d7 " + std::to_string(size.height) + " pixels";
}

// The next token of a PGM header, skipping blanks and comments; a "# dpi X Y" comment sets the
// resolution. Empty at the end of the file or past a sane length.
std::string headerToken(gzFile file, PageSize& size) {
    // The blank that ends a token is consumed with it, so after the last header number the file
    // stands on the first grey value, where readPageImage() starts reading pixels.
    std::string token;
    int c;
    while ((c = gzgetc(file)) != -1) {
        if (c == '#') {
            std::string comment;
            while ((c = gzgetc(file)) != -1 && c != '\n' && comment.size() < 80) comment += static_cast<char>(c);
            unsigned x = 0, y = 0;
            if (std::sscanf(comment.c_str(), " dpi %u %u", &x, &y) == 2) {
                size.xDpi = x;
                size.yDpi = y;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!token.empty()) return token;
            continue;
        }
        token += static_cast<char>(c);
        if (token.size() > 10) return "";
    }
    return token;
}

// Digits only: stoull would throw on empty text and accept a minus sign. headerToken() passes on
// at most ten characters, so stoull cannot overflow: 9999999999 fits in 64 bits and is then
// refused as above 4294967295.
bool toUnsigned(const std::string& text, unsigned& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long long number = std::stoull(text);
    if (number > std::numeric_limits<unsigned>::max()) return false;
    value = static_cast<unsigned>(number);
    return true;
}

}  // namespace

std::optional<std::string> pageSizeProblem(unsigned page, const PageSize& size) {
    if (size.width == 0 || size.height == 0) {
        return pageName(page) + " has no pixels (" + sizeText(size) + ")";
    }
    if (size.xDpi < minPageDpi || size.xDpi > maxPageDpi || size.yDpi < minPageDpi ||
        size.yDpi > maxPageDpi) {
        return pageName(page) + " has a resolution of " + std::to_string(size.xDpi) + " \u00d7 " +
               std::to_string(size.yDpi) + " dpi; pictures are read at " +
               std::to_string(minPageDpi) + " to " + std::to_string(maxPageDpi) + " dpi";
    }
    // Both limits count: 20000 × 4000 is exactly 80 million pixels and passes, while 10000 × 10000
    // is within the side limit but has 100 million and is refused.
    if (size.width > maxPageSide || size.height > maxPageSide ||
        static_cast<unsigned long long>(size.width) * size.height > maxPagePixels) {
        return pageName(page) + " is too large to read: " + sizeText(size) + " (at most " +
               std::to_string(maxPageSide) + " a side and " +
               std::to_string(maxPagePixels / 1000000) + " million in all)";
    }
    return std::nullopt;
}

PageWriter::PageWriter(const std::string& path, const PageSize& size)
    : path_(path), width_(size.width) {
    // Fast compression: a page of text shrinks some twenty times, and the server writes it
    // while the client waits.
    file_ = gzopen(path.c_str(), "wb1");
    if (!file_) {
        error_ = std::string("Cannot write the page ") + path + ": " + std::strerror(errno);
        return;
    }
    const std::string header = "P5\n# dpi " + std::to_string(size.xDpi) + " " +
                               std::to_string(size.yDpi) + "\n" + std::to_string(size.width) +
                               " " + std::to_string(size.height) + "\n255\n";
    if (gzwrite(file_, header.data(), static_cast<unsigned>(header.size())) <= 0) note("header");
}

PageWriter::~PageWriter() {
    if (file_) gzclose(file_);
}

// Keeps the first error only; from then on ok() is false and writeLine() does nothing. On Z_ERRNO
// the system call failed, and errno rather than zlib has the reason.
void PageWriter::note(const char* what) {
    if (!error_.empty()) return;
    int code = 0;
    const char* message = file_ ? gzerror(file_, &code) : "";
    error_ = std::string("Cannot write the ") + what + " of the page " + path_ + ": " +
             (code == Z_ERRNO ? std::strerror(errno) : message);
}

void PageWriter::writeLine(const unsigned char* grey) {
    if (!ok()) return;
    // gzwrite returns 0 on an error, so anything but a full line is a failure, and lines() does
    // not count it.
    if (gzwrite(file_, grey, width_) != static_cast<int>(width_)) {
        note("lines");
        return;
    }
    ++lines_;
}

std::optional<std::string> PageWriter::finish() {
    if (file_) {
        // zlib holds data back in its buffers, so a full disk may show only at closing. Clearing
        // file_ keeps the destructor from closing it again.
        const int closed = gzclose(file_);
        file_ = nullptr;
        if (closed != Z_OK && error_.empty()) {
            error_ = "Cannot write the end of the page " + path_ + ": " +
                     (closed == Z_ERRNO ? std::strerror(errno) : "the compression failed");
        }
    }
    if (!error_.empty()) return error_;
    return std::nullopt;
}

std::variant<PageImage, std::string> readPageImage(const std::string& path, unsigned page) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return "Cannot open " + path + ": " + std::strerror(errno);
    struct Closer {
        gzFile file;
        ~Closer() { gzclose(file); }
    } closer{file};

    PageImage image;
    // Set before the header is parsed, so that a "# dpi" comment overrides it and a file without
    // one counts as 300 dpi.
    image.size.xDpi = image.size.yDpi = recognitionDpi;
    unsigned maxValue = 0;
    // The tests run left to right, each taking the next token. A maximum of 255 means one byte a
    // pixel, which the byte count below relies on.
    if (headerToken(file, image.size) != "P5" || !toUnsigned(headerToken(file, image.size), image.size.width) ||
        !toUnsigned(headerToken(file, image.size), image.size.height) ||
        !toUnsigned(headerToken(file, image.size), maxValue) || maxValue != 255) {
        return path + " is not an 8-bit grey PGM picture";
    }
    if (std::optional<std::string> problem = pageSizeProblem(page, image.size)) return *problem;
    const std::size_t bytes = static_cast<std::size_t>(image.size.width) * image.size.height;
    image.pixels.resize(bytes);
    std::size_t done = 0;
    while (done < bytes) {
        // gzread returns its count as an int, so a request stays below INT_MAX. It may return less
        // than asked, hence the loop; 0 is an early end and a negative number an error.
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes - done, INT_MAX / 2));
        const int n = gzread(file, image.pixels.data() + done, chunk);
        if (n <= 0) return pageName(page) + " is cut short: " + path;
        done += static_cast<std::size_t>(n);
    }
    return image;
}
