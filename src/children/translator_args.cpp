/*
 * Assembles the translator's command line, with the fixed switches placed after the caller's
 * options.
 */
#include "children/translator_args.h"

std::vector<std::string> buildTranslatorArgs(const std::string& translatorPath,
                                             const std::string& inputFile,
                                             const std::vector<std::string>& passThrough,
                                             const std::string& outputFile) {
    std::vector<std::string> args;
    // The 5 covers the path, the input file and the three fixed switches; two options handed on
    // make seven entries.
    args.reserve(passThrough.size() + 5);
    args.push_back(translatorPath);
    args.push_back(inputFile);
    args.insert(args.end(), passThrough.begin(), passThrough.end());
    args.push_back("/BATCH");
    args.push_back("/FILE:" + outputFile);
    args.push_back("/X:1");
    return args;
}
