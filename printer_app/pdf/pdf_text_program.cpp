#include "pdf/pdf_text_program.h"

#include <signal.h>

#include <system_error>

namespace {

std::string minutes(std::chrono::seconds time) {
    const long count = static_cast<long>(time.count() / 60);
    return std::to_string(count) + (count == 1 ? " minute" : " minutes");
}

}  // namespace

std::optional<std::string> takePdfText(const std::string& pdfFile, const std::string& textFile,
                                       const std::string& workDir, StopSwitch& stopSwitch) {
    const ChildLimits& limits = pdfTextLimits;
    ChildRun run{programBesideThisOne("tactwrap-pdf-text"), {pdfFile, textFile}, workDir, {}, limits};
    RunOutcome outcome = superviseChild(run, [](std::string_view) {}, stopSwitch);
    if (outcome.stopped || outcome.status == 0) return std::nullopt;
    if (outcome.overWallTime) return "it took longer than " + minutes(limits.wallTime);
    if (outcome.signal == SIGXCPU || outcome.signal == SIGKILL) {
        return "it took longer than " +
               minutes(std::chrono::seconds(limits.cpuSeconds)) + " of processor time";
    }
    // poppler aborts where an allocation of its own fails.
    if (outcome.status == pdfTextOutOfMemory || outcome.signal == SIGABRT) {
        return "it needed more than " + std::to_string(limits.memoryBytes >> 30) +
               " GiB of memory";
    }
    if (!outcome.lastError.empty()) return outcome.lastError;
    if (outcome.signal != 0) {
        return "the text taker ended with signal " + std::to_string(outcome.signal);
    }
    return "the text taker ended with status " + std::to_string(outcome.status);
}
