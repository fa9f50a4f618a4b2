// One run of the real tactwrap beside the recording siblings, and all it must leave behind.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using Args = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;  // name, content

// How the program is named when it is started.
enum class StartedAs { absolutePath, relativePath, throughSearchPath };

// Expected texts may hold "{bin}": the program's directory, with its trailing separator.
struct E2ECase {
    std::string name;
    Args args;
    Files files;  // written into the working directory before the run
    std::vector<std::pair<std::string, std::string>> environment;  // tells the recorders what to do
    std::string out;
    std::string err;
    int exitStatus;
    std::vector<Args> runs;   // every child run, in order, with every argument
    Args remaining;           // the working directory afterwards, sorted
    std::string stdinText = "";
    long stdinConsumed = 0;   // bytes of standard input the program read
    StartedAs startedAs = StartedAs::absolutePath;
    std::string binDir = "bin";  // where the programs are, beside the working directory
};

const std::vector<E2ECase>& e2eCases();

// The cases whose outcome differs between platforms, from this platform's own table.
std::vector<E2ECase> platformCases();

// Test names say enough in reports.
inline void PrintTo(const E2ECase& c, std::ostream* os) { *os << c.name; }
