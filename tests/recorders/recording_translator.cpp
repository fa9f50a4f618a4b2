// Stands in for the translator: records its arguments and the content of its input, and
// writes "translated " and that content as its /FILE: output, except
// for the input named by RECORDER_TRANSLATOR_FAIL ("*" for every input). It is killed before
// writing by the signal named by RECORDER_TRANSLATOR_SIGNAL, and ends with the status named by
// RECORDER_TRANSLATOR_STATUS (0 when unset) after writing. RECORDER_TRANSLATOR_SIGNAL_PARENT and
// the like stop the run while it translates (see stopTheRunWhenAsked).
#include <cstring>
#include <fstream>

#include "record.h"

int main(int argc, char** argv) {
    recordRun(argc, argv);
    killSelfWhenAsked("RECORDER_TRANSLATOR_SIGNAL");
    stopTheRunWhenAsked("RECORDER_TRANSLATOR");
    std::string input = argc > 1 ? argv[1] : "";
    std::string content = recordContent(input.c_str());
    std::string output;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "/FILE:", 6) == 0) output = argv[i] + 6;  // the last one wins
    }
    const char* fail = std::getenv("RECORDER_TRANSLATOR_FAIL");
    if (fail && (std::strcmp(fail, "*") == 0 || input == fail)) return 3;
    std::ofstream(output, std::ios::binary) << "translated " << content;
    return statusFrom("RECORDER_TRANSLATOR_STATUS");
}
