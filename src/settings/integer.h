// The one strict text-to-number conversion used for every numeric setting.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Leading blanks are skipped; then an optional sign with decimal digits, or a hexadecimal
// prefix ($, x, X, 0x, 0X) with up to eight hex digits and no sign. Anything else, including
// trailing characters or a value outside the signed 32-bit range, gives nothing.
std::optional<int32_t> toInt32(std::string_view text);
