// Byte sequences written as comma-separated numbers, as the reset sequence, the pause command
// and the sender's footer are.
#pragma once

#include "settings/text.h"  // commaSeparated

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ByteValues {
    std::vector<uint8_t> bytes;
    std::optional<std::string> badItem;  // the first item that is not a number 0-255
};

// Each item may have blanks around it; the number itself follows the project's strict rule.
ByteValues byteValues(const std::vector<std::string_view>& items);

// The bytes written back as a list, "27,80"; past the first `shown`, an ellipsis.
std::string byteList(std::string_view bytes, std::size_t shown = std::string_view::npos);
