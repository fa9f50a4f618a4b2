#include <glob.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/platform.h"

extern char** environ;

namespace platform {

const std::string_view pathSeparators = "/";

std::string ownExecutablePath(const char* argv0) {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return argv0 ? argv0 : "";
    return std::string(path, static_cast<std::size_t>(length));
}

int32_t runProgram(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t child;
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // The status byte is read as signed, so exit(-1) counts as a failure.
    if (WIFEXITED(status)) return static_cast<int8_t>(WEXITSTATUS(status));
    return -1;
}

bool fileExists(const std::string& name) {
    if (name.find_first_of("*?") != std::string::npos) {
        glob_t found;
        bool any = glob(name.c_str(), GLOB_NOSORT, nullptr, &found) == 0 && found.gl_pathc > 0;
        globfree(&found);
        return any;
    }
    struct stat entry;
    return lstat(name.c_str(), &entry) == 0;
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
