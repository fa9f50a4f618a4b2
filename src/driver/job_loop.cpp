#include "driver/job_loop.h"

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "children/child_args.h"
#include "children/copy_policy.h"
#include "driver/copy_line.h"
#include "driver/hand_over.h"
#include "embosser_layout.h"
#include "platform/platform.h"
#include "settings/text.h"

namespace {

void listCommand(const char* title, const std::vector<std::string>& args, Console& console) {
    std::string listing = title;
    for (const std::string& arg : args) listing += arg + " ";
    console.out(listing + "\n");
}

void printBanner(Console& console) { console.out("TACTWRAP\n--------\n"); }

std::vector<std::string> translatorArgs(const RunContext& run, const std::string& childName) {
    return buildTranslatorArgs(run.siblings.translator, childName, run.passThrough,
                               run.settings.tempFile);
}

std::vector<std::string> senderArgs(const RunContext& run, const std::string& fileToSend,
                                    CopySource source, int32_t k) {
    const TCommandline& settings = run.settings;
    CopyPlan plan = planCopy(settings.copies, k, run.headerWithReset, embosserTrailerSize, source,
                             settings.pauseCommand);
    return buildSenderArgs(run.siblings.sender, fileToSend, settings, plan);
}

// True, and says why, when a child would not receive an entry of the file's command lines.
bool refused(const std::string& name, const std::vector<std::vector<std::string>>& commandLines,
             Console& console) {
    std::optional<std::string> refusal = handOverRefusal(name, commandLines);
    if (refusal) console.err(*refusal);
    return refusal.has_value();
}

// The command lines of the first copy, which stand for every copy's: the others differ in
// numbers only, and in a footer that is empty or the same pause command.
std::vector<std::vector<std::string>> firstCopy(const RunContext& run,
                                                const std::string& fileToSend, CopySource source) {
    if (run.settings.copies <= 0) return {};
    return {senderArgs(run, fileToSend, source, 0)};
}

// Held while the temporary file, which is the folder's, is in use.
constexpr const char* folderLockFile = "TFMTMP01.LCK";

bool stopRequested() { return platform::stopRequest() != platform::StopRequest::none; }

int32_t runSibling(const std::vector<std::string>& args, StdConsole& console) {
    console.flush();
    return platform::runProgram(args);
}

// Sends fileToSend once per copy. Returns false when any copy failed.
bool sendCopies(const RunContext& run, const std::string& fileToSend, CopySource source,
                StdConsole& console) {
    const TCommandline& settings = run.settings;
    bool allSent = true;
    for (int32_t k = 0; k < settings.copies && !stopRequested(); ++k) {
        console.out(copyLine(k + 1, settings.copies) + "\n");
        std::vector<std::string> args = senderArgs(run, fileToSend, source, k);
        if (settings.debug) listCommand("RAREDE COMMAND:\n", args, console);
        // Ctrl+C reaches the port sender too: a copy cut short by it is no connection fault.
        if (runSibling(args, console) < 0 && !stopRequested()) {
            console.out("-> An error occurred during printing! Please check the connection\n"
                        "   towards the printer. Also check the settings you have entered\n"
                        "   at the command line!\n");
            allSent = false;
        }
    }
    return allSent;
}

// Runs the translator with args into the output file; true when the output file exists
// afterwards. A directory of that name is not output: the translator cannot have written it.
bool translate(const RunContext& run, const std::vector<std::string>& args,
               StdConsole& console) {
    const std::string& output = run.settings.tempFile;
    platform::deleteFile(output);
    runSibling(args, console);  // only the output file tells whether it worked
    printBanner(console);
    if (run.settings.debug) listCommand("TACTFORM COMMAND:\n", args, console);
    return platform::nameMatchesAnEntry(output) && !platform::isDirectory(output);
}

bool translateAndSend(const RunContext& run, const std::string& name, StdConsole& console) {
    const std::vector<std::string> args = translatorArgs(run, forChildren(name));
    std::vector<std::vector<std::string>> commandLines{args};
    for (auto& copyArgs : firstCopy(run, run.settings.tempFile, CopySource::translatedDocument)) {
        commandLines.push_back(std::move(copyArgs));
    }
    if (refused(name, commandLines, console)) return false;
    bool handled = translate(run, args, console);
    if (stopRequested()) {
        handled = false;
    } else if (handled) {
        console.out("Printing " + name + ":\n");
        handled = sendCopies(run, run.settings.tempFile, CopySource::translatedDocument, console);
    } else {
        console.err("Tactform could not properly process file " + name +
                    "...\nPrinting is aborted!\n");
    }
    platform::deleteFile(run.settings.tempFile);
    return handled;
}

bool translateOnly(const RunContext& run, const std::string& name, StdConsole& console) {
    const std::vector<std::string> args = translatorArgs(run, forChildren(name));
    if (refused(name, {args}, console)) return false;
    if (translate(run, args, console)) return true;
    if (stopRequested()) return false;
    console.err("Tactform could not properly process file " + name + "...\nProgram is aborted!\n");
    return false;
}

bool sendRaw(const RunContext& run, const std::string& name, StdConsole& console) {
    printBanner(console);
    if (!platform::nameMatchesAnEntry(name)) {
        console.err("Tactform could not find file " + name + "...\nPrinting is aborted!\n");
        return false;
    }
    const std::string childName = forChildren(name);
    if (refused(name, firstCopy(run, childName, CopySource::rawFile), console)) return false;
    console.out("Printing " + name + ":\n");
    return sendCopies(run, childName, CopySource::rawFile, console);
}

// Polls rather than blocks, so that a stop request ends the wait as well. A folder where no
// lock file can be made goes ahead: the translator cannot write there either, and says so.
bool takeFolderLock(platform::FolderLock& lock, StdConsole& console) {
    platform::LockAttempt attempt = lock.tryTake();
    if (attempt == platform::LockAttempt::heldByAnother) {
        console.out("Waiting for another print from this folder to finish...\n");
        console.flush();
        while ((attempt = lock.tryTake()) == platform::LockAttempt::heldByAnother) {
            if (stopRequested()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (attempt == platform::LockAttempt::cannotBeOpened) {
        // Printing unlocked could send another user's document in place of ours.
        console.err(std::string("ERROR: Cannot open ") + folderLockFile +
                    ", the lock that keeps the prints of this folder apart; its owner can make "
                    "it readable for all or remove it\nPrinting is aborted!\n");
        return false;
    }
    return true;
}

}  // namespace

bool runJobs(const RunContext& given, StdConsole& console) {
    const std::vector<std::string> passThrough = passThroughForChildren(given.passThrough);
    const RunContext run{given.settings, given.siblings, passThrough, given.headerWithReset};
    const TCommandline& settings = run.settings;
    const std::string mode = lowercased(settings.mode);
    // Only this mode uses the temporary file; it is ours until the last file is sent.
    std::optional<platform::FolderLock> lock;
    if (mode == "tactformandcom" && settings.fileCount > 0) {
        lock.emplace(folderLockFile);
        if (!takeFolderLock(*lock, console)) return false;
    }
    bool allHandled = true;
    for (int32_t j = 0; j < settings.fileCount && !stopRequested(); ++j) {
        const std::string& name = settings.files[j];
        if (mode == "tactformandcom") {
            allHandled &= translateAndSend(run, name, console);
        } else if (mode == "tactform") {
            allHandled &= translateOnly(run, name, console);
        } else if (mode == "com") {
            allHandled &= sendRaw(run, name, console);
        }
    }
    return allHandled;
}
