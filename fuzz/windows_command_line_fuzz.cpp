// Windows quoting as a round trip: a program path and arguments are joined into one command
// line, split back the way the C runtime splits it, and must come back unchanged. The
// fuzzer's bytes are split at NUL, which no command line can hold; the first piece is the
// program path, which on Windows holds no double quote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows_command_line.h"
#include "fuzz_input.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The C runtime's rules: the program name runs to the first blank or tab outside quotes, and
// its quotes are dropped with no escapes. Then arguments are separated by blanks and tabs;
// 2n backslashes before a quote give n backslashes and the quote opens or closes quoting,
// 2n+1 give n and a literal quote; "" inside quotes is a literal quote; other backslashes
// are literal.
std::vector<std::string> splitLikeTheRuntime(const std::string& line) {
    std::vector<std::string> words(1);
    std::size_t p = 0;
    bool inQuotes = false;
    while (p < line.size() && (inQuotes || !isBlank(line[p]))) {
        if (line[p] == '"') {
            inQuotes = !inQuotes;
        } else {
            words.back().push_back(line[p]);
        }
        ++p;
    }
    inQuotes = false;
    for (;;) {
        while (p < line.size() && isBlank(line[p])) ++p;
        if (p == line.size()) break;
        std::string& word = words.emplace_back();
        for (;;) {
            std::size_t backslashes = 0;
            while (p < line.size() && line[p] == '\\') {
                ++p;
                ++backslashes;
            }
            bool literal = true;
            if (p < line.size() && line[p] == '"') {
                if (backslashes % 2 == 0) {
                    if (inQuotes && p + 1 < line.size() && line[p + 1] == '"') {
                        ++p;
                    } else {
                        literal = false;
                        inQuotes = !inQuotes;
                    }
                }
                backslashes /= 2;
            }
            word.append(backslashes, '\\');
            if (p == line.size() || (!inQuotes && isBlank(line[p]))) break;
            if (literal) word.push_back(line[p]);
            ++p;
        }
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> pieces = splitAtNul(data, size);
    std::string programPath;
    for (char c : pieces.front()) {
        if (c != '"') programPath.push_back(c);
    }
    if (programPath.empty()) programPath = "tactform.exe";
    const std::vector<std::string> arguments(pieces.begin() + 1, pieces.end());

    std::vector<std::string> expected{programPath};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    if (splitLikeTheRuntime(windowsCommandLine(programPath, arguments)) != expected) {
        __builtin_trap();
    }
    return 0;
}
