#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/platform.h"

extern char** environ;

namespace platform {

const std::string_view pathSeparators = "/";

void prepareConsole() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free number, which is fd. /dev/full keeps output failing.
        if (fd == STDIN_FILENO) {
            open("/dev/null", O_RDONLY);
        } else if (open("/dev/full", O_WRONLY) < 0) {
            open("/dev/null", O_WRONLY);
        }
    }
    signal(SIGPIPE, SIG_IGN);
}

std::string ownExecutablePath(const char* argv0) {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return argv0 ? argv0 : "";
    return std::string(path, static_cast<std::size_t>(length));
}

bool writeText(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool childReceivesExactly(const std::string&) { return true; }

std::string shortPath(const std::string&) { return ""; }

int32_t runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // A child starts with the default SIGPIPE, not with the one this program ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGDEF));
    pid_t child;
    int spawnError = posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0) return -1;
    int status;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // The status byte is read as signed, so exit(-1) counts as a failure.
    if (WIFEXITED(status)) return static_cast<int8_t>(WEXITSTATUS(status));
    return -1;
}

namespace {

// The name as a glob() pattern in which only * and ? are wildcards, as on Windows: a bracket
// or a backslash is part of a POSIX file name.
std::string wildcardPattern(const std::string& name) {
    std::string pattern;
    for (char c : name) {
        if (c == '[' || c == ']' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern;
}

}  // namespace

bool nameMatchesAnEntry(const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos) {
        glob_t found;
        // GLOB_PERIOD: a wildcard matches a leading dot too, as it does on Windows.
        bool any = glob(wildcardPattern(name).c_str(), GLOB_NOSORT | GLOB_PERIOD, nullptr,
                        &found) == 0 &&
                   found.gl_pathc > 0;
        globfree(&found);
        return any;
    }
    struct stat entry;
    return lstat(name.c_str(), &entry) == 0;
}

bool isDirectory(const std::string& name) {
    struct stat entry;
    return stat(name.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode);
}

std::FILE* openForReading(const std::string& name) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    struct stat entry;
    if (file && (fstat(fileno(file), &entry) != 0 || S_ISDIR(entry.st_mode))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// unlink, not remove: an empty directory of that name must survive.
void deleteFile(const std::string& name) { unlink(name.c_str()); }

// One read of one byte: what follows on standard input is left for whoever reads it next.
void readOneCharacter() {
    char c;
    while (read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace platform
