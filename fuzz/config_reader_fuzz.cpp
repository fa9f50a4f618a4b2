// The configuration reader on any bytes as a file: CR, Ctrl-Z, NUL, long lines, junk. Besides
// not crashing, what it reports must match how it says the reading went.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "settings/config_reader.h"

namespace {

class CapturingConsole : public Console {
public:
    void out(std::string_view text) override { outText.append(text); }
    void err(std::string_view text) override { errText.append(text); }
    std::string outText;
    std::string errText;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A memory stream of the bytes; an empty input still needs a buffer to point at.
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    std::FILE* in = fmemopen(bytes.data(), size, "rb");
    if (!in) return 0;
    TCommandline settings;
    CapturingConsole console;
    const SettingsStatus status = readConfigStream(in, "fuzz.ini", settings, console);
    std::fclose(in);

    const bool fishy = console.outText == "Configuration file seems fishy. Skipped reading!\n";
    const bool badNumber = console.errText.rfind("ERROR: Invalid number \"", 0) == 0;
    switch (status) {
        case SettingsStatus::ok:
            if (!console.outText.empty() || !console.errText.empty()) __builtin_trap();
            break;
        case SettingsStatus::unreadable:
            if (!fishy || !console.errText.empty()) __builtin_trap();
            break;
        case SettingsStatus::invalidNumber:
            if (!badNumber || !console.outText.empty()) __builtin_trap();
            break;
    }
    if (settings.parity < 0 || settings.parity > 2 || settings.resetCount < 0) __builtin_trap();
    return 0;
}
