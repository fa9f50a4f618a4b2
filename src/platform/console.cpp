#include "platform/console.h"

#include <cstdio>

void StdConsole::out(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) noteOutputFailure();
}

void StdConsole::err(std::string_view text) {
    flush();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void StdConsole::flush() {
    if (std::fflush(stdout) != 0) noteOutputFailure();
}

void StdConsole::noteOutputFailure() {
    if (outputFailed_) return;
    outputFailed_ = true;
    std::clearerr(stdout);
    std::fputs("ERROR: Cannot write to standard output\n", stderr);
    std::fflush(stderr);
}
