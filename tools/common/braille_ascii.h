// North American Braille ASCII: one printable character for each six-dot cell.
#pragma once

#include <optional>
#include <string>

// dots: bit 0 is dot 1 ... bit 5 is dot 6; higher bits are ignored.
char brailleAsciiFromDots(unsigned dots);

// The cell of a Braille ASCII character (space to underscore); nothing for any other byte.
std::optional<unsigned> dotsFromBrailleAscii(char c);

// The cell as a character of the Unicode Braille block, UTF-8 encoded.
std::string unicodeBraille(unsigned dots);
