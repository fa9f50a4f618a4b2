/*
 * Both directions share one 64-character table whose position is the dot pattern, so they cannot
 * disagree.
 */
#include "braille_ascii.h"

#include <string_view>

namespace {

// Indexed by the dot pattern.
constexpr std::string_view cellCharacters =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

}  // namespace

char brailleAsciiFromDots(unsigned dots) { return cellCharacters[dots & 0x3f]; }

std::optional<unsigned> dotsFromBrailleAscii(char c) {
    // Lower-case letters are not in the table and give nothing.
    std::size_t at = cellCharacters.find(c);
    if (at == std::string_view::npos) return std::nullopt;
    return static_cast<unsigned>(at);
}

std::string unicodeBraille(unsigned dots) {
    // Dot 1 alone is U+2801, encoded as E2 A0 81.
    unsigned codePoint = 0x2800 + (dots & 0x3f);
    return {static_cast<char>(0xe0 | (codePoint >> 12)),
            static_cast<char>(0x80 | ((codePoint >> 6) & 0x3f)),
            static_cast<char>(0x80 | (codePoint & 0x3f))};
}
