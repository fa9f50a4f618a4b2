/*
 * Runs tactwrap-recognize as a supervised child, for the pages of a job or to ask which language a
 * table leads to. The two page functions differ only in their arguments; recognise runs the child,
 * gathers its page reports as lines arrive and turns a bad end into a message. The language
 * answers are kept for the life of the process, shared between threads under a mutex.
 */
#include "recognition/recognition_program.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "job/program_limits.h"
#include "recognition/recognition_limits.h"

namespace {

Recognition recognise(std::vector<std::string> arguments, unsigned pages,
                      const std::string& workDir, StopSwitch& stopSwitch) {
    const ChildLimits limits = recognitionLimits(pages);
    ChildRun run{programBesideThisOne("tactwrap-recognize"), std::move(arguments), workDir, {},
                 limits};
    Recognition result;
    RunOutcome outcome = superviseChild(
        run,
        [&](std::string_view line) {
            // Lines that are no page report are passed over without failing the job.
            if (std::optional<PageReport> report = readReportLine(line)) {
                result.pages.push_back(*report);
            }
        },
        stopSwitch);
    // A stopped run is no failure: it returns the pages reported so far with no message, so the
    // caller has to look at its own switch to tell it from a finished one.
    if (outcome.stopped || outcome.status == 0) return result;
    // With this status the child's last error line is already the message for the user; other
    // failures are explained from the outcome and the limits.
    if (outcome.status == recognitionPageProblem && !outcome.lastError.empty()) {
        result.failure = outcome.lastError;
    } else {
        result.failure = "Cannot read the pictures: " +
                         whyItFailed(outcome, limits, recognitionOutOfMemory, "the recognition");
    }
    return result;
}

}  // namespace

ChildLimits recognitionLimits(unsigned pages) {
    // 3 pages get the minimum of 300 seconds, 10 pages get 600; the time allowed in all is then
    // 600 and 1200 seconds.
    const unsigned long cpuSeconds = std::max(5ul * 60, 60ul * pages);
    return {cpuSeconds, addressSpaceLimited ? 1024ul * 1024 * 1024 : 0,
            std::chrono::seconds(2 * cpuSeconds)};
}

Recognition recognisePages(const std::vector<std::string>& pageFiles, const std::string& textFile,
                           const std::string& workDir, const std::string& brailleTable,
                           StopSwitch& stopSwitch) {
    std::vector<std::string> arguments{"--table=" + brailleTable, textFile};
    arguments.insert(arguments.end(), pageFiles.begin(), pageFiles.end());
    return recognise(std::move(arguments), static_cast<unsigned>(pageFiles.size()), workDir,
                     stopSwitch);
}

Recognition recognisePdfPages(const std::string& pdfFile, const std::string& pdfText,
                              const std::string& picturesFile, unsigned pictures,
                              const std::string& textFile, const std::string& workDir,
                              const std::string& brailleTable, StopSwitch& stopSwitch) {
    return recognise({"--table=" + brailleTable, textFile, "--pdf", pdfFile, pdfText, picturesFile},
                     pictures, workDir, stopSwitch);
}

LanguageAnswer recognitionLanguageOf(const std::string& brailleTable) {
    static std::mutex guard;
    static std::map<std::string, std::string> known;
    {
        // The lock is let go before the child runs, so a slow answer for one table does not hold
        // up the others. Two threads may then ask about the same table at once, and the later
        // answer overwrites the earlier.
        std::lock_guard<std::mutex> lock(guard);
        auto found = known.find(brailleTable);
        if (found != known.end()) return {found->second, ""};
    }
    const ChildLimits limits = recognitionLimits(1);
    ChildRun run{programBesideThisOne("tactwrap-recognize"),
                 {"--table=" + brailleTable, "--language"}, "/", {}, limits};
    std::string language;
    StopSwitch unstopped;
    RunOutcome outcome = superviseChild(
        run, [&](std::string_view line) { language = std::string(line); }, unstopped);
    // A failure is returned but not remembered, so the next call runs the program again. An empty
    // answer counts as a failure even when the child ended well.
    if (outcome.status != 0 || language.empty()) {
        return {"", outcome.lastError.empty()
                        ? whyItFailed(outcome, limits, recognitionOutOfMemory, "the recognition")
                        : outcome.lastError};
    }
    std::lock_guard<std::mutex> lock(guard);
    known[brailleTable] = language;
    return {language, ""};
}
