// The state file from any bytes, %XX escapes and all, as it is read back after a crash. Besides
// not crashing: it is taken for a state file only when its first line says so, and what is
// read is written so that it reads back the same, whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "state/state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<SavedState> state = parseState(text, &why);
    if (!state) return 0;
    if (!isStateText(text)) __builtin_trap();
    const std::string written = stateText(*state);
    std::string again;
    const std::optional<SavedState> back = parseState(written, &again);
    if (!back || !again.empty() || stateText(*back) != written) __builtin_trap();
    return 0;
}
