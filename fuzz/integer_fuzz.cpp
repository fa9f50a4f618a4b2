// The strict integer conversion on any text: it must not crash, leading blanks must not
// matter, and every value it accepts must come back unchanged from its decimal form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/integer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> value = toInt32(text);
    if (toInt32(" " + text) != value) __builtin_trap();
    if (value && toInt32(std::to_string(*value)) != value) __builtin_trap();
    return 0;
}
