/*
 * Builds and reads back the command lines of two helper programs, sets up their runs and words
 * their failures. Writer and reader share the option constants, so commandLine and the matching
 * read function must change together, argument order included. The limits put into a run are also
 * what whyItFailed needs afterwards, since its message quotes them.
 */
#include "job/helper_programs.h"

#include <signal.h>

#include <algorithm>
#include <istream>

namespace {

constexpr const char* pdfTextProgram = "tactwrap-pdf-text";
constexpr const char* recognizeProgram = "tactwrap-recognize";
constexpr const char* tableOption = "--table=";
constexpr const char* pdfOption = "--pdf";
constexpr const char* languageOption = "--language";

// Whole minutes, the remainder dropped: 300 s gives "5 minutes", 119 s gives "1 minute".
std::string minutes(std::chrono::seconds time) {
    const long count = static_cast<long>(time.count() / 60);
    return std::to_string(count) + (count == 1 ? " minute" : " minutes");
}

// Wall time is tested first: a run over it that also ended by SIGKILL would otherwise be put down
// to processor time.
std::optional<std::string> pastLimit(const RunOutcome& outcome, const ChildLimits& limits) {
    if (outcome.overWallTime) return "it took longer than " + minutes(limits.wallTime);
    if (outcome.signal == SIGXCPU || outcome.signal == SIGKILL) {
        return "it took longer than " + minutes(std::chrono::seconds(limits.cpuSeconds)) +
               " of processor time";
    }
    // poppler and Tesseract abort where an allocation of their own fails.
    if (outcome.status == helperOutOfMemory || outcome.signal == SIGABRT) {
        // Shifting by 30 bits turns bytes into whole GiB: 1073741824 gives 1.
        return "it needed more than " + std::to_string(limits.memoryBytes >> 30) +
               " GiB of memory";
    }
    return std::nullopt;
}

}  // namespace

// Up to 5 pages get the floor of 300 s of processor time and 600 s in all; 8 pages get 480 s and
// 960 s.
ChildLimits recognitionLimits(unsigned pages) {
    const unsigned long cpuSeconds = std::max(5ul * 60, 60ul * pages);
    return {cpuSeconds, helperMemoryBytes, std::chrono::seconds(2 * cpuSeconds)};
}

std::vector<std::string> commandLine(const PdfTextCommand& command) {
    return {command.pdfFile, command.textFile, command.picturesFile};
}

// The table option is written even when the table is empty; it then reads back as an empty table.
std::vector<std::string> commandLine(const RecognizeCommand& command) {
    std::vector<std::string> arguments{tableOption + command.brailleTable};
    if (const auto* pages = std::get_if<RecognizePages>(&command.task)) {
        arguments.push_back(pages->textFile);
        arguments.insert(arguments.end(), pages->pageFiles.begin(), pages->pageFiles.end());
    } else if (const auto* pdf = std::get_if<RecognizePdfPages>(&command.task)) {
        arguments.insert(arguments.end(), {pdf->textFile, pdfOption, pdf->pdfFile,
                                           pdf->pdfTextFile, pdf->picturesFile});
    } else {
        arguments.push_back(languageOption);
    }
    return arguments;
}

std::optional<PdfTextCommand> readPdfTextCommand(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3) return std::nullopt;
    return PdfTextCommand{arguments[0], arguments[1], arguments[2]};
}

// The table option counts only as the first argument and is taken off, so the positions below are
// the same with or without it.
std::optional<RecognizeCommand> readRecognizeCommand(const std::vector<std::string>& arguments) {
    RecognizeCommand command;
    std::vector<std::string> rest = arguments;
    const std::string table = tableOption;
    if (!rest.empty() && rest[0].rfind(table, 0) == 0) {
        command.brailleTable = rest[0].substr(table.size());
        rest.erase(rest.begin());
    }
    if (rest.size() == 1 && rest[0] == languageOption) {
        command.task = AskRecognitionLanguage{};
        return command;
    }
    if (rest.size() < 2) return std::nullopt;
    // The second argument tells the two forms apart: TEXT --pdf PDF PDFTEXT PICTURES makes exactly
    // five, while anything else there is the first page.
    if (rest[1] == pdfOption) {
        if (rest.size() != 5) return std::nullopt;
        command.task = RecognizePdfPages{rest[0], rest[2], rest[3], rest[4]};
        return command;
    }
    command.task = RecognizePages{rest[0], std::vector<std::string>(rest.begin() + 1, rest.end())};
    return command;
}

std::string pdfTextUsage() { return std::string("usage: ") + pdfTextProgram + " PDF TEXT PICTURES\n"; }

std::string recognizeUsage() {
    const std::string program = recognizeProgram, table = std::string(" [") + tableOption + "TABLE] ";
    return "usage: " + program + table + "TEXT PAGE...\n" +
           "       " + program + table + "TEXT " + pdfOption + " PDF PDFTEXT PICTURES\n" +
           "       " + program + table + languageOption + "\n";
}

ChildRun pdfTextRun(const PdfTextCommand& command, const std::string& workDir) {
    return {programBesideThisOne(pdfTextProgram), commandLine(command), workDir, {}, pdfTextLimits};
}

// The page count comes separately because a PDF command names only files, not how many pages they
// list.
ChildRun recognizeRun(const RecognizeCommand& command, unsigned pages, const std::string& workDir) {
    return {programBesideThisOne(recognizeProgram), commandLine(command), workDir, {},
            recognitionLimits(pages)};
}

std::string pdfPictureLine(const PdfPicture& picture) {
    return std::to_string(picture.page) + ' ' + std::to_string(picture.offset) + '\n';
}

// A pair is kept only once both numbers are read, so a cut-off last entry is dropped and an empty
// list gives no pages.
std::vector<PdfPicture> readPdfPictures(std::istream& list) {
    std::vector<PdfPicture> pictures;
    PdfPicture picture;
    while (list >> picture.page >> picture.offset) pictures.push_back(picture);
    return pictures;
}

// A limit goes before lastError, which may hold an earlier line unrelated to the end of the run.
std::string whyItFailed(const RunOutcome& outcome, const ChildLimits& limits,
                        const std::string& name) {
    if (std::optional<std::string> limit = pastLimit(outcome, limits)) return *limit;
    if (!outcome.lastError.empty()) return outcome.lastError;
    if (outcome.signal != 0) return name + " ended with signal " + std::to_string(outcome.signal);
    return name + " ended with status " + std::to_string(outcome.status);
}
