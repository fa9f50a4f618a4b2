// The stand-in translator on its own: Braille ASCII, page layout, file layout and failures.
#include <gtest/gtest.h>
#include <liblouis/liblouis.h>

#include <optional>
#include <string>
#include <vector>

#include "braille_ascii.h"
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

// Braille cells as dot patterns (bit 0 is dot 1), a blank cell being 0.
using Cells = std::vector<unsigned>;

// UTF-8 for the input file; the texts here stay within the Basic Multilingual Plane.
std::string utf8(const std::u32string& text) {
    std::string bytes;
    for (char32_t c : text) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xc0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            bytes += static_cast<char>(0xe0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            bytes += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return bytes;
}

// What liblouis itself makes of one line of text with table. Dots 7 and 8 are kept, so that
// a cell the stand-in could not write in Braille ASCII shows as a difference.
Cells louisCells(const std::string& table, const std::u32string& line) {
    if (line.empty()) return {};  // liblouis fails on nothing to translate
    std::vector<widechar> input(line.begin(), line.end());
    std::vector<widechar> output(input.size() * 4 + 16);
    int inputLength = static_cast<int>(input.size());
    int outputLength = static_cast<int>(output.size());
    EXPECT_TRUE(lou_translateString(table.c_str(), input.data(), &inputLength, output.data(),
                                    &outputLength, nullptr, nullptr, dotsIO));
    EXPECT_EQ(inputLength, static_cast<int>(input.size())) << "the output room was too small";
    Cells cells;
    for (int i = 0; i < outputLength; ++i) cells.push_back(output[i] & 0xffu);
    return cells;
}

// The stand-in's Braille ASCII as cells; nothing when a byte is not Braille ASCII.
std::optional<Cells> cellsOf(const std::string& ascii) {
    Cells cells;
    for (char c : ascii) {
        std::optional<unsigned> dots = dotsFromBrailleAscii(c);
        if (!dots) return std::nullopt;
        cells.push_back(*dots);
    }
    return cells;
}

std::vector<Cells> wordsOf(const Cells& cells) {
    std::vector<Cells> words;
    Cells word;
    for (unsigned cell : cells) {
        if (cell != 0) {
            word.push_back(cell);
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

Cells joined(const std::vector<Cells>& words) {
    Cells cells;
    for (const Cells& word : words) {
        if (!cells.empty()) cells.push_back(0);
        cells.insert(cells.end(), word.begin(), word.end());
    }
    return cells;
}

TEST(Translator, KnownSentenceComesOutAsGradeTwoBrailleAscii) {
    TempDir dir;
    // Options as the driver passes them; those of the real translator are ignored.
    Translation t = translate(dir, "The cat and the dog sat on 12 mats.\n",
                              {"/V", "/FOLD:1", "-h", "/BATCH", "/X:1"});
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

// German text with umlauts and ß: every line within the cells per line, every page within the
// lines per page and full but the last, lines broken between words where the next word would
// not fit, and the cells, but for the blanks at the breaks, those liblouis gives for the same
// lines with the same table.
TEST(Translator, GermanTextBreaksBetweenWordsWithinTheLineAndPageLengths) {
    const std::vector<std::u32string> paragraphs = {
        U"Über den Flüssen Süddeutschlands liegt früh am Morgen oft dichter Nebel, und die "
        U"Fähren warten, bis die Schiffer wieder weiter als zwanzig Meter sehen können.",
        U"Die Großmutter erzählt den Kindern gern von der Zeit, als man Briefe noch mit der "
        U"Hand schrieb und die Straßenbahn nur bis zum Schloß am Fluß fuhr.",
        U"Öffentliche Bibliotheken leihen heute Bücher in Blindenschrift aus; jedes Jahr "
        U"kommen über dreihundert neue Titel hinzu, die Ehrenamtliche sorgfältig prüfen.",
        U"Äußerst selten fällt der Schnee schon im Oktober, doch dann freuen sich die Kinder "
        U"über jeden Tag, an dem sie mit ihren Schlitten den Hügel hinunterfahren dürfen.",
        U"Im Sommer dagegen gießt der Gärtner früh die Beete, bevor die Sonne über die Mauer "
        U"steigt und die Blätter der Rüben, Möhren und Kürbisse welken lässt.",
    };
    std::u32string oneLine;
    for (const std::u32string& paragraph : paragraphs) {
        oneLine += (oneLine.empty() ? U"" : U" ") + paragraph;
    }
    struct Case {
        const char* what;
        std::vector<std::u32string> lines;  // the text's lines
        std::size_t leastLines, leastPages;  // at the least, or the case shows nothing
    };
    const Case cases[] = {
        {"paragraphs with an empty line",
         {paragraphs[0], paragraphs[1], U"", paragraphs[2], paragraphs[3], paragraphs[4]},
         21, 2},
        {"one line wider than a line", {paragraphs[0]}, 3, 1},
        {"one line longer than a page", {oneLine}, 21, 2},
    };
    const std::string table = "de-g1.ctb";
    constexpr std::size_t cellsPerLine = 32, linesPerPage = 20;
    bool aLineIsFull = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (const std::u32string& line : c.lines) text += utf8(line) + "\n";
        TempDir dir;
        Translation t = translate(dir, text,
                                  {"/TAB:" + table, "/CPL:" + std::to_string(cellsPerLine),
                                   "/LPP:" + std::to_string(linesPerPage)});
        ASSERT_EQ(t.outcome.exitStatus, 0) << t.outcome.err;
        const std::string pages = pagesOf(t.file);
        ASSERT_FALSE(pages.empty());
        ASSERT_EQ(pages.back(), '\f') << "every page ends with a form feed";

        std::vector<Cells> printed;  // every line, page after page
        const std::vector<std::string> pageTexts = split(pages.substr(0, pages.size() - 1), "\f");
        for (std::size_t p = 0; p < pageTexts.size(); ++p) {
            const std::string& page = pageTexts[p];
            ASSERT_GE(page.size(), 2u);
            ASSERT_EQ(page.substr(page.size() - 2), "\r\n") << "every line ends with CR LF";
            const std::vector<std::string> lines = split(page.substr(0, page.size() - 2), "\r\n");
            if (p + 1 < pageTexts.size()) {
                EXPECT_EQ(lines.size(), linesPerPage) << "page " << p + 1;
            } else {
                EXPECT_LE(lines.size(), linesPerPage) << "the last page";
            }
            for (const std::string& line : lines) {
                std::optional<Cells> cells = cellsOf(line);
                ASSERT_TRUE(cells) << "not Braille ASCII: " << line;
                EXPECT_LE(cells->size(), cellsPerLine) << line;
                aLineIsFull = aLineIsFull || cells->size() == cellsPerLine;
                printed.push_back(*cells);
            }
        }
        EXPECT_GE(printed.size(), c.leastLines);
        EXPECT_GE(pageTexts.size(), c.leastPages);

        // Each text line's words from liblouis, in order, on the printed lines that follow.
        std::size_t next = 0;
        for (const std::u32string& line : c.lines) {
            const std::vector<Cells> words = wordsOf(louisCells(table, line));
            for (const Cells& word : words) {
                ASSERT_LE(word.size(), cellsPerLine) << "the text has a word no line holds";
            }
            if (words.empty()) {
                ASSERT_LT(next, printed.size()) << "lines are missing";
                EXPECT_TRUE(printed[next++].empty()) << "an empty text line stays empty";
                continue;
            }
            for (std::size_t word = 0; word < words.size();) {
                ASSERT_LT(next, printed.size()) << "lines are missing";
                const Cells& shown = printed[next++];
                const std::size_t count = wordsOf(shown).size();
                ASSERT_GT(count, 0u) << "an empty line in the middle of a text line";
                ASSERT_LE(word + count, words.size()) << "more words than the text line has";
                const std::vector<Cells> expected(words.begin() + word,
                                                  words.begin() + word + count);
                ASSERT_EQ(shown, joined(expected))
                    << "printed line " << next << " is not liblouis's words " << word + 1
                    << " to " << word + count << " with one blank between them";
                word += count;
                if (word < words.size()) {
                    EXPECT_GT(shown.size() + 1 + words[word].size(), cellsPerLine)
                        << "printed line " << next << " broke before a word that fits on it";
                }
            }
        }
        EXPECT_EQ(next, printed.size()) << "more lines than the text";
    }
    // Where an off-by-one in the line length shows.
    EXPECT_TRUE(aLineIsFull) << "no line fills its 32 cells";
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

// The sides named last are written in the header, which keeps its length; pages on both
// sides end on a whole sheet, an empty page added after an odd number of them.
TEST(Translator, SidesAreRecordedAndBothSidesEndOnAWholeSheet) {
    struct Case {
        std::vector<std::string> options;
        const char* sides;  // the header's value
        bool bothSides;
    };
    const Case cases[] = {
        {{}, "recto", false},
        {{"/RECTO"}, "recto", false},
        {{"/VERSO"}, "verso", false},
        {{"/DS"}, "ds", true},
        {{"/DS4"}, "ds4", true},
        {{"/DS4:3"}, "ds4:3", true},
        {{"/ds", "/Recto"}, "recto", false},
        {{"/VERSO", "/dS"}, "ds", true},
        {{"/DS", "/DS4:8", "/verso", "/DS4"}, "ds4", true},
    };
    const std::string page = "CAT\r\n\f";  // each text line is a page of its own below
    for (const Case& c : cases) {
        for (int pages : {1, 2, 3}) {
            std::string what = std::to_string(pages) + (pages == 1 ? " page," : " pages,");
            for (const std::string& option : c.options) what += " " + option;
            if (c.options.empty()) what += " no sides named";
            SCOPED_TRACE(what);
            TempDir dir;
            std::string text;
            for (int k = 0; k < pages; ++k) text += "cat\n";
            std::vector<std::string> options = c.options;
            options.push_back("/LPP:1");
            Translation t = translate(dir, text, options);
            ASSERT_EQ(t.outcome.exitStatus, 0) << t.outcome.err;
            ASSERT_GT(t.file.size(), embosser_file::headerBeforeReset);

            const std::string headerText = t.file.substr(0, embosser_file::headerBeforeReset);
            const std::string line = "\r\nsides=" + std::string(c.sides) + "\r\n";
            const std::size_t at = headerText.find(line);
            EXPECT_NE(at, std::string::npos) << "no line " << line;
            EXPECT_EQ(headerText.find("sides=", at + line.size()), std::string::npos) << "one only";
            EXPECT_EQ(headerText.back(), '\0') << "the header ends in its padding";
            EXPECT_EQ(t.file.substr(embosser_file::headerBeforeReset, 3), std::string("\x1b@\0", 3))
                << "the reset bytes follow the header at its fixed length";

            std::string expected;
            for (int k = 0; k < pages; ++k) expected += page;
            if (c.bothSides && pages % 2 == 1) expected += '\f';  // the empty back
            EXPECT_EQ(pagesOf(t.file), expected);
        }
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
        {{"/DS4:0"}, "", "not a positive number of pages in a quire: /DS4:0"},
        {{"/ds4:"}, "", "not a positive number of pages in a quire: /ds4:"},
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
