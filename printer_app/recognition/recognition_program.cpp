/*
 * Runs the recognition program as a supervised child process and turns its output lines and exit
 * status into a result. Both page functions go through recognise(), which collects a report for
 * each page; RecognitionLanguages asks the same program for a language and remembers the answer by
 * table.
 */
#include "recognition/recognition_program.h"

#include <map>
#include <mutex>

#include "job/helper_programs.h"

namespace {

Recognition recognise(const RecognizeCommand& command, unsigned pages,
                      const std::string& workDir, StopSwitch& stopSwitch) {
    const ChildRun run = recognizeRun(command, pages, workDir);
    Recognition result;
    const RunOutcome outcome = superviseChild(
        run,
        [&](std::string_view line) {
            if (std::optional<PageReport> report = readReportLine(line)) {
                result.pages.push_back(*report);
            }
        },
        stopSwitch);
    // A stopped run is no failure: it returns the reports that came before the stop, with failure
    // left empty.
    if (outcome.stopped || outcome.status == 0) return result;
    // With this status the child's last error line is already a message for the user, naming the
    // page, so it is passed on without a prefix.
    if (outcome.status == helperPageProblem && !outcome.lastError.empty()) {
        result.failure = outcome.lastError;
    } else {
        result.failure = "Cannot read the pictures: " +
                         whyItFailed(outcome, run.limits, "the recognition");
    }
    return result;
}

}  // namespace

Recognition recognisePages(const std::vector<std::string>& pageFiles, const std::string& textFile,
                           const std::string& workDir, const std::string& brailleTable,
                           StopSwitch& stopSwitch) {
    return recognise({brailleTable, RecognizePages{textFile, pageFiles}},
                     static_cast<unsigned>(pageFiles.size()), workDir, stopSwitch);
}

Recognition recognisePdfPages(const std::string& pdfFile, const std::string& pdfTextFile,
                              const std::string& picturesFile, unsigned pictureCount,
                              const std::string& textFile, const std::string& workDir,
                              const std::string& brailleTable, StopSwitch& stopSwitch) {
    return recognise({brailleTable, RecognizePdfPages{textFile, pdfFile, pdfTextFile, picturesFile}},
                     pictureCount, workDir, stopSwitch);
}

LanguageAnswer RecognitionLanguages::of(const std::string& brailleTable) {
    {
        RankedLock lock(guard);
        auto found = known.find(brailleTable);
        if (found != known.end()) return {found->second, ""};
    }
    // The lock is not held while the child runs, so that a slow answer does not hold up callers
    // whose table is known. Two callers may then ask about the same table at once; the later
    // answer simply replaces the earlier.
    const ChildRun run = recognizeRun({brailleTable, AskRecognitionLanguage{}}, 1, "/");
    std::string language;
    StopSwitch unstopped;
    const RunOutcome outcome = superviseChild(
        run, [&](std::string_view line) { language = std::string(line); }, unstopped);
    // A failed or empty answer is not remembered, so the next call for this table asks again.
    if (outcome.status != 0 || language.empty()) {
        return {"", outcome.lastError.empty() ? whyItFailed(outcome, run.limits, "the recognition")
                                              : outcome.lastError};
    }
    RankedLock lock(guard);
    known[brailleTable] = language;
    return {language, ""};
}
