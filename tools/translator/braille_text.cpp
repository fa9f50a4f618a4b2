#include "braille_text.h"

#include <liblouis/liblouis.h>

#include <vector>

#include "braille_ascii.h"

namespace {

// Length of the UTF-8 sequence led by byte b, 0 when b cannot lead one.
std::size_t sequenceLength(unsigned char b) {
    if (b < 0x80) return 1;
    if (b >= 0xc2 && b <= 0xdf) return 2;
    if (b >= 0xe0 && b <= 0xef) return 3;
    if (b >= 0xf0 && b <= 0xf4) return 4;
    return 0;
}

std::vector<widechar> codePoints(std::string_view text) {
    std::vector<widechar> result;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = sequenceLength(lead);
        widechar codePoint = length == 1 ? lead : lead & (0x7fu >> length);
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xc0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }
        if (!valid) {
            length = 1;
            codePoint = lead;
        }
        if (codePoint == '\t') codePoint = ' ';
        if (codePoint >= 32 && codePoint != 127) result.push_back(codePoint);
        i += length;
    }
    return result;
}

}  // namespace

bool brailleTableLoads(const std::string& table) { return lou_getTable(table.c_str()) != nullptr; }

std::optional<std::string> translateLine(const std::string& table, std::string_view line) {
    std::vector<widechar> input = codePoints(line);
    if (input.empty()) return std::string();
    // Contractions shorten the text and indicators lengthen it; grow the room until it fits.
    for (std::size_t room = input.size() * 2 + 16;; room *= 2) {
        std::vector<widechar> cells(room);
        int inputLength = static_cast<int>(input.size());
        int cellCount = static_cast<int>(cells.size());
        // dotsIO: cells come back as dot patterns, which map onto Braille ASCII whatever
        // display the table itself would use.
        if (!lou_translateString(table.c_str(), input.data(), &inputLength, cells.data(),
                                 &cellCount, nullptr, nullptr, dotsIO)) {
            return std::nullopt;
        }
        if (inputLength < static_cast<int>(input.size()) || cellCount == static_cast<int>(room)) {
            continue;
        }
        std::string ascii;
        for (int i = 0; i < cellCount; ++i) ascii += brailleAsciiFromDots(cells[i]);
        return ascii;
    }
}
