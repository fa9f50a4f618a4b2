/*
 * Runs the text extraction in a supervised child process and turns its outcome into a reason or
 * nothing.
 */
#include "pdf/pdf_text_program.h"

#include "job/program_limits.h"

std::optional<std::string> takePdfText(const std::string& pdfFile, const std::string& textFile,
                                       const std::string& picturesFile,
                                       const std::string& workDir, StopSwitch& stopSwitch) {
    ChildRun run{programBesideThisOne("tactwrap-pdf-text"), {pdfFile, textFile, picturesFile},
                 workDir, {}, pdfTextLimits};
    // The text goes to textFile, so lines on the child's standard output are dropped.
    RunOutcome outcome = superviseChild(run, [](std::string_view) {}, stopSwitch);
    if (outcome.stopped || outcome.status == 0) return std::nullopt;
    return whyItFailed(outcome, pdfTextLimits, pdfTextOutOfMemory, "the text taker");
}
