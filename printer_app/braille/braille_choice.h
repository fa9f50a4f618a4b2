// The Braille a printer's jobs are translated into, and how the translator is told it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sides of the paper the translator lays a job's pages on. A Braille page turns on its long
// edge, so both sides are IPP's two-sided-long-edge and short-edge is none.
enum class Sides { oneSided, twoSidedLongEdge };

// IPP's keyword for sides, as clients send it and the settings and the saved state keep it.
const char* sidesKeyword(Sides sides);
// The sides a keyword names; nothing for any other text.
std::optional<Sides> sidesOfKeyword(std::string_view keyword);

// The saved choices, and where there are none, the server's table, the usual page format and
// one side of the paper.
struct BrailleChoice {
    std::string table;
    int cellsPerLine;
    int linesPerPage;
    Sides sides = Sides::oneSided;
};

// What is wrong with a count of cells a line (cells) or lines a page: digits alone, from 1 to
// what the paper holds; nothing when it is good.
std::optional<std::string> brailleCountProblem(bool cells, const std::string& value);

// The choice of values, by their keys brailletable, cellsperline, linesperpage and sides: a key
// left out, empty, or not a value the paper takes, takes its default; the table's is
// defaultTable.
BrailleChoice brailleChoice(const std::map<std::string, std::string>& values,
                            const std::string& defaultTable);

// The translator's options for a choice, in tactwrap's hands passed on as they are: the table,
// the page format, then the sides (/DS or /RECTO), always named so that no default of the
// translator's own decides them.
std::vector<std::string> translatorOptions(const BrailleChoice& choice);
