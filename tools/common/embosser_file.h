// The layout of an embosser file as this project's stand-in translator writes it and the
// virtual embosser reads it (docs/embosser-file.md): a header, the reset bytes, the pages in
// Braille ASCII, and a trailer, with the lengths tactwrap's copy policy relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "embosser_layout.h"

namespace embosser_file {

constexpr std::size_t headerBeforeReset = embosserHeaderBeforeReset;
constexpr std::string_view signature =
    "\x1b"
    "TACTWRAP EMBOSSER FILE 1\r\n";
constexpr std::string_view trailer =
    "\x1b"
    "ENDJOB";
static_assert(trailer.size() == embosserTrailerSize);

// Used when the configuration names no reset sequence.
inline const std::vector<uint8_t> defaultReset = {27, 64, 0};
static_assert(embosserDefaultResetCount == 3);

struct PageFormat {
    int32_t cellsPerLine;
    int32_t linesPerPage;
};

struct HeaderFields {
    PageFormat format;
    std::size_t resetCount;
};

// The header bytes before the reset bytes: the signature, the fields as text lines, then NUL padding.
std::string header(const HeaderFields& fields);

// The fields of a header at the start of bytes; nothing when the signature or a field is
// missing or bytes is shorter than a header.
std::optional<HeaderFields> readHeader(std::string_view bytes);

}  // namespace embosser_file
