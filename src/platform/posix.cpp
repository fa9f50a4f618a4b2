#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

#include "platform/platform.h"

extern char** environ;

namespace platform {

const std::string_view pathSeparators = "/";
const bool fullPathsBeginWithSlash = true;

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

namespace {

volatile sig_atomic_t caughtSignal = 0;

extern "C" void noteSignal(int number) { caughtSignal = number; }

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, number);
    return set;
}

}  // namespace

int32_t runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The stop signals wait while we decide: one that came after the caller last looked must
    // not let a child start, and a whole copy go out, after the user asked to stop.
    const sigset_t stops = stopSignals();
    sigset_t unblocked;
    sigprocmask(SIG_BLOCK, &stops, &unblocked);
    if (caughtSignal != 0) {
        sigprocmask(SIG_SETMASK, &unblocked, nullptr);
        return -1;
    }
    // A child starts with the default SIGPIPE, not with the one this program ignores, and
    // with the stop signals as open to it as they were to us.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &unblocked);
    posix_spawnattr_setflags(&attributes,
                             static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    pid_t child;
    int spawnError = posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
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

std::string fromSystemCodePage(std::string_view bytes) { return std::string(bytes); }

// Names are looked up as Windows looks them up, so that a command line finds the same files on
// both: only the last part of a name may hold wildcards, and a name that ends in a separator
// names no entry, unless it is the root.
bool nameMatchesAnEntry(const std::string& name) {
    const std::size_t lastSeparator = name.find_last_of(pathSeparators);
    if (lastSeparator != std::string::npos) {
        if (lastSeparator + 1 == name.size()) {
            return name.find_first_not_of(pathSeparators) == std::string::npos;
        }
        if (name.find_first_of("*?") < lastSeparator) return false;
    }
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
    while (read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR && caughtSignal == 0) {
    }
}

void catchStopRequests() {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous;
        if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
        struct sigaction action{};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: a wait for input ends. A child is still waited for, as runProgram
        // waits again after EINTR. A child's exec resets the handler to the default.
        action.sa_flags = 0;
        sigaction(number, &action, nullptr);
    }
}

StopRequest stopRequest() {
    switch (caughtSignal) {
        case 0: return StopRequest::none;
        case SIGTERM: return StopRequest::terminate;
        case SIGHUP: return StopRequest::consoleClosed;
        default: return StopRequest::interrupt;
    }
}

// The shell or spooler that started us learns from the status that we were interrupted.
void endAsStopRequested() {
    const int number = caughtSignal;
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
    _exit(128 + number);  // not reached: the default action of each of them ends the process
}

FolderLock::FolderLock(std::string fileName) : fileName_(std::move(fileName)) {}

// Removed while still held: a run waiting on this file finds it gone and makes a new one.
FolderLock::~FolderLock() {
    if (held_ < 0) return;
    unlink(fileName_.c_str());
    close(static_cast<int>(held_));
}

// flock is let go by the system when the last descriptor closes, a killed process's too; the
// descriptor is not handed to children, which would otherwise keep a dead run's lock alive.
// flock needs no write access: opened for reading, the file serves every user, whoever made it
// and whatever the umask left of its mode.
LockAttempt FolderLock::tryTake() {
    for (;;) {
        int fd = open(fileName_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            struct stat entry;
            return lstat(fileName_.c_str(), &entry) == 0 ? LockAttempt::cannotBeOpened
                                                         : LockAttempt::cannotBeMade;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            close(fd);
            return busy ? LockAttempt::heldByAnother : LockAttempt::cannotBeMade;
        }
        // The run before us may have removed the file between our open and our lock: the lock
        // counts only on the file that still bears the name.
        struct stat held, named;
        if (fstat(fd, &held) == 0 && stat(fileName_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            held_ = fd;
            return LockAttempt::taken;
        }
        close(fd);
    }
}

}  // namespace platform
