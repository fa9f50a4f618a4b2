// Runs one of the built programs as a child process with its output captured.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "pty.h"

struct Outcome {
    int status = -1;       // exit status, or -1 when the child was killed
    std::string out;       // standard output
    std::string err;       // standard error
    std::string received;  // what arrived on the line meanwhile
};

using Environment = std::vector<std::pair<std::string, std::string>>;

class Child {
public:
    // Starts program with arguments in directory dir, with the extra environment variables
    // and standard input at end of file. Standard error is a pipe, or the terminal when one is
    // given; either way what it shows ends up in err.
    Child(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& dir, const Environment& environment = {},
          const Pty* terminal = nullptr);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The first line of standard output, without its line end; empty when none comes in time.
    std::string readLine();
    void signal(int number) const;
    // Waits for the child to end, collecting its output and, when given, what arrives on the
    // line. A child that takes unreasonably long is killed and the test fails.
    Outcome finish(const Pty* line = nullptr);

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    const Pty* terminal_;
    Outcome outcome_;
};

// Starts the program and waits for it.
Outcome run(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& dir, const Environment& environment = {}, const Pty* line = nullptr);
