// The stand-in translator's command line: the input file, its own options, @name
// configuration files, and whatever else the driver hands on, which is ignored.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "embosser_file.h"

struct TranslatorOptions {
    std::string inputFile;
    std::string outputFile;                    // /FILE:path
    std::string table = "en-us-g2.ctb";        // /TAB:name, a liblouis table list
    embosser_file::PageFormat format{40, 25};  // /CPL:n, /LPP:n
    embosser_file::Sides sides;                // /RECTO, /VERSO, /DS, /DS4, /DS4:n; the last wins
};

// Fills options from the arguments; returns a message when something is wrong with them. The
// output file is taken even then, so that a failed run can make sure none is left behind.
std::optional<std::string> parseTranslatorOptions(const std::vector<std::string>& arguments,
                                                  TranslatorOptions& options);
