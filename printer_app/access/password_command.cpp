/*
 * Takes a new password from standard input, checks it and hands it to the password file, answering
 * 0 when it is set and 1 on a refusal. A terminal is asked twice with echo off; a pipe or file
 * gives one line with no prompt. The password file is changed only after the reading, the
 * repetition and passwordProblem have all passed.
 */
#include "access/password_command.h"

#include "application/refusal.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// One line of standard input, without its line end; on a terminal after prompt, not echoed.
std::optional<std::string> secretLine(const char* prompt) {
    termios saved{};
    const bool terminal = prompt && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fputs(prompt, stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops keys typed but not yet read, so that nothing typed before echo went
        // off gets into the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    char* read = nullptr;
    std::size_t size = 0;
    const ssize_t length = getline(&read, &size, stdin);
    // getline answers -1 at end of input, which must not turn into a huge size.
    std::string line(read ? read : "", length > 0 ? static_cast<std::size_t>(length) : 0);
    if (read) explicit_bzero(read, size);
    std::free(read);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    // Tested only after the terminal has its echo back. An empty line is not a failure: it comes
    // back as empty text.
    if (length < 0) return std::nullopt;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

int setAdminPasswordFromInput(const char* appName, AdminPasswordFile& file) {
    const auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "%s: %s\n", appName, refusal(why).c_str());
        return 1;
    };
    const bool terminal = isatty(STDIN_FILENO);
    std::optional<std::string> password =
        secretLine(terminal ? "New administrator password: " : nullptr);
    if (!password) return refuse("No password came on standard input.");
    if (terminal) {
        std::optional<std::string> repeated = secretLine("Repeat the new password: ");
        if (!repeated || !sameSecret(*password, *repeated)) {
            return refuse("The two passwords differ.");
        }
    }
    if (std::optional<std::string> problem = passwordProblem(*password)) return refuse(*problem);
    std::optional<std::string> failed = file.set(*password);
    explicit_bzero(password->data(), password->size());
    if (failed) return refuse("The password was not set: " + *failed + ".");
    std::printf("The administrator password is set (%s).\n", file.path().c_str());
    return 0;
}
