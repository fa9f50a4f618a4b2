/*
 * Turns number texts into bytes, and bytes back into a comma-separated list.
 */
#include "byte_values.h"

#include "settings/integer.h"
#include "settings/text.h"

ByteValues byteValues(const std::vector<std::string_view>& items) {
    ByteValues result;
    for (std::string_view item : items) {
        std::optional<int32_t> value = toInt32(trimmed(item));
        if (!value || *value < 0 || *value > 255) {
            // One bad item discards the bytes already gathered, so a caller never gets a partial
            // sequence.
            result.badItem = std::string(item);
            result.bytes.clear();
            return result;
        }
        result.bytes.push_back(static_cast<uint8_t>(*value));
    }
    return result;
}

std::string byteList(std::string_view bytes, std::size_t shown) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < shown; ++i) {
        if (i > 0) text += ',';
        // Through unsigned char, byte 255 prints as 255 even where char is signed.
        text += std::to_string(static_cast<unsigned char>(bytes[i]));
    }
    if (bytes.size() > shown) text += ",...";
    return text;
}
