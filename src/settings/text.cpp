/*
 * Trims, compares, lowercases, checks and splits text by fixed ASCII rules that ignore the locale;
 * the returned views point into the caller's text, which must outlive them.
 */
#include "settings/text.h"

namespace {
// Without the cast, where char is signed, a byte of 0x80 or above would be negative and be trimmed
// as a blank.
bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlankOrControl(text.back())) text.remove_suffix(1);
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string lowercased(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

bool hasControlCharacter(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

std::vector<std::string_view> commaSeparated(std::string_view text) {
    std::vector<std::string_view> items;
    if (text.empty()) return items;
    for (std::size_t comma; (comma = text.find(',')) != std::string_view::npos;) {
        items.push_back(text.substr(0, comma));
        text.remove_prefix(comma + 1);
    }
    // What follows the last comma is an item too, even when empty: "1,2," gives "1", "2" and "".
    items.push_back(text);
    return items;
}
