// The stand-in translator on its own: Braille ASCII, page layout, file layout and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embosser_file.h"
#include "programs.h"
#include "temp_dir.h"
#include "support/tool_process.h"

namespace {

const std::string header = std::string(embosser_file::signature);
const std::string trailer = std::string(embosser_file::trailer);

struct Translation {
    ProcessResult outcome;
    std::string file;  // the output file, empty when there is none
};

Translation translate(const TempDir& dir, const std::string& text,
                      std::vector<std::string> options = {}) {
    dir.write("in.txt", text);
    std::vector<std::string> arguments{"in.txt"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("/FILE:out.tfm");
    Translation t{run(translatorProgram, arguments, dir.path()), ""};
    if (dir.has("out.tfm")) t.file = dir.read("out.tfm");
    return t;
}

// The pages between the header with the default reset and the trailer.
std::string pagesOf(const std::string& file) {
    const std::size_t start = embosser_file::headerBeforeReset + 3;
    if (file.size() < start + trailer.size()) return "";
    return file.substr(start, file.size() - start - trailer.size());
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
         start = end + separator.size()) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

TEST(Translator, KnownSentenceComesOutAsGradeTwoBrailleAscii) {
    TempDir dir;
    // Options as the driver passes them; those of the real translator are ignored.
    Translation t = translate(dir, "The cat and the dog sat on 12 mats.\n",
                              {"/DS", "/FOLD:1", "-h", "/BATCH", "/X:1"});
    EXPECT_EQ(t.outcome.exitStatus, 0) << t.outcome.err;
    // Capital sign, "the" and "and the" contracted, number sign, period as dots 2-5-6.
    EXPECT_EQ(pagesOf(t.file), ",! CAT &! DOG SAT ON #AB MATS4\r\n\f");
}

TEST(Translator, TableOptionPicksTheLiblouisTable) {
    TempDir dir;
    Translation t = translate(dir, "and the\n", {"/TAB:en-us-g1.ctb"});
    EXPECT_EQ(pagesOf(t.file), "AND THE\r\n\f");
}

// A full path begins with '/' as options do; a table's path is the value of its option.
TEST(Translator, InputNamedByItsFullPathIsTranslated) {
    TempDir dir;
    dir.write("in.txt", "and the\n");
    ProcessResult o = run(translatorProgram,
                          {dir.path() + "/in.txt", "/TAB:/usr/share/liblouis/tables/en-us-g1.ctb",
                           "/FILE:out.tfm"},
                          dir.path());
    EXPECT_EQ(o.exitStatus, 0) << o.err;
    EXPECT_EQ(pagesOf(dir.read("out.tfm")), "AND THE\r\n\f");
}

TEST(Translator, LinesAndPagesKeepTheirLimits) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 12; ++i) text += "cat dog sun hat ";
    text += "\n\nsupercalifragilistic\n";
    Translation t = translate(dir, text, {"/CPL:9", "/LPP:4"});
    ASSERT_EQ(t.outcome.exitStatus, 0) << t.outcome.err;
    std::string pages = pagesOf(t.file);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.back(), '\f');
    std::vector<std::string> lines;
    std::vector<std::string> pageTexts = split(pages.substr(0, pages.size() - 1), "\f");
    EXPECT_EQ(pageTexts.size(), 7u);
    for (const std::string& page : pageTexts) {
        ASSERT_GE(page.size(), 2u);
        ASSERT_EQ(page.substr(page.size() - 2), "\r\n") << "every line ends with CR LF";
        std::vector<std::string> pageLines = split(page.substr(0, page.size() - 2), "\r\n");
        EXPECT_LE(pageLines.size(), 4u);
        for (const std::string& line : pageLines) {
            EXPECT_LE(line.size(), 9u) << line;
            lines.push_back(line);
        }
    }
    // 48 words, two to a line since a third does not fit, the empty line, then the long word
    // cut at the cell boundary: 27 lines on 7 pages.
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[0], "CAT DOG");
    EXPECT_EQ(lines[1], "SUN HAT");
    EXPECT_EQ(lines[24], "");
    EXPECT_EQ(lines[25], "SUP]CALIF");
    EXPECT_EQ(lines[26], "RAGILI/IC");
}

TEST(Translator, HeaderAndTrailerFollowTheResetSequence) {
    struct Case {
        const char* ini;     // tactform.ini, or nullptr for none
        const char* atFile;  // an @name file given on the command line, or nullptr
        std::string reset;   // the bytes expected after the header
    };
    const Case cases[] = {
        {nullptr, nullptr, std::string("\x1b@\0", 3)},
        {"[tactform]\r\nreset = 1, 2 ,\r\n", nullptr, "\x01\x02"},
        {"reset=\n", nullptr, ""},
        {"reset=0x1b,255\n", "reset=9\n", "\x09"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> options;
        if (c.ini) dir.write("tactform.ini", c.ini);
        if (c.atFile) {
            dir.write("more.ini", c.atFile);
            options.push_back("@more.ini");
        }
        Translation t = translate(dir, "cat\n", options);
        SCOPED_TRACE(c.ini ? c.ini : "no tactform.ini");
        ASSERT_EQ(t.outcome.exitStatus, 0) << t.outcome.err;
        ASSERT_EQ(t.file.size(), embosser_file::headerBeforeReset + c.reset.size() + 6 + 7);
        EXPECT_EQ(t.file.substr(0, header.size()), header);
        EXPECT_EQ(t.file.substr(embosser_file::headerBeforeReset, c.reset.size()), c.reset);
        EXPECT_EQ(t.file.substr(embosser_file::headerBeforeReset + c.reset.size()), "CAT\r\n\f" + trailer);
    }
}

TEST(Translator, FailuresSayWhyAndLeaveNoOutputFile) {
    struct Case {
        std::vector<std::string> options;
        const char* ini;
        const char* message;
    };
    const Case cases[] = {
        {{"/TAB:no-such-table.ctb"}, "", "unknown Braille table no-such-table.ctb"},
        {{"/CPL:0"}, "", "not a positive number of cells per line: /CPL:0"},
        {{"/LPP:x"}, "", "not a positive number of lines per page: /LPP:x"},
        {{},
         "copies=2\nreset=27,256\n",
         "reset item \"256\" in tactform.ini line 2 is not a byte value"},
        {{}, "reset=27,,0\n", "reset item \"\" in tactform.ini line 1"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("tactform.ini", c.ini);
        dir.write("out.tfm", "an earlier output");
        Translation t = translate(dir, "cat\n", c.options);
        EXPECT_NE(t.outcome.exitStatus, 0) << c.message;
        EXPECT_NE(t.outcome.err.find(c.message), std::string::npos) << t.outcome.err;
        EXPECT_EQ(t.file, "") << c.message;
    }

    TempDir dir;
    dir.write("out.tfm", "an earlier output");
    ProcessResult missing = run(translatorProgram, {"missing.txt", "/FILE:out.tfm"}, dir.path());
    EXPECT_NE(missing.exitStatus, 0);
    EXPECT_NE(missing.err.find("cannot open input file missing.txt"), std::string::npos)
        << missing.err;
    EXPECT_FALSE(dir.has("out.tfm"));
}

}  // namespace
