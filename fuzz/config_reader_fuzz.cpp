// The configuration reader on any bytes as a file: CR, Ctrl-Z, NUL, long lines, junk. Besides
// not crashing, what it reports must match how it says the reading went.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "settings/config_reader.h"
#include "recording_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A memory stream of the bytes; an empty input still needs a buffer to point at.
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    std::FILE* in = fmemopen(bytes.data(), size, "rb");
    if (!in) return 0;
    TCommandline settings;
    RecordingConsole console;
    const SettingsStatus status = readConfigStream(in, "fuzz.ini", settings, console);
    std::fclose(in);

    const bool fishy = console.stdoutText == "Configuration file seems fishy. Skipped reading!\n";
    const bool badNumber = console.stderrText.rfind("ERROR: Invalid number \"", 0) == 0 ||
                           console.stderrText.rfind("ERROR: Number too large \"", 0) == 0 ||
                           console.stderrText.rfind("ERROR: Number too small \"", 0) == 0;
    switch (status) {
        case SettingsStatus::ok:
            if (!console.stdoutText.empty() || !console.stderrText.empty()) __builtin_trap();
            break;
        case SettingsStatus::unreadable:
            if (!fishy || !console.stderrText.empty()) __builtin_trap();
            break;
        case SettingsStatus::invalidNumber:
            if (!badNumber || !console.stdoutText.empty()) __builtin_trap();
            break;
    }
    if (settings.parity < 0 || settings.parity > 2 || settings.resetCount < 0) __builtin_trap();
    return 0;
}
