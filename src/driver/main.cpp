#include <string>
#include <vector>

#include "platform/console.h"
#include "driver/entry.h"
#include "platform/platform.h"

namespace {

// commandLine: argument 0 first.
int runWith(const std::vector<std::string>& commandLine) {
    platform::prepareConsole();
    std::vector<std::string> arguments(commandLine.begin() + (commandLine.empty() ? 0 : 1),
                                       commandLine.end());
    StdConsole console;
    int status = runTactwrap(
        platform::ownExecutablePath(commandLine.empty() ? nullptr : commandLine[0].c_str()),
        arguments, console);
    console.flush();
    return status;
}

}  // namespace

#ifdef _WIN32
// The wide command line, split by the C runtime: the ANSI one has already lost, or turned into
// look-alikes, every character the code page cannot hold.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> commandLine;
    for (int i = 0; i < argc; ++i) commandLine.push_back(platform::utf8(argv[i]));
    return runWith(commandLine);
}
#else
int main(int argc, char** argv) { return runWith(std::vector<std::string>(argv, argv + argc)); }
#endif
