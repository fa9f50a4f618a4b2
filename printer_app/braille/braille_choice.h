// The Braille a printer's jobs are translated into, and how the translator is told it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// The saved choices, and where there are none, the server's table and the usual page format.
struct BrailleChoice {
    std::string table;
    int cellsPerLine;
    int linesPerPage;
};

// What is wrong with a count of cells a line (cells) or lines a page: digits alone, from 1 to
// what the paper holds; nothing when it is good.
std::optional<std::string> brailleCountProblem(bool cells, const std::string& value);

// The choice of values, by their keys brailletable, cellsperline and linesperpage: a key left
// out, empty, or not a count the paper takes, takes its default; the table's is defaultTable.
BrailleChoice brailleChoice(const std::map<std::string, std::string>& values,
                            const std::string& defaultTable);

// The translator's options for a choice, in tactwrap's hands passed on as they are.
std::vector<std::string> translatorOptions(const BrailleChoice& choice);
