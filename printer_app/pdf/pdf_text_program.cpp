/*
 * Runs the text extraction as a supervised child process and turns its outcome into a reason or
 * nothing.
 */
#include "pdf/pdf_text_program.h"

#include "job/helper_programs.h"

std::optional<std::string> takePdfText(const std::string& pdfFile, const std::string& textFile,
                                       const std::string& picturesFile,
                                       const std::string& workDir, StopSwitch& stopSwitch) {
    const ChildRun run = pdfTextRun({pdfFile, textFile, picturesFile}, workDir);
    const RunOutcome outcome = superviseChild(run, [](std::string_view) {}, stopSwitch);
    // A child ended by the stop's SIGTERM has status -1, which would otherwise read as a failure.
    if (outcome.stopped || outcome.status == 0) return std::nullopt;
    return whyItFailed(outcome, run.limits, "the text taker");
}
