/*
 * Turns a printer's saved text values into a checked choice, and that choice into the translator's
 * options. brailleCountProblem is the one judge of counts: its message can be shown to people, and
 * countOr takes the same message as the sign to fall back on the default. The table's name is not
 * judged here.
 */
#include "braille/braille_choice.h"

#include "device/braille_paper.h"

namespace {

int countOr(const std::map<std::string, std::string>& values, const char* key, bool cells,
            int fallback) {
    auto found = values.find(key);
    if (found == values.end() || found->second.empty()) return fallback;
    // A damaged file may hold anything; a count the paper cannot take is no choice.
    if (brailleCountProblem(cells, found->second)) return fallback;
    return std::stoi(found->second);
}

}  // namespace

const char* sidesKeyword(Sides sides) {
    return sides == Sides::twoSidedLongEdge ? "two-sided-long-edge" : "one-sided";
}

std::optional<Sides> sidesOfKeyword(std::string_view keyword) {
    // Compares with what sidesKeyword writes, so that reading and writing cannot drift apart; a
    // new value of Sides must join this list to be read back.
    for (Sides sides : {Sides::oneSided, Sides::twoSidedLongEdge}) {
        if (keyword == sidesKeyword(sides)) return sides;
    }
    return std::nullopt;
}

std::optional<std::string> brailleCountProblem(bool cells, const std::string& value) {
    // Whole division drops a part cell or line: 27940 / 620 gives 45 cells, 29210 / 1000 gives 29
    // lines.
    const int most = cells ? mostCellsPerLine : mostLinesPerPage;
    const char* unit = cells ? "cells" : "lines";
    // Four digits at most keep std::stoi within int: "0040" is read as 40, while "-5" and "00040"
    // are refused here.
    const bool digits =
        value.size() <= 4 && value.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
        return std::string("Give a whole number of ") + unit + ", such as " +
               std::to_string(cells ? defaultCellsPerLine : defaultLinesPerPage) + ": \"" + value +
               "\"";
    }
    const int number = std::stoi(value);
    if (number < 1) {
        return std::string("A page needs at least 1 ") + (cells ? "cell a line" : "line");
    }
    if (number > most) {
        return cells ? "At most " + std::to_string(most) +
                           " cells fit on a line: the embosser's paper is 11 inches (279.4 mm) "
                           "wide, and a cell takes 6.2 mm"
                     : "At most " + std::to_string(most) +
                           " lines fit on a page: the embosser's paper is 11.5 inches (292.1 mm) "
                           "long, and a line takes 10 mm";
    }
    return std::nullopt;
}

BrailleChoice brailleChoice(const std::map<std::string, std::string>& values,
                            const std::string& defaultTable) {
    auto table = values.find("brailletable");
    auto sides = values.find("sides");
    return {table == values.end() || table->second.empty() ? defaultTable : table->second,
            countOr(values, "cellsperline", true, defaultCellsPerLine),
            countOr(values, "linesperpage", false, defaultLinesPerPage),
            sides == values.end() ? Sides::oneSided
                                  : sidesOfKeyword(sides->second).value_or(Sides::oneSided)};
}

// The usual format on one side, with the table en-us-g2.ctb, gives /TAB:en-us-g2.ctb, /CPL:40,
// /LPP:25 and /RECTO.
std::vector<std::string> translatorOptions(const BrailleChoice& choice) {
    return {"/TAB:" + choice.table, "/CPL:" + std::to_string(choice.cellsPerLine),
            "/LPP:" + std::to_string(choice.linesPerPage),
            choice.sides == Sides::twoSidedLongEdge ? "/DS" : "/RECTO"};
}
