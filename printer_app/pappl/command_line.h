// What PAPPL's main loop will make of the command line, read before it runs: which sub-command
// it names and whether help or the version is asked for, which PAPPL answers before anything
// else.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    // The first argument that is neither an option nor an option's value: the sub-command, or
    // else a file to submit. Empty when there is none.
    std::string subCommand;
    bool helpOrVersion = false;
};

// The arguments after the program's name.
CommandLine readCommandLine(const std::vector<std::string>& arguments);
