// One run of the real tactwrap beside the recording siblings, and all it must leave behind.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "test_process.h"

using Args = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;  // name, content

// How the program is named when it is started.
enum class StartedAs { absolutePath, relativePath, throughSearchPath };

// What became of a sibling program's file in the program directory.
enum class Sibling { present, missing, notExecutable };

// Expected texts may hold "{bin}": the program's directory, and "{work}": the working
// directory, each with its trailing separator ("{work}" may stand in the arguments too); and
// expected child arguments "{short:NAME}": the short form of the file NAME of the working
// directory, which the system makes up.
// The tables name the fields they set; every other field keeps the value given here.
struct E2ECase {
    std::string name = "";
    Args args = {};
    Files files = {};  // written into the working directory before the run
    std::vector<std::pair<std::string, std::string>> environment = {};  // for the recorders
    std::string out = "";  // standard output, exactly
    std::string err = "";  // standard error, exactly
    int exitStatus = 0;  // -1 when ended by a signal
    std::vector<Args> runs = {};  // every child run, in order, with every argument
    Args remaining = {};          // the working directory afterwards, sorted
    std::string stdinText = "";
    long stdinConsumed = 0;   // bytes of standard input the program read
    StartedAs startedAs = StartedAs::absolutePath;
    std::string binDir = "bin";  // where the programs are, beside the working directory
    Args directories = {};  // made in the working directory before the run
    // Files too large to copy around with the table: name, and what makes the content.
    std::vector<std::pair<std::string, std::string (*)()>> largeFiles = {};
    Stream stdinStream = Stream::captured;
    Stream stdoutStream = Stream::captured;
    Stream stderrStream = Stream::captured;
    Sibling translatorFile = Sibling::present;
    Sibling senderFile = Sibling::present;
    std::optional<Args> reads = std::nullopt;  // the content of each file a child opened, in order
    int endSignal = 0;  // POSIX: the signal that ended the run
    bool ownConsole = false;  // Windows: see ProcessRequest
    // When set: what the port senders read, all copies together, once tactwrap has ended.
    std::optional<std::string> sent = std::nullopt;
};

const std::vector<E2ECase>& e2eCases();

// The cases whose outcome differs between platforms, from this platform's own table.
std::vector<E2ECase> platformCases();
// Bad input and broken surroundings: siblings, configuration files, command lines, streams.
const std::vector<E2ECase>& faultCases();

// Test names say enough in reports.
inline void PrintTo(const E2ECase& c, std::ostream* os) { *os << c.name; }
