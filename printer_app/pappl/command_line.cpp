#include "pappl/command_line.h"

#include <cstring>

namespace {

// PAPPL's options that take the next argument as their value: -d PRINTER, -h HOST, -j JOB-ID,
// -m DRIVER, -n COPIES, -o OPTIONS, -t TITLE, -u PRINTER-URI, -v DEVICE-URI. It reads an
// option's first letter only.
bool takesAValue(const std::string& option) {
    return option.size() > 1 && option[0] == '-' && option[1] != '-' &&
           std::strchr("dhjmnotuv", option[1]) != nullptr;
}

}  // namespace

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "--version") {
            line.helpOrVersion = true;
        } else if (argument == "--" || takesAValue(argument)) {
            ++i;  // a file name, or the option's value
        } else if (argument.empty() || argument[0] != '-') {
            if (line.subCommand.empty()) line.subCommand = argument;
        }
    }
    return line;
}
