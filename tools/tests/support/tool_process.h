// How the tools' tests run a program: in a directory with extra environment variables,
// standard input at its end, output and error through pipes or error on a terminal. The
// directory is also its temporary folder (unless the variables name another), so that what it
// makes there stays in the test's own.
#pragma once

#include <string>
#include <vector>

#include "test_process.h"
#include "pty.h"

// Standard error goes to the terminal when one is given.
inline ProcessRequest toolRequest(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  const std::string& dir, const Environment& environment = {},
                                  const Pty* terminal = nullptr) {
    ProcessRequest request;
    request.program = program;
    request.args = arguments;
    request.workDir = dir;
    request.environment = {{"TMPDIR", dir}};
    request.environment.insert(request.environment.end(), environment.begin(), environment.end());
    request.input = Stream::nullDevice;
    request.output = Stream::piped;
    request.error = terminal ? Stream::terminal : Stream::piped;
    if (terminal) request.terminal = {terminal->path(), terminal->controller()};
    return request;
}

// Runs the program to its end, collecting what arrives on the line meanwhile when one is given.
inline ProcessResult run(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& dir, const Environment& environment = {},
                         const Pty* line = nullptr) {
    StartedProcess process(toolRequest(program, arguments, dir, environment));
    return line ? process.waitReading(line->controller()) : process.wait();
}
