/*
 * Reads the command line in one pass into the options and returns the first problem found, or
 * nothing when the run can go ahead. The pass goes on after a problem, so a /FILE option further
 * along still sets the output path that main needs to remove the file. Required values are checked
 * only after the loop, since arguments may come in any order.
 */
#include "translator_options.h"

#include <optional>

#include "settings/integer.h"
#include "settings/options.h"
#include "settings/text.h"

namespace {

using Layout = embosser_file::Sides::Layout;

std::optional<int32_t> positive(const std::string& value) {
    std::optional<int32_t> number = toInt32(value);
    if (!number || *number < 1) return std::nullopt;
    return number;
}

}  // namespace

std::optional<std::string> parseTranslatorOptions(const std::vector<std::string>& arguments,
                                                  TranslatorOptions& options) {
    std::optional<std::string> problem;
    for (const std::string& argument : arguments) {
        if (argument.empty()) continue;
        if (argument[0] == '@') continue;  // a configuration file, read with tactform.ini
        // The input file by tactwrap's own rule, so a full path reaches us as a file.
        if (!isOption(argument)) {
            if (!options.inputFile.empty() && !problem)
                problem = "more than one input file: " + argument;
            options.inputFile = argument;
            continue;
        }
        // Only the first colon separates, so a value may itself contain colons. The key alone is
        // lowercased, which leaves the case of paths intact: "/TAB:My.ctb" gives "/tab" and
        // "My.ctb".
        std::size_t colon = argument.find(':');
        std::string key = lowercased(argument.substr(0, colon));
        std::string value = colon == std::string::npos ? "" : argument.substr(colon + 1);
        if (key == "/file") {
            options.outputFile = value;
        } else if (key == "/tab") {
            options.table = value;
        } else if (key == "/recto") {
            // Each sides option replaces both layout and quire size, so the last one wins
            // outright: after "/DS4:8 /verso /DS4" the size is 0, not 8.
            options.sides = {Layout::recto, 0};
        } else if (key == "/verso") {
            options.sides = {Layout::verso, 0};
        } else if (key == "/ds") {
            options.sides = {Layout::ds, 0};
        } else if (key == "/ds4") {
            // Without a colon the size is 0, meaning none was given. A written size must be at
            // least 1, so "/DS4:0" is refused although plain "/DS4" stores the same 0.
            std::optional<int32_t> pages =
                colon == std::string::npos ? std::optional<int32_t>(0) : positive(value);
            if (pages) {
                options.sides = {Layout::ds4, *pages};
            } else if (!problem) {
                problem = "not a positive number of pages in a quire: " + argument;
            }
        } else if (key == "/cpl" || key == "/lpp") {
            std::optional<int32_t> number = positive(value);
            if (number) {
                (key == "/cpl" ? options.format.cellsPerLine : options.format.linesPerPage) =
                    *number;
            } else if (!problem) {
                problem = "not a positive number of " +
                          std::string(key == "/cpl" ? "cells per line" : "lines per page") + ": " +
                          argument;
            }
        }
        // Anything else is meant for the real translator's features and has no effect here.
    }
    // An earlier problem takes precedence over a missing file or table.
    if (problem) return problem;
    if (options.inputFile.empty()) return "no input file given";
    if (options.outputFile.empty()) return "no output file given (/FILE:path)";
    if (options.table.empty()) return "no Braille table named after /TAB:";
    return std::nullopt;
}
