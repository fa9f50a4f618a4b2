#include "driver/entry.h"

#include "embosser_layout.h"
#include "driver/job_loop.h"
#include "driver/sibling_paths.h"
#include "platform/platform.h"
#include "settings/commandline.h"
#include "settings/config_reader.h"
#include "settings/help.h"
#include "settings/options.h"

namespace {

void settlePauseCommand(TCommandline& settings, Console& console) {
    applyPauseSwitch(settings);
    if (pausesWithoutCommand(settings)) {
        console.out("WARNING: Pause is enabled while pauseCommand in INI file is empty\n");
    }
}

const char* stopReason(platform::StopRequest request) {
    switch (request) {
        case platform::StopRequest::terminate: return "terminated";
        case platform::StopRequest::consoleClosed: return "console closed";
        default: return "interrupted";
    }
}

}  // namespace

int runTactwrap(const std::string& ownPath, const std::vector<std::string>& arguments,
                StdConsole& console) {
    TCommandline settings;
    const SiblingPaths siblings = siblingPaths(ownPath, platform::pathSeparators);

    // A bad number is named as the settings are read, yet help is shown whatever they hold:
    // only a run that would print ends for it.
    bool settingsValid =
        readConfiguration(arguments, settings, console) != SettingsStatus::invalidNumber;
    const int32_t headerWithReset = embosserHeaderWithReset(settings.resetCount);

    std::vector<std::string> passThrough;
    OptionsOutcome options;
    if (settingsValid) {
        options = parseOptions(arguments, settings, passThrough, console);
        settingsValid = options.status != SettingsStatus::invalidNumber;
    }

    if (asksForHelp(arguments)) {
        showHelp(console);
        console.flush();
        return exitSuccess;
    }
    if (!settingsValid) return exitInvalidNumber;
    settlePauseCommand(settings, console);

    platform::catchStopRequests();
    bool allHandled = runJobs(RunContext{settings, siblings, passThrough, headerWithReset}, console);
    // The job loop has deleted the temporary file: the run can now end as the request asks.
    if (platform::stopRequest() != platform::StopRequest::none) {
        const char* reason = stopReason(platform::stopRequest());
        console.err(std::string("Printing stopped: ") + reason + "\n");
        platform::endAsStopRequested();
    }

    console.flush();
    if (settings.debug) {
        platform::readOneCharacter();
        // Everything was printed: the request only cut the wait for Enter short.
        if (platform::stopRequest() != platform::StopRequest::none) platform::endAsStopRequested();
    }
    return allHandled && !options.filesDropped ? exitSuccess : exitFailure;
}
