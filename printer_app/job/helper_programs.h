// The printer application's two programs of its own, which a job runs beside it:
// tactwrap-pdf-text (a PDF's text, pdf_text.h) and tactwrap-recognize (the text of pictures).
// What they and their caller agree on lives here alone: their command lines, which the caller
// writes and each program reads with the same code; the list of a PDF's pages without text,
// which one writes and the other reads; the limits they run within; their exit statuses; and
// the words for a run that failed.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "processes/child_process.h"

// Exit statuses besides 0. On failure a program says why in the last line of its standard error,
// except when it ran out of memory: saying so could fail as well.
inline constexpr int helperFailed = 1;
inline constexpr int helperUsage = 2;
inline constexpr int helperOutOfMemory = 3;
// tactwrap-recognize: a page of the job cannot be read (no text on it, too large, cut short);
// the last line on standard error is then the job's whole message.
inline constexpr int helperPageProblem = 4;

// AddressSanitizer reserves terabytes of address space for its own bookkeeping, so a sanitized
// build, made for the tests alone, cannot limit the address space.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSpaceLimited = false;
#else
inline constexpr bool addressSpaceLimited = true;
#endif

// Either program's address space: 1 GiB.
inline constexpr unsigned long helperMemoryBytes = addressSpaceLimited ? 1024ul * 1024 * 1024 : 0;

// Ample for a PDF of thousands of pages (5,000 pages of text take about 50 s and 90 MB).
inline constexpr ChildLimits pdfTextLimits{5 * 60, helperMemoryBytes, std::chrono::minutes(10)};

// A minute of processor time a page (some 20 times what a dense page of text takes), but never
// less than 5 minutes; twice that in all.
ChildLimits recognitionLimits(unsigned pages);

// tactwrap-pdf-text PDF TEXT PICTURES
struct PdfTextCommand {
    std::string pdfFile, textFile, picturesFile;
};

// tactwrap-recognize [--table=TABLE] TEXT PAGE...
//   PAGE: the job's pages in order, as the raster job keeps them (page_image.h), or a JPEG or
//   PNG document.
struct RecognizePages {
    std::string textFile;
    std::vector<std::string> pageFiles;
};
// tactwrap-recognize [--table=TABLE] TEXT --pdf PDF PDFTEXT PICTURES
//   PDFTEXT and PICTURES: what tactwrap-pdf-text wrote of PDF; the text of each page PICTURES
//   lists is read and put in its place in PDFTEXT.
struct RecognizePdfPages {
    std::string textFile, pdfFile, pdfTextFile, picturesFile;
};
// tactwrap-recognize [--table=TABLE] --language
//   Says on standard output which language's data it would read in, as Tesseract names it.
struct AskRecognitionLanguage {};

// TABLE, the embosser's Braille table, chooses the language pictures are read in.
struct RecognizeCommand {
    std::string brailleTable;
    std::variant<RecognizePages, RecognizePdfPages, AskRecognitionLanguage> task;
};

// The arguments, without the program, as the caller gives them and the program reads them back.
std::vector<std::string> commandLine(const PdfTextCommand& command);
std::vector<std::string> commandLine(const RecognizeCommand& command);
// Nothing for arguments that are no command of the program: it then prints its usage.
std::optional<PdfTextCommand> readPdfTextCommand(const std::vector<std::string>& arguments);
std::optional<RecognizeCommand> readRecognizeCommand(const std::vector<std::string>& arguments);
std::string pdfTextUsage();
std::string recognizeUsage();

// The runs of either program for a job, in workDir, within its limits; pages is how many pages
// the recognition reads, from which its limits are reckoned.
ChildRun pdfTextRun(const PdfTextCommand& command, const std::string& workDir);
ChildRun recognizeRun(const RecognizeCommand& command, unsigned pages, const std::string& workDir);

// A page of a PDF that has no text, as tactwrap-pdf-text lists it in PICTURES for
// tactwrap-recognize: a line "PAGE OFFSET", PAGE from 1 and OFFSET the byte of TEXT where its
// text belongs.
struct PdfPicture {
    unsigned page = 0;
    unsigned long long offset = 0;
};
std::string pdfPictureLine(const PdfPicture& picture);
// The pages listed, in order, up to the first line that is none.
std::vector<PdfPicture> readPdfPictures(std::istream& list);

// Why a run that did not succeed failed, for a program called `name` in the message: "it took
// longer than 10 minutes", "it took longer than 5 minutes of processor time", "it needed more
// than 1 GiB of memory" for a limit, else the last line it wrote on standard error, else how it
// ended.
std::string whyItFailed(const RunOutcome& outcome, const ChildLimits& limits,
                        const std::string& name);
