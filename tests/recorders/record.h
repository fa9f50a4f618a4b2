// Shared by the two recording sibling programs of the end-to-end tests.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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

// Stands for the user who stops a print while this child runs, as asked by the variables
// <prefix>_SIGNAL_GROUP (a signal to the whole process group: Ctrl+C in a terminal, this child
// included), <prefix>_SIGNAL_PARENT (a signal to tactwrap alone; this child goes on) and,
// on Windows, <prefix>_CTRL_EVENT (a console control event to every process of the console).
inline void stopTheRunWhenAsked(const std::string& prefix) {
#ifdef _WIN32
    if (const char* event = std::getenv((prefix + "_CTRL_EVENT").c_str())) {
        // This child lets the event pass and ends its copy: Wine tells the processes of a
        // console one after another, and a child gone at once would leave it open whether
        // tactwrap had heard of the event before it looked for the next copy.
        SetConsoleCtrlHandler(nullptr, TRUE);
        GenerateConsoleCtrlEvent(static_cast<DWORD>(std::atoi(event)), 0);
    }
#else
    if (const char* number = std::getenv((prefix + "_SIGNAL_PARENT").c_str())) {
        kill(getppid(), std::atoi(number));
    }
    if (const char* number = std::getenv((prefix + "_SIGNAL_GROUP").c_str())) {
        kill(0, std::atoi(number));
    }
#endif
}

// Takes as long as the variable says, in milliseconds, as a real child does.
inline void sleepWhenAsked(const char* variable) {
    if (const char* ms = std::getenv(variable)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    }
}

// Appends the bytes of the file `name`, as they are now, to the log named by the variable,
// one line per file; "(missing)" when it cannot be read.
inline void recordContentWhenAsked(const char* variable, const std::string& name) {
    const char* logName = std::getenv(variable);
    if (!logName) return;
    std::ifstream in(name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    std::ofstream(logName, std::ios::binary | std::ios::app)
        << (in ? content.str() : "(missing)\n");
}
