// Shared by the two recording sibling programs of the end-to-end tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Appends one run to the log named by TACTWRAP_TEST_LOG: every argument, argument 0 included,
// separated by the unit separator, ended by a line end.
inline void recordRun(int argc, char** argv) {
    const char* logName = std::getenv("TACTWRAP_TEST_LOG");
    if (!logName) return;
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += '\x1f';
        line += argv[i];
    }
    line += '\n';
    if (std::FILE* log = std::fopen(logName, "ab")) {
        std::fwrite(line.data(), 1, line.size(), log);
        std::fclose(log);
    }
    // Something of the child's own on the shared console, to check the order of a log.
    if (const char* say = std::getenv("RECORDER_SAY")) std::printf("%s\n", say);
}
