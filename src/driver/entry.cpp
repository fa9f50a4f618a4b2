#include "driver/entry.h"

#include "driver/commandline.h"
#include "driver/job_loop.h"
#include "driver/sibling_paths.h"
#include "platform/platform.h"
#include "settings/config_reader.h"
#include "settings/help.h"
#include "settings/options.h"

namespace {

constexpr int32_t headerBaseSize = 724;  // the translator's header before the reset bytes

// tactform.ini from the current directory, then every @name file in command-line order.
SettingsStatus readConfiguration(const std::vector<std::string>& arguments,
                                 TCommandline& settings, Console& console) {
    if (readConfigFile("tactform.ini", settings, console) == SettingsStatus::invalidNumber) {
        return SettingsStatus::invalidNumber;
    }
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument[0] != '@') continue;
        if (readConfigFile(argument.substr(1), settings, console) == SettingsStatus::invalidNumber) {
            return SettingsStatus::invalidNumber;
        }
    }
    return SettingsStatus::ok;
}

void settlePauseCommand(TCommandline& settings, Console& console) {
    if (!settings.pause) {
        settings.pauseCommand.clear();
    } else if (settings.pauseCommand.empty()) {
        console.out("WARNING: Pause is enabled while pauseCommand in INI file is empty\n");
    }
}

}  // namespace

int runTactwrap(const std::string& ownPath, const std::vector<std::string>& arguments,
                StdConsole& console) {
    TCommandline settings;
    const SiblingPaths siblings = siblingPaths(ownPath, platform::pathSeparators);

    if (readConfiguration(arguments, settings, console) == SettingsStatus::invalidNumber) {
        return exitInvalidNumber;
    }
    const int32_t headerSize = settings.resetCount + headerBaseSize;

    std::vector<std::string> passThrough;
    OptionsOutcome options = parseOptions(arguments, settings, passThrough, console);
    if (options.status == SettingsStatus::invalidNumber) return exitInvalidNumber;

    if (settings.help) {
        showHelp(console);
        console.flush();
        return exitSuccess;
    }
    settlePauseCommand(settings, console);

    bool allHandled = runJobs(Job{settings, siblings, passThrough, headerSize}, console);

    console.flush();
    if (settings.debug) platform::readOneCharacter();
    return allHandled && !options.filesDropped ? exitSuccess : exitFailure;
}
