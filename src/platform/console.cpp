/*
 * Writes messages through the C streams and reports the first standard output failure once, on
 * standard error.
 */
#include "platform/console.h"

#include <cstdio>

#include "platform/platform.h"

void StdConsole::out(std::string_view text) {
    if (!platform::writeText(stdout, text)) noteOutputFailure();
}

void StdConsole::err(std::string_view text) {
    flush();
    platform::writeText(stderr, text);
    std::fflush(stderr);
}

void StdConsole::flush() {
    // Buffered text may fail only here, after out has already seen its write succeed.
    if (std::fflush(stdout) != 0) noteOutputFailure();
}

void StdConsole::noteOutputFailure() {
    if (outputFailed_) return;
    outputFailed_ = true;
    std::clearerr(stdout);
    std::fputs("ERROR: Cannot write to standard output\n", stderr);
    std::fflush(stderr);
}
