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

// How the pages go on the paper, as the translator's options name it: on one side (recto,
// verso), on both (ds), or on both in quires (ds4, and ds4:n with n pages a quire).
struct Sides {
    enum class Layout { recto, verso, ds, ds4 };
    Layout layout = Layout::recto;
    int32_t quirePages = 0;  // n of ds4:n; 0 when ds4 names none
};

// The header's value for sides: "recto", "verso", "ds", "ds4" or "ds4:n".
std::string sidesText(const Sides& sides);

// The sides a header's value names; nothing when it names none.
std::optional<Sides> sidesFromText(std::string_view text);

bool bothSides(const Sides& sides);

// Pages as the translator writes them end with a form feed each.
std::size_t pageCount(std::string_view pages);

// The sheets that many pages take: a page a sheet on one side, two pages a sheet on both.
std::size_t sheetCount(std::size_t pages, const Sides& sides);

// Whether the last of that many pages falls on the front of a sheet whose back stays empty, so
// that whatever follows would begin on that back.
bool endsOnTheFront(std::size_t pages, const Sides& sides);

struct HeaderFields {
    PageFormat format;
    std::size_t resetCount;
    Sides sides;
};

// The header bytes before the reset bytes: the signature, the fields as text lines, then NUL padding.
std::string header(const HeaderFields& fields);

// The fields of a header at the start of bytes; nothing when the signature or a field is
// missing or bytes is shorter than a header. A header without sides is one-sided (recto), as
// the translator lays out pages when no option names the sides.
std::optional<HeaderFields> readHeader(std::string_view bytes);

}  // namespace embosser_file
