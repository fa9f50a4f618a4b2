#include "platform/windows_command_line.h"

std::string quoteWindowsArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only in front of a quote: there they must be doubled.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        quoted.push_back(c);
        backslashes = 0;
    }
    quoted.append(2 * backslashes, '\\');
    quoted.push_back('"');
    return quoted;
}

std::string windowsCommandLine(const std::string& programPath,
                               const std::vector<std::string>& arguments) {
    // The C runtime reads the program name up to the next quote, with no escapes.
    std::string line = programPath.find_first_of(" \t") == std::string::npos
                           ? programPath
                           : "\"" + programPath + "\"";
    for (const std::string& argument : arguments) line += " " + quoteWindowsArgument(argument);
    return line;
}
