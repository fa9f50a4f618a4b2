// The option parser on any command line: the fuzzer's bytes split into arguments at NUL,
// which no real argument can hold. The file list must stay within its slots, and the
// translator's argument list within the room the program makes for it: the argument count
// (program path included) plus 4.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "children/child_args.h"
#include "settings/options.h"
#include "fuzz_input.h"
#include "recording_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> arguments = splitAtNul(data, size);
    TCommandline settings;
    std::vector<std::string> passThrough;
    RecordingConsole console;
    const OptionsOutcome outcome = parseOptions(arguments, settings, passThrough, console);

    if (!console.stdoutText.empty()) __builtin_trap();
    if (settings.fileCount < 0 || settings.fileCount > TCommandline::maxFiles) __builtin_trap();
    for (int32_t j = 0; j < TCommandline::maxFiles; ++j) {
        const std::string& file = settings.files[static_cast<std::size_t>(j)];
        if ((j < settings.fileCount) != (!file.empty() && !isOption(file))) __builtin_trap();
    }
    const std::size_t room = arguments.size() + 1 + 4;
    if (buildTranslatorArgs("tactform.exe", "in", passThrough, "out").size() > room) __builtin_trap();

    if (outcome.status == SettingsStatus::ok) {
        std::size_t files = 0;
        for (const std::string& argument : arguments) files += !argument.empty() && !isOption(argument);
        const bool dropped = files > TCommandline::maxFiles;
        if (outcome.filesDropped != dropped || console.stderrText.empty() == dropped) __builtin_trap();
    } else if (console.stderrText.find("ERROR: Invalid number \"") == std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
