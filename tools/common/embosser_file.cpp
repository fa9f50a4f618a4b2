/*
 * Builds and reads back the fixed-length header of an embosser file, and works out how pages fall
 * on sheets. header writes the signature, then one "name=value" line for each field, and pads with
 * NULs; readHeader finds the same lines by name through field and numberField. The names are
 * spelled out in both, so a change to one needs the same change in the other. sidesText and
 * sidesFromText are a pair in the same way.
 */
#include "embosser_file.h"

#include "settings/integer.h"

namespace embosser_file {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view quireLayout = "ds4";

// The text of "name=" on its own line within the header text; nothing when absent.
std::optional<std::string_view> field(std::string_view text, std::string_view name) {
    // The line end in front makes the name match only at the start of a line, not as the tail of a
    // longer name.
    std::string key = std::string(lineEnd) + std::string(name) + "=";
    std::size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(at + key.size());
    // The result is a view into text, so it is valid only as long as the caller's bytes are.
    return rest.substr(0, rest.find(lineEnd));
}

std::optional<int32_t> numberField(std::string_view text, std::string_view name) {
    std::optional<std::string_view> value = field(text, name);
    if (!value) return std::nullopt;
    // A missing field and one that is not a number look the same to the caller.
    return toInt32(*value);
}

}  // namespace

std::string sidesText(const Sides& sides) {
    switch (sides.layout) {
        case Sides::Layout::recto: return "recto";
        case Sides::Layout::verso: return "verso";
        case Sides::Layout::ds: return "ds";
        case Sides::Layout::ds4:
            return std::string(quireLayout) +
                   (sides.quirePages > 0 ? ":" + std::to_string(sides.quirePages) : "");
    }
    return "";
}

std::optional<Sides> sidesFromText(std::string_view text) {
    if (text == "recto") return Sides{Sides::Layout::recto, 0};
    if (text == "verso") return Sides{Sides::Layout::verso, 0};
    if (text == "ds") return Sides{Sides::Layout::ds, 0};
    if (text == quireLayout) return Sides{Sides::Layout::ds4, 0};
    // "ds4:16" gives 16 pages a quire; "ds4:", "ds4:x" and "ds4:0" name no sides, since 0 is kept
    // for a plain "ds4".
    if (text.substr(0, quireLayout.size() + 1) == std::string(quireLayout) + ":") {
        std::optional<int32_t> pages = toInt32(text.substr(quireLayout.size() + 1));
        if (pages && *pages > 0) return Sides{Sides::Layout::ds4, *pages};
    }
    return std::nullopt;
}

bool bothSides(const Sides& sides) {
    return sides.layout == Sides::Layout::ds || sides.layout == Sides::Layout::ds4;
}

std::size_t pageCount(std::string_view pages) {
    std::size_t count = 0;
    // Only form feeds count, so text after the last one is not a page.
    for (char c : pages) count += c == '\f';
    return count;
}

std::size_t sheetCount(std::size_t pages, const Sides& sides) {
    // Rounds up: 5 pages on both sides take 3 sheets.
    return bothSides(sides) ? (pages + 1) / 2 : pages;
}

bool endsOnTheFront(std::size_t pages, const Sides& sides) {
    return bothSides(sides) && pages % 2 == 1;
}

// The result is exactly headerBeforeReset bytes long, and longer text would be cut, so a new field
// has to fit in the padding.
std::string header(const HeaderFields& fields) {
    std::string text(signature);
    text += "cells-per-line=" + std::to_string(fields.format.cellsPerLine) + "\r\n";
    text += "lines-per-page=" + std::to_string(fields.format.linesPerPage) + "\r\n";
    text += "sides=" + sidesText(fields.sides) + "\r\n";
    text += "reset-bytes=" + std::to_string(fields.resetCount) + "\r\n";
    // The lines take their room from the padding: the length is the one tactwrap counts.
    text.resize(headerBeforeReset, '\0');
    return text;
}

std::optional<HeaderFields> readHeader(std::string_view bytes) {
    if (bytes.size() < headerBeforeReset || bytes.substr(0, signature.size()) != signature) {
        return std::nullopt;
    }
    // The fields start after the signature's own line end, so each is found after a line end;
    // what follows the header is not looked at.
    const std::size_t from = signature.size() - lineEnd.size();
    std::string_view text = bytes.substr(from, headerBeforeReset - from);
    std::optional<int32_t> cells = numberField(text, "cells-per-line");
    std::optional<int32_t> lines = numberField(text, "lines-per-page");
    std::optional<int32_t> reset = numberField(text, "reset-bytes");
    // A negative count is turned down here because the cast to std::size_t below would make it a
    // huge one.
    if (!cells || !lines || !reset || *reset < 0) return std::nullopt;
    std::optional<std::string_view> sidesValue = field(text, "sides");
    // A missing sides line means recto, but one with an unknown value makes the whole header
    // unreadable.
    std::optional<Sides> sides = sidesValue ? sidesFromText(*sidesValue) : Sides{};
    if (!sides) return std::nullopt;
    return HeaderFields{{*cells, *lines}, static_cast<std::size_t>(*reset), *sides};
}

}  // namespace embosser_file
