// Pages that arrive as pictures, on their own: how the raster job keeps a page and which
// headers it refuses, which language pictures are read in, what the job's messages say, and the
// recognition program reading pictures of a known text that Ghostscript renders at 300 dpi.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <variant>
#include <vector>

#include "job/helper_programs.h"
#include "job/raster_pages.h"
#include "pdf/pdf_text.h"
#include "recognition/page_image.h"
#include "recognition/recognition_language.h"
#include "recognition/recognition_limits.h"
#include "recognition/recognition_messages.h"
#include "support/hostile_documents.h"
#include "support/printer_app_server.h"
#include "support/text_pictures.h"
#include "support/tool_process.h"
#include "temp_dir.h"

namespace {

// Builds a header whose fields agree with one another, so that a test can spoil a single field and
// know which check answered. The line length is rounded up to whole bytes: 10 pixels of 1 bit give
// (10 + 7) / 8 = 2 bytes. Bits a colour are set equal to bits a pixel, even for the 24-bit sRGB
// case.
RasterHeader header(unsigned width, unsigned height, unsigned bits, cups_cspace_t space,
                    unsigned dpi = 300) {
    // The braces zero the fields that are not set below, so no check depends on leftover memory.
    RasterHeader h{};
    h.cupsWidth = width;
    h.cupsHeight = height;
    h.cupsBitsPerPixel = h.cupsBitsPerColor = bits;
    h.cupsColorSpace = space;
    h.cupsColorOrder = CUPS_ORDER_CHUNKED;
    h.cupsBytesPerLine = (width * bits + 7) / 8;
    h.HWResolution[0] = h.HWResolution[1] = dpi;
    return h;
}

// Reads a kept page as page 1. A function that returns a value cannot use ASSERT, so a refusal is
// recorded with its reason and an empty image goes back; the caller's size and pixel checks then
// fail as well, but nothing is read from the wrong alternative.
PageImage readBack(const std::string& file) {
    std::variant<PageImage, std::string> image = readPageImage(file, 1);
    if (auto* why = std::get_if<std::string>(&image)) ADD_FAILURE() << *why;
    return std::holds_alternative<PageImage>(image) ? std::get<PageImage>(image) : PageImage{};
}

TEST(RecognitionParts, RasterLinesAreKeptAsGreyWhateverGreyTheyCameIn) {
    // Ten pixels with a byte for each, in the grey that is kept: 0 is black and 255 white.
    const std::vector<unsigned char> shades = {0, 64, 128, 255, 255, 0, 0, 255, 128, 64};
    // What both 1-bit lines must become. In DeviceK 0xa0 is 10100000, so pixels 0 and 2 are ink
    // (0) and the rest of that byte is white (255); the top two bits of 0xc0 are the last two
    // pixels. The other six bits are padding, clear in 0xc0 and set in 0x3f, and must not turn
    // into pixels.
    const std::vector<unsigned char> blackAndWhite = {0, 255, 0, 255, 255, 255, 255, 255, 0, 0};
    struct Case {
        const char* what;
        unsigned bits;
        cups_cspace_t space;
        std::vector<unsigned char> line;
        std::vector<unsigned char> grey;
    };
    // The 8-bit light spaces pass through unchanged, while ink is turned round as 255 minus the
    // value: 191 becomes 64 and 127 becomes 128.
    const Case cases[] = {
        {"sgray_8", 8, CUPS_CSPACE_SW, shades, shades},
        {"W 8", 8, CUPS_CSPACE_W, shades, shades},
        // Ink: 255 is black.
        {"black_8", 8, CUPS_CSPACE_K, {255, 191, 127, 0, 0, 255, 255, 0, 127, 191}, shades},
        // A set bit is ink in DeviceK, light in the others.
        {"black_1", 1, CUPS_CSPACE_K, {0xa0, 0xc0}, blackAndWhite},
        {"sgray_1", 1, CUPS_CSPACE_SW, {0x5f, 0x3f}, blackAndWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RasterPages pages(dir.path());
        // The order is startPage, the lines counted from 0, then endPage. The 150 dpi differs from
        // the helper's default of 300, so the resolution check below proves that the value came
        // from this header and survived the file.
        ASSERT_EQ(pages.startPage(header(10, 2, c.bits, c.space, 150)), std::nullopt);
        pages.writeLine(0, c.line.data());
        pages.writeLine(1, c.line.data());
        ASSERT_EQ(pages.endPage(), std::nullopt);
        ASSERT_EQ(pages.files().size(), 1u);
        PageImage page = readBack(pages.files()[0]);
        EXPECT_EQ(page.size.width, 10u);
        EXPECT_EQ(page.size.height, 2u);
        EXPECT_EQ(page.size.xDpi, 150u);
        // Pixels are held row after row with no gap, a byte for each whatever the depth they came
        // in: two lines of 10 pixels make 20 bytes, even where the raster line had only 2.
        std::vector<unsigned char> twice = c.grey;
        twice.insert(twice.end(), c.grey.begin(), c.grey.end());
        EXPECT_EQ(page.pixels, twice);
    }
}

// Clients write the header; a lie in it must not cost the server its disk or the recognition
// its memory.
TEST(RecognitionParts, ARasterHeaderIsCheckedBeforeAnyOfItsLines) {
    struct Case {
        const char* what;
        RasterHeader header;
        const char* problem;  // the message, or its start; nullptr: taken
    };
    // 2480 pixels of 8 bits need 2480 bytes a line, so 100 contradicts the width.
    RasterHeader lying = header(2480, 3508, 8, CUPS_CSPACE_SW);
    lying.cupsBytesPerLine = 100;
    RasterHeader banded = header(2480, 3508, 8, CUPS_CSPACE_SW);
    banded.cupsColorOrder = CUPS_ORDER_BANDED;
    // Still 8 bits a pixel, so the depth of the pixel alone would pass; the disagreement with bits
    // a colour is what gets it refused.
    RasterHeader oddColour = header(2480, 3508, 8, CUPS_CSPACE_SW);
    oddColour.cupsBitsPerColor = 4;
    // The limits on sides and on the total are separate: 10000 × 9000 keeps both sides under 20000
    // but makes 90 million pixels, over the 80 million. A4 at 600 dpi is about 35 million and is
    // taken.
    const Case cases[] = {
        {"A4 at 300 dpi", header(2480, 3508, 8, CUPS_CSPACE_SW), nullptr},
        {"black_8 at 600 dpi", header(4960, 7016, 8, CUPS_CSPACE_K, 600), nullptr},
        {"black_1 at 72 dpi", header(595, 842, 1, CUPS_CSPACE_K, 72), nullptr},
        {"sRGB", header(2480, 3508, 24, CUPS_CSPACE_SRGB),
         "Page 2 is in a raster format that is not read (24 bits a pixel, colour space 19); "
         "pages are read in 8-bit grey"},
        {"16-bit grey", header(2480, 3508, 16, CUPS_CSPACE_SW), "Page 2 is in a raster format"},
        {"bits a colour apart from bits a pixel", oddColour, "Page 2 is in a raster format"},
        {"banded", banded, "Page 2 is in a raster format"},
        {"bytes a line that do not fit the width", lying,
         "Page 2's raster header does not add up: 2480 pixels of 8 bits do not make 100 bytes a "
         "line"},
        {"30,000 pixels square", header(30000, 30000, 8, CUPS_CSPACE_SW),
         "Page 2 is too large to read: 30000 \u00d7 30000 pixels (at most 20000 a side and 80 "
         "million in all)"},
        {"each side within bounds, too many in all", header(10000, 9000, 8, CUPS_CSPACE_SW),
         "Page 2 is too large to read"},
        {"no lines", header(2480, 0, 8, CUPS_CSPACE_SW), "Page 2 has no pixels (2480 \u00d7 0 pixels)"},
        {"10 dpi", header(2480, 3508, 8, CUPS_CSPACE_SW, 10),
         "Page 2 has a resolution of 10 \u00d7 10 dpi; pictures are read at 50 to 1200 dpi"},
        {"5000 dpi", header(2480, 3508, 8, CUPS_CSPACE_SW, 5000), "Page 2 has a resolution of 5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page number is passed in rather than counted, and 2 shows that the messages carry
        // it.
        std::optional<std::string> problem = rasterPageProblem(2, c.header);
        // This must be fatal: it guarantees that c.problem is not null when a problem was
        // returned, which the comparison below relies on.
        ASSERT_EQ(problem.has_value(), c.problem != nullptr) << problem.value_or("");
        if (problem) {
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the message begins with the expected text. That lets a case give just the
            // start of a long message.
            EXPECT_EQ(problem->rfind(c.problem, 0), 0u) << *problem;
        }
    }
}

TEST(RecognitionParts, APageThatIsNotWholeFailsTheJob) {
    TempDir dir;
    const std::vector<unsigned char> line(10, 255);
    {
        // A fresh RasterPages in each block starts its numbering again, which is why the messages
        // below say page 1.
        RasterPages pages(dir.path());
        ASSERT_EQ(pages.startPage(header(10, 3, 8, CUPS_CSPACE_SW)), std::nullopt);
        pages.writeLine(0, line.data());
        // The missing lines come to light at endPage, since nothing before it knows that no more
        // will follow. The page then stays out of files(), so a caller going by that list does not
        // pick up a partial page.
        EXPECT_EQ(pages.endPage(), std::string("Page 1 ends after 1 of its 3 lines"));
        EXPECT_TRUE(pages.files().empty());
    }
    {
        RasterPages pages(dir.path());
        ASSERT_EQ(pages.startPage(header(10, 3, 8, CUPS_CSPACE_SW)), std::nullopt);
        pages.writeLine(0, line.data());
        pages.writeLine(2, line.data());
        EXPECT_EQ(pages.endPage(), std::string("Page 1 has its line 2 out of order"));
    }
    {
        // The directory is never created, so opening the first page's file fails and startPage
        // reports it before any line is written. Only the start of the message is compared,
        // because what follows the path is not fixed here.
        RasterPages pages(dir / "gone");
        std::optional<std::string> problem = pages.startPage(header(10, 3, 8, CUPS_CSPACE_SW));
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->rfind("Cannot write the page " + (dir / "gone/page-0001.pgm.gz"), 0), 0u)
            << *problem;
    }
    {
        RasterPages pages(dir.path());
        const std::vector<unsigned char> pixel(1, 0);
        // Fills the job exactly to its limit with pages of a single pixel, which keeps a thousand
        // files cheap. The page after the last permitted one is then refused at startPage, before
        // it has any lines.
        for (unsigned k = 0; k < maxJobPages; ++k) {
            ASSERT_EQ(pages.startPage(header(1, 1, 8, CUPS_CSPACE_SW)), std::nullopt);
            pages.writeLine(0, pixel.data());
            ASSERT_EQ(pages.endPage(), std::nullopt);
        }
        EXPECT_EQ(pages.startPage(header(1, 1, 8, CUPS_CSPACE_SW)),
                  std::string("A job of pictures has at most 1000 pages"));
    }
}

// The reader makes its own checks on the file instead of relying on the writer having made them.
TEST(RecognitionParts, AKeptPageIsReadOnlyWhenItIsWholeAndOfASizeThatIsRead) {
    TempDir dir;
    const std::vector<unsigned char> line(10, 0);
    // Declares three lines and gets one. The writer finishes without complaint, so it falls to the
    // reader to notice that the pixels run out.
    PageWriter cut(dir / "cut.pgm.gz", {10, 3, 300, 300});
    cut.writeLine(line.data());
    ASSERT_EQ(cut.finish(), std::nullopt);
    // A file that declares a page the size of a wall is refused before it is read.
    dir.write("wall.pgm", "P5\n# dpi 300 300\n30000 30000\n255\n" + std::string(100, '\0'));
    // The picture is complete, 10 × 3 pixels of 3 bytes being the 90 bytes given, so it is refused
    // for its kind and not for its length.
    dir.write("colour.ppm", "P6\n10 3\n255\n" + std::string(90, '\0'));
    struct Case {
        const char* file;
        std::string problem;
    };
    // The wall declares 900 million bytes and holds 100. Getting the message about size, not the
    // one about being cut short, shows which check comes first.
    const Case cases[] = {
        {"cut.pgm.gz", "Page 1 is cut short: " + (dir / "cut.pgm.gz")},
        {"wall.pgm", "Page 1 is too large to read: 30000 \u00d7 30000 pixels (at most 20000 a side "
                     "and 80 million in all)"},
        {"colour.ppm", (dir / "colour.ppm") + " is not an 8-bit grey PGM picture"},
        {"missing.pgm", "Cannot open " + (dir / "missing.pgm") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::variant<PageImage, std::string> image = readPageImage(dir / c.file, 1);
        ASSERT_TRUE(std::holds_alternative<std::string>(image));
        EXPECT_EQ(std::get<std::string>(image), c.problem);
    }
}

TEST(RecognitionParts, TheLanguageFollowsTheBrailleTableWhereItsDataIsInstalled) {
    struct Case {
        const char* table;
        std::vector<std::string> installed;
        const char* language;
    };
    // The language is found whether the table comes after a display table in a list, with a full
    // path, or with an underscore in place of a hyphen. If its data is not installed the answer
    // falls back to eng, as the second case shows.
    const Case cases[] = {
        {"de-g2.ctb", {"eng", "deu"}, "deu"},
        {"de-g2.ctb", {"eng"}, "eng"},
        {"unicode.dis,fr-bfu-comp6.utb", {"eng", "fra"}, "fra"},
        {"/usr/share/liblouis/tables/no-no-g0.utb", {"eng", "nor"}, "nor"},
        {"en_US.tbl", {"eng", "deu"}, "eng"},
        {"en-us-g2.ctb", {"eng"}, "eng"},
        // Tables that name no language Tesseract reads, and none at all.
        {"zhcn-g1.ctb", {"eng", "chi_sim"}, "eng"},
        {"unicode.dis", {"eng"}, "eng"},
        {"", {"eng", "deu"}, "eng"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The installed languages are asked for through a function, so the choice can be tested
        // without any Tesseract data on the machine.
        EXPECT_EQ(recognitionLanguage(c.table,
                                      [&](const std::string& language) {
                                          return std::find(c.installed.begin(), c.installed.end(),
                                                           language) != c.installed.end();
                                      }),
                  c.language);
    }
}

TEST(RecognitionParts, TheJobsMessageNamesThePagesReadWithLowConfidence) {
    // The middle field marks a blank page, so these are all pages on which something was read.
    auto read = [](unsigned page, int confidence) { return PageReport{page, false, confidence}; };
    struct Case {
        const char* what;
        std::vector<PageReport> pages;
        const char* message;
    };
    // A confidence of 80 passes and 70 is reported, so the threshold lies between them. A blank
    // page has confidence 0 and must be skipped, or it would always be named. At most five pages
    // are named and the rest counted: seven low pages give five names and "2 more".
    const Case cases[] = {
        {"all read well", {read(1, 95), read(2, 80)}, ""},
        {"one", {read(1, 95), read(2, 91), read(3, 62)}, "Page 3 was read with low confidence (62 %)"},
        {"a blank page is no page read", {PageReport{1, true, 0}, read(2, 90)}, ""},
        {"two", {read(3, 62), read(4, 90), read(5, 70)},
         "Pages 3 (62 %) and 5 (70 %) were read with low confidence"},
        {"more than are named",
         {read(1, 10), read(2, 20), read(3, 30), read(4, 40), read(5, 50), read(6, 60), read(7, 70)},
         "Pages 1 (10 %), 2 (20 %), 3 (30 %), 4 (40 %), 5 (50 %) and 2 more were read with low "
         "confidence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lowConfidenceMessage(c.pages), c.message);
    }
    EXPECT_EQ(noTextOnPage(2), "No text was found on page 2");
    // A job of one page gets the wording for a single page, not "any of the 1 pages".
    EXPECT_EQ(noTextOnAnyPage(1), "No text was found on page 1");
    EXPECT_EQ(noTextOnAnyPage(500), "No text was found on any of the 500 pages");
}

TEST(RecognitionParts, OnlyThePagesReportsAreTakenFromTheProgramsOutput) {
    // A line is written and read back for both kinds of report, a page read and a blank one.
    for (const PageReport& report : {PageReport{1, false, 95}, PageReport{12, true, 0}}) {
        std::optional<PageReport> back = readReportLine(reportLine(report));
        ASSERT_TRUE(back.has_value()) << reportLine(report);
        EXPECT_EQ(back->page, report.page);
        EXPECT_EQ(back->blank, report.blank);
        EXPECT_EQ(back->confidence, report.confidence);
    }
    // A line must match in full: a missing confidence, one above 100, words after it or a page
    // that is not a number are all refused. This lets a library's warnings stand among the reports
    // without being taken for one.
    for (const char* other : {"", "page 2 read", "page 2 read 101", "page 2 read 90 more",
                              "page x blank", "Warning: Invalid resolution 0 dpi"}) {
        EXPECT_FALSE(readReportLine(other).has_value()) << other;
    }
}

// A recognition command as its fields, for comparing one read back with the one written.
std::string shown(const RecognizeCommand& command) {
    std::string text = "table " + command.brailleTable;
    if (const auto* pages = std::get_if<RecognizePages>(&command.task)) {
        text += "; pages to " + pages->textFile + ":";
        for (const std::string& file : pages->pageFiles) text += " " + file;
    } else if (const auto* pdf = std::get_if<RecognizePdfPages>(&command.task)) {
        text += "; pdf " + pdf->pdfFile + " with " + pdf->pdfTextFile + " and " +
                pdf->picturesFile + " to " + pdf->textFile;
    } else {
        // Whatever is neither of the two tasks above is shown as the language question. A new kind
        // of task needs a branch of its own here, or the comparisons could not tell it from this
        // one.
        text += "; language";
    }
    return text;
}

// Each program reads back what its caller writes, reads a command line typed by hand the same
// way, and refuses any other (it then prints its usage).
TEST(RecognitionParts, TheHelperProgramsReadTheCommandLinesTheirCallerWrites) {
    // The blank inside "/job/page 2" checks that arguments stay separate and are not split at
    // spaces. The last command has an empty table, which must come back empty.
    const RecognizeCommand written[] = {
        {"de-g2.ctb", RecognizePages{"/job/text", {"/job/page-1", "/job/page 2"}}},
        {"unicode.dis,fr-bfu-comp6.utb",
         RecognizePdfPages{"/job/text", "/job/in.pdf", "/job/pdf-text", "/job/pdf-pictures"}},
        {"", AskRecognitionLanguage{}},
    };
    for (const RecognizeCommand& command : written) {
        SCOPED_TRACE(shown(command));
        const std::optional<RecognizeCommand> back = readRecognizeCommand(commandLine(command));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(shown(*back), shown(command));
    }
    struct Typed {
        std::vector<std::string> arguments;
        const char* read;  // empty for none
    };
    // The same page may be given twice and is kept twice. An output file without pages is refused,
    // as is a table on its own, and --pdf takes exactly three paths after it: two or four are
    // refused.
    const Typed typed[] = {
        {{"text", "page.pgm", "page.pgm"}, "table ; pages to text: page.pgm page.pgm"},
        {{"--table=de-g2.ctb", "text", "--pdf", "a.pdf", "a-text", "a-pictures"},
         "table de-g2.ctb; pdf a.pdf with a-text and a-pictures to text"},
        {{"--language"}, "table ; language"},
        {{}, ""},
        {{"text"}, ""},
        {{"--table=de-g2.ctb"}, ""},
        {{"text", "--pdf", "a.pdf", "a-text"}, ""},
        {{"text", "--pdf", "a.pdf", "a-text", "a-pictures", "more"}, ""},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.read);
        const std::optional<RecognizeCommand> read = readRecognizeCommand(t.arguments);
        // An empty string can stand for a refusal because shown() begins with "table " for any
        // command, so the two cannot be confused.
        EXPECT_EQ(read ? shown(*read) : "", t.read);
    }

    const std::optional<PdfTextCommand> pdf =
        readPdfTextCommand(commandLine(PdfTextCommand{"/job/in.pdf", "/job/text", "/job/pictures"}));
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(pdf->pdfFile + " " + pdf->textFile + " " + pdf->picturesFile,
              "/job/in.pdf /job/text /job/pictures");
    // Exactly three arguments are accepted; none, two and four are tried.
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {}, {"in.pdf", "text"}, {"in.pdf", "text", "pictures", "more"}}) {
        EXPECT_FALSE(readPdfTextCommand(wrong).has_value()) << wrong.size() << " arguments";
    }
}

TEST(RecognitionParts, ARunEndedByALimitNamesTheLimit) {
    // In seconds and bytes: 300 s of processor time, 1 GiB of memory and 600 s by the clock. The
    // two times differ so that the messages, 5 minutes and 10 minutes, show which limit was named.
    const ChildLimits limits{300, 1024ul * 1024 * 1024, std::chrono::seconds(600)};
    auto ended = [](int status, int signal, bool overWallTime) {
        RunOutcome outcome;
        outcome.status = status;
        outcome.signal = signal;
        outcome.overWallTime = overWallTime;
        outcome.lastError = "what it said last";
        return outcome;
    };
    struct Case {
        RunOutcome outcome;
        const char* why;
    };
    // The first and third cases both end by SIGKILL, and only the overWallTime flag tells the
    // clock from the processor limit. Running out of memory shows either as the helper's own exit
    // status or as SIGABRT. The last error is passed on only when no limit explains the end,
    // though every outcome here carries one.
    const Case cases[] = {
        {ended(-1, SIGKILL, true), "it took longer than 10 minutes"},
        {ended(-1, SIGXCPU, false), "it took longer than 5 minutes of processor time"},
        {ended(-1, SIGKILL, false), "it took longer than 5 minutes of processor time"},
        {ended(helperOutOfMemory, 0, false), "it needed more than 1 GiB of memory"},
        {ended(-1, SIGABRT, false), "it needed more than 1 GiB of memory"},
        {ended(1, 0, false), "what it said last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(whyItFailed(c.outcome, limits, "the program"), c.why);
    }
    // A signal that points to no limit, with nothing said before it: the message falls back to the
    // name the caller gave and the signal number, 11 for SIGSEGV.
    RunOutcome silent = ended(-1, SIGSEGV, false);
    silent.lastError.clear();
    EXPECT_EQ(whyItFailed(silent, limits, "the program"), "the program ended with signal 11");
}

// The recognition program on pictures of a known text.
class RecognitionProgram : public ::testing::Test {
protected:
    const std::vector<std::string> letter = {"Dear reader,", "The cat and the dog sat on 12 mats.",
                                             "A blind student reads this page in Braille.",
                                             "That is all."};
    const std::vector<std::string> note = {"A second page, with a note on it.",
                                           "Pictures are read before they are embossed."};

    // Renders the pages into dir / file, failing the test when Ghostscript cannot.
    void render(const std::vector<std::vector<std::string>>& pages, const std::string& file,
                const std::vector<std::string>& device) {
        // An empty string means success. A fatal assertion in a helper leaves only the helper, so
        // the calling test still goes on to its next line after a failed rendering.
        const std::string problem = renderPictures(dir, textPages(pages), file, device);
        ASSERT_EQ(problem, "");
    }

    // Puts the output file before the given arguments, as the command line requires. All runs in a
    // test share that one file, so its text must be read before the next run.
    ProcessResult recognise(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{dir / "text"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return run(recognizeProgram, all, dir.path());
    }

    static std::string joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    // The words of a text, one blank between each: Tesseract puts its own line ends.
    static std::string words(const std::string& text) {
        std::string result;
        for (char c : text) {
            // The form feed counts as a blank too, so a page break does not upset the comparison.
            const bool blank = c == ' ' || c == '\n' || c == '\f';
            // Drops blanks at the start and all but the first of a run: "a", line end, form feed,
            // "b" becomes "a b". At most one blank can therefore be left at the end, and a single
            // pop_back removes it.
            if (blank && (result.empty() || result.back() == ' ')) continue;
            result += blank ? ' ' : c;
        }
        if (!result.empty() && result.back() == ' ') result.pop_back();
        return result;
    }

    // The fixture is built anew for each test, so pictures and texts do not carry over from one
    // test to another.
    TempDir dir;
};

TEST_F(RecognitionProgram, ReadsAKnownTextInEachPictureFormatItDecodes) {
    const std::vector<std::string> pgm = {"-sDEVICE=pgmraw"};
    for (const auto& [file, device] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"page.pgm", pgm}, {"page.jpg", pictureFormats[0].device}, {"page.png", pictureFormats[1].device}}) {
        SCOPED_TRACE(file);
        render({letter}, file, device);
        ProcessResult o = recognise({dir / file});
        ASSERT_EQ(o.exitStatus, 0) << o.err;
        // A single page was given, so its report is looked for on the first line of the output.
        std::optional<PageReport> report = readReportLine(o.out.substr(0, o.out.find('\n')));
        ASSERT_TRUE(report.has_value()) << o.out;
        EXPECT_EQ(report->page, 1u);
        EXPECT_GE(report->confidence, lowConfidencePercent);
        // Recognition may get a letter wrong, so the words need only be 95 % alike. They are
        // compared without line ends, which need not fall where the letter has them.
        EXPECT_GE(closeness(words(dir.read("text")), words(joined(letter))), 0.95) << dir.read("text");
    }
}

TEST_F(RecognitionProgram, ABlankPageIsLeftOutAndAPageWithNoTextEndsTheJob) {
    // Ghostscript puts the page number in place of %d, giving page-1.pgm to page-3.pgm. The empty
    // list of lines makes page 2 white.
    render({letter, {}, note}, "page-%d.pgm", {"-sDEVICE=pgmraw"});
    ProcessResult o = recognise({dir / "page-1.pgm", dir / "page-2.pgm", dir / "page-3.pgm"});
    ASSERT_EQ(o.exitStatus, 0) << o.err;
    // Takes the second line of the output, 13 characters with its line end, so the reports must
    // come in the order of the pages.
    EXPECT_EQ(o.out.substr(o.out.find('\n') + 1, 13), "page 2 blank\n") << o.out;
    EXPECT_GE(closeness(words(dir.read("text")), words(joined(letter) + joined(note))), 0.95)
        << dir.read("text");

    // A page with something on it, but no letters: a drawing, or a scanner's specks.
    const std::string boxes =
        "%!PS\n<< /PageSize [595 842] >> setpagedevice\n"
        "0.3 setgray 100 500 80 80 rectfill 300 200 4 4 rectfill 0 setgray showpage\n";
    ASSERT_EQ(renderPictures(dir, boxes, "boxes.pgm", {"-sDEVICE=pgmraw"}), "");
    struct Case {
        std::vector<std::string> pages;
        const char* message;
    };
    // One page with marks but no text fails the whole job, even between two good pages. Blank
    // pages are tolerated beside text, but a job of nothing else fails, and a file given twice
    // counts as two pages.
    const Case cases[] = {
        {{"page-1.pgm", "boxes.pgm", "page-3.pgm"}, "No text was found on page 2"},
        {{"page-2.pgm"}, "No text was found on page 1"},
        {{"page-2.pgm", "page-2.pgm"}, "No text was found on any of the 2 pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> paths;
        for (const std::string& page : c.pages) paths.push_back(dir / page);
        ProcessResult failed = recognise(paths);
        EXPECT_EQ(failed.exitStatus, helperPageProblem);
        // Compares the last line of the error output, so earlier warnings do no harm. The search
        // starts two from the end to step over the final line end; with a single line it finds
        // nothing, and npos + 1 wraps to 0, which takes the whole text.
        EXPECT_EQ(failed.err.substr(failed.err.rfind('\n', failed.err.size() - 2) + 1),
                  std::string(c.message) + "\n")
            << failed.err;
    }
}

TEST_F(RecognitionProgram, APictureItCannotReadIsNamedBeforeItIsDecoded) {
    render({letter}, "page.jpg", pictureFormats[0].device);
    const std::string jpeg = dir.read("page.jpg");
    // The first half keeps the JPEG's beginning, so the file is still known as a JPEG and fails
    // for its missing data, not for its format.
    dir.write("half.jpg", jpeg.substr(0, jpeg.size() / 2));
    dir.write("huge.png", whitePng(30000, 30000));
    // 20000 × 4000 is exactly 80 million pixels and so within both size limits, but at 4 samples
    // of 2 bytes it would decode to 640 MB. Only the limit on decoded memory can refuse it.
    dir.write("deep.png", whitePng(20000, 4000, 6, 16));  // RGBA of 16 bits a sample
    // 65535 is the largest side that a JPEG header can state, as it has 16 bits for each.
    dir.write("vast.jpg", jpegDeclaring(65535, 65535));
    dir.write("letter.txt", joined(letter));
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"half.jpg", "Page 1 cannot be read: its picture is damaged or cut short"},
        {"huge.png", "Page 1 is too large to read: 30000 \u00d7 30000 pixels (at most 20000 a side "
                     "and 80 million in all)"},
        {"deep.png", "Page 1 is too large to read: its picture takes 640 MB when decoded (at most "
                     "320 MB)"},
        // Past the largest frame libjpeg decodes, which it refuses before it gives the size.
        {"vast.jpg", "Page 1 is too large to read: 65535 \u00d7 65535 pixels (at most 20000 a side "
                     "and 80 million in all)"},
        {"letter.txt", "Page 1 is not a picture that is read (JPEG or PNG)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ProcessResult o = recognise({dir / c.file});
        EXPECT_EQ(o.exitStatus, helperPageProblem);
        EXPECT_EQ(o.err.substr(o.err.rfind('\n', o.err.size() - 2) + 1), std::string(c.message) + "\n")
            << o.err;
    }
}

// A PDF keeps the text it has; its pages without text are rendered and read, in their places.
TEST_F(RecognitionProgram, APdfKeepsItsOwnTextAndItsPicturesAreReadInTheirPlaces) {
    // Begins with a word found in neither of the other texts, so that its place in the output can
    // be looked up.
    const std::vector<std::string> closing = {"Yours, the third page."};
    render({letter}, "first.pdf", {"-sDEVICE=pdfwrite"});
    // pdfimage8 turns the page into a grey picture, leaving no text to extract, whereas pdfwrite
    // keeps the letters as text. Joined in this order, page 2 is the one that has to be
    // recognised.
    render({note}, "second.pdf", {"-sDEVICE=pdfimage8"});
    render({closing}, "third.pdf", {"-sDEVICE=pdfwrite"});
    ProcessResult joinedPdf = run(ghostscriptProgram,
                                  {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-o",
                                   dir / "mixed.pdf", dir / "first.pdf", dir / "second.pdf",
                                   dir / "third.pdf"},
                                  dir.path());
    ASSERT_EQ(joinedPdf.exitStatus, 0) << joinedPdf.err;
    // This has to come before the recognition run, which takes both files written here: the text
    // the PDF already has, and the list of pages without any.
    ASSERT_EQ(writePdfText(dir / "mixed.pdf", dir / "pdf-text", dir / "pictures"), std::nullopt);
    const std::string ownText = dir.read("pdf-text");
    EXPECT_EQ(words(ownText), words(joined(letter) + joined(closing)));
    // An entry is the page number and the offset in the extracted text at which that page's words
    // belong. Page 2 goes where page 3 begins, which is where "Yours" is found.
    EXPECT_EQ(dir.read("pictures"), "2 " + std::to_string(ownText.find("Yours")) + "\n");

    ProcessResult o = recognise({"--pdf", dir / "mixed.pdf", dir / "pdf-text", dir / "pictures"});
    ASSERT_EQ(o.exitStatus, 0) << o.err;
    EXPECT_EQ(o.out.substr(0, 12), "page 2 read ") << o.out;
    const std::string text = dir.read("text");
    // The text before the insertion must be the same byte for byte, not merely alike: the PDF's
    // own words are copied, not recognised again.
    EXPECT_EQ(text.substr(0, ownText.find("Yours")), ownText.substr(0, ownText.find("Yours")));
    EXPECT_EQ(text.substr(text.size() - closing[0].size() - 1), closing[0] + "\n") << text;
    EXPECT_GE(closeness(words(text), words(joined(letter) + joined(note) + joined(closing))), 0.95)
        << text;

    // Not a word anywhere: every page white.
    render({{}, {}, {}}, "white.pdf", {"-sDEVICE=pdfimage8"});
    ASSERT_EQ(writePdfText(dir / "white.pdf", dir / "pdf-text", dir / "pictures"), std::nullopt);
    ProcessResult white = recognise({"--pdf", dir / "white.pdf", dir / "pdf-text", dir / "pictures"});
    EXPECT_EQ(white.exitStatus, helperPageProblem);
    // Here the whole error output is compared, so the program may say nothing else about three
    // white pages.
    EXPECT_EQ(white.err, "No text was found on any of the 3 pages\n");
}

}  // namespace
