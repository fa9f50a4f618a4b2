// Shared by the two recording sibling programs of the end-to-end tests.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#endif

#include <csignal>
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
#ifndef _WIN32
    // What the child was started with, on standard error, which the cases about a broken
    // standard output still capture. POSIX only, like those cases.
    if (std::getenv("RECORDER_REPORT_INHERITED")) {
        struct sigaction pipeAction;
        sigaction(SIGPIPE, nullptr, &pipeAction);
        std::fprintf(stderr, "SIGPIPE %s", pipeAction.sa_handler == SIG_IGN ? "ignored" : "default");
        for (int fd = 0; fd <= 2; ++fd) {
            std::fprintf(stderr, ", fd %d %s", fd, fcntl(fd, F_GETFD) == -1 ? "closed" : "open");
        }
        std::fprintf(stderr, "\n");
    }
#endif
}

// The content of the file the child was given, appended as one line to the log named by
// TACTWRAP_TEST_READS, so a test sees that the child opened the right file. Returns it.
inline std::string recordContent(const char* fileName) {
    std::string content;
    if (std::FILE* in = std::fopen(fileName, "rb")) {
        for (int c; (c = std::fgetc(in)) != EOF;) content.push_back(static_cast<char>(c));
        std::fclose(in);
    }
    const char* logName = std::getenv("TACTWRAP_TEST_READS");
    if (logName) {
        if (std::FILE* log = std::fopen(logName, "ab")) {
            std::fprintf(log, "%s\n", content.c_str());
            std::fclose(log);
        }
    }
    return content;
}

// Ends the program with the signal whose number the variable holds, when it is set.
inline void killSelfWhenAsked(const char* variable) {
    const char* number = std::getenv(variable);
    if (!number) return;
    int signalNumber = std::atoi(number);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// The exit status the variable names, in any base strtoll reads; 0 when it is unset.
inline int statusFrom(const char* variable) {
    const char* status = std::getenv(variable);
    return status ? static_cast<int>(std::strtoll(status, nullptr, 0)) : 0;
}
