/*
 * Converts text to a signed 32-bit number by skipping blanks, choosing hexadecimal or decimal by
 * the prefix, and refusing the text at its first bad character.
 */
#include "settings/integer.h"

#include "settings/text.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<int32_t> fromHex(std::string_view digits) {
    // Eight digits fill 32 bits exactly, so the loop cannot overflow.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : digits) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    // 80000000 to FFFFFFFF are the negative numbers with the same bit pattern.
    return static_cast<int32_t>(value);
}

std::optional<int32_t> fromDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The negative side reaches one further: -2147483648 passes, 2147483648 does not.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so even a very long number stops before the 64-bit value could
        // overflow.
        if (value > limit) return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

std::optional<int32_t> toInt32(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // A sign is no prefix, so "-$10" goes to the decimal branch and fails at '$'.
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (startsWith(text, prefix)) return fromHex(text.substr(prefix.size()));
    }
    return fromDecimal(text);
}
