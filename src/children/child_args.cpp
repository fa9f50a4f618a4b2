/*
 * Builds the command lines for the translator, which writes one copy to a file, and for the port
 * sender, which sends one copy trimmed and followed by a footer as its CopyPlan says.
 */
#include "children/child_args.h"

namespace {
// Values other than 1 and 2 give "NONE".
const char* parityName(int32_t parity) {
    switch (parity) {
        case 1: return "ODD";
        case 2: return "EVEN";
        default: return "NONE";
    }
}
}  // namespace

std::vector<std::string> buildTranslatorArgs(const std::string& translatorPath,
                                             const std::string& inputFile,
                                             const std::vector<std::string>& passThrough,
                                             const std::string& outputFile) {
    std::vector<std::string> args;
    // Five entries surround the options handed on: the path and input file before them, three
    // fixed switches after.
    args.reserve(passThrough.size() + 5);
    args.push_back(translatorPath);
    args.push_back(inputFile);
    args.insert(args.end(), passThrough.begin(), passThrough.end());
    args.push_back("/BATCH");
    args.push_back("/FILE:" + outputFile);
    args.push_back("/X:1");
    return args;
}

// COPIES stays 1 because each copy has its own trims and footer. A plan with trimStart 12 and
// trimEnd 0 gives "TRIM=12,0".
std::vector<std::string> buildSenderArgs(const std::string& senderPath,
                                         const std::string& fileToSend,
                                         const TCommandline& settings, const CopyPlan& copy) {
    return {
        senderPath,
        "PORT=" + settings.port,
        "BAUD=" + std::to_string(settings.baudRate),
        std::string("PARITY=") + parityName(settings.parity),
        "DATA=" + std::to_string(settings.wordLength),
        settings.xonXoff == 0 ? "XON=OFF" : "XON=ON",
        "COPIES=1",
        settings.debug ? "DEBUG=ON" : "DEBUG=OFF",
        "TRIM=" + std::to_string(copy.trimStart) + "," + std::to_string(copy.trimEnd),
        fileToSend,
        "FOOTER=" + copy.footer,
    };
}
