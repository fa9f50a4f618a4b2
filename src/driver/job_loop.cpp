#include "driver/job_loop.h"

#include "children/run_child.h"
#include "children/sender_args.h"
#include "children/translator_args.h"
#include "driver/copy_policy.h"
#include "platform/platform.h"
#include "settings/text.h"

namespace {

constexpr int32_t trailerSize = 7;  // bytes at the end of a translated file that only the last copy may carry

void listCommand(const char* title, const std::vector<std::string>& args, Console& console) {
    std::string listing = title;
    for (const std::string& arg : args) listing += arg + " ";
    console.out(listing + "\n");
}

int32_t runSibling(const std::vector<std::string>& args, StdConsole& console) {
    console.flush();
    return runChild(args.front(), args);
}

// Sends fileToSend once per copy. Returns false when any copy failed.
bool sendCopies(const Job& job, const std::string& fileToSend, bool pauseOnlyBetweenCopies,
                StdConsole& console) {
    const TCommandline& settings = job.settings;
    bool allSent = true;
    for (int32_t k = 0; k < settings.copies; ++k) {
        console.out("* Copy " + std::to_string(k + 1) + " of " + std::to_string(settings.copies) +
                    "...\n");
        CopyPlan plan = planCopy(settings.copies, k, job.headerSize, trailerSize,
                                 pauseOnlyBetweenCopies, settings.pauseCommand);
        std::vector<std::string> args =
            buildSenderArgs(job.siblings.sender, fileToSend, settings, plan);
        if (settings.debug) listCommand("RAREDE COMMAND:\n", args, console);
        if (runSibling(args, console) < 0) {
            console.out("-> An error occurred during printing! Please check the connection\n"
                        "   towards the printer. Also check the settings you have entered\n"
                        "   at the command line!\n");
            allSent = false;
        }
    }
    return allSent;
}

void printBanner(Console& console) { console.out("TACTWRAP\n--------\n"); }

// Runs the translator into the output file; true when the output file exists afterwards.
// A directory of that name is not output: the translator cannot have written it.
bool translate(const Job& job, const std::string& name, StdConsole& console) {
    const std::string& output = job.settings.tempFile;
    platform::deleteFile(output);
    std::vector<std::string> args =
        buildTranslatorArgs(job.siblings.translator, name, job.passThrough, output);
    runSibling(args, console);  // only the output file tells whether it worked
    printBanner(console);
    if (job.settings.debug) listCommand("TACTFORM COMMAND:\n", args, console);
    return platform::fileExists(output) && !platform::isDirectory(output);
}

bool translateAndSend(const Job& job, const std::string& name, StdConsole& console) {
    bool handled = translate(job, name, console);
    if (handled) {
        console.out("Printing " + name + ":\n");
        handled = sendCopies(job, job.settings.tempFile, true, console);
    } else {
        console.err("Tactform could not properly process file " + name +
                    "...\nPrinting is aborted!\n");
    }
    platform::deleteFile(job.settings.tempFile);
    return handled;
}

bool translateOnly(const Job& job, const std::string& name, StdConsole& console) {
    if (translate(job, name, console)) return true;
    console.err("Tactform could not properly process file " + name + "...\nProgram is aborted!\n");
    return false;
}

bool sendRaw(const Job& job, const std::string& name, StdConsole& console) {
    printBanner(console);
    if (!platform::fileExists(name)) {
        console.err("Tactform could not find file " + name + "...\nPrinting is aborted!\n");
        return false;
    }
    console.out("Printing " + name + ":\n");
    return sendCopies(job, name, false, console);
}

}  // namespace

bool runJobs(const Job& job, StdConsole& console) {
    const TCommandline& settings = job.settings;
    const std::string mode = lowercased(settings.mode);
    bool allHandled = true;
    for (int32_t j = 0; j < settings.fileCount; ++j) {
        const std::string& name = settings.files[j];
        if (mode == "tactformandcom") {
            allHandled &= translateAndSend(job, name, console);
        } else if (mode == "tactform") {
            allHandled &= translateOnly(job, name, console);
        } else if (mode == "com") {
            allHandled &= sendRaw(job, name, console);
        }
    }
    return allHandled;
}
