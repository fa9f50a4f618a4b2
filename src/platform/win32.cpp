#include <windows.h>

#include <cstdio>
#include <utility>

#include "platform/platform.h"
#include "platform/windows_command_line.h"

namespace platform {

const std::string_view pathSeparators = "\\/:";

// Nothing to prepare: a write to a closed pipe fails here instead of ending the process, and a
// missing standard handle is never handed to a file we open.
void prepareConsole() {}

std::string ownExecutablePath(const char* argv0) {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return argv0 ? argv0 : "";
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(2 * path.size());  // truncated: try again with more room
    }
}

namespace {

// The 8.3 form holds no blank on a file system that makes short names, so the child's C
// runtime reads it as one word; without short names the path stays as it is.
std::string shortPath(const std::string& path) {
    DWORD size = GetShortPathNameA(path.c_str(), nullptr, 0);
    if (size == 0) return path;
    std::string shortened(size, '\0');
    DWORD length = GetShortPathNameA(path.c_str(), shortened.data(), size);
    if (length == 0 || length >= size) return path;
    shortened.resize(length);
    return shortened;
}

// A child is given our standard handles, so they must be inheritable even when whoever
// started us handed them over as not.
HANDLE inheritableStdHandle(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    return handle;
}

bool isDriveRoot(const std::string& name) {
    return name.size() == 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/') &&
           GetDriveTypeA(name.c_str()) != DRIVE_NO_ROOT_DIR;
}

bool opensForReading(const std::string& name) {
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

}  // namespace

int32_t runProgram(const std::vector<std::string>& args) {
    const std::string& path = args.front();
    std::vector<std::string> arguments(args.begin() + 1, args.end());
    std::string commandLine = windowsCommandLine(shortPath(path), arguments);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritableStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritableStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritableStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &child)) {
        return -1;
    }
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status;
    bool known = GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    // Read as signed: 0xC0000005 and the like are failures.
    return known ? static_cast<int32_t>(status) : -1;
}

bool nameMatchesAnEntry(const std::string& name) {
    WIN32_FIND_DATAA entry;
    HANDLE found = FindFirstFileA(name.c_str(), &entry);
    if (found != INVALID_HANDLE_VALUE) {
        FindClose(found);
        return true;
    }
    // A drive root has no directory entry, nor has a device such as NUL or COM1.
    return isDriveRoot(name) || opensForReading(name);
}

bool isDirectory(const std::string& name) {
    DWORD attributes = GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void deleteFile(const std::string& name) { DeleteFileA(name.c_str()); }

// Through the C runtime, so an interactive console waits for Enter. Ctrl+C ends the read.
void readOneCharacter() { std::getchar(); }

namespace {

constexpr DWORD noEvent = 0xFFFFFFFF;
volatile LONG caughtEvent = static_cast<LONG>(noEvent);

// Runs on a thread of its own, which the system starts for each event.
BOOL WINAPI noteControlEvent(DWORD event) {
    InterlockedExchange(&caughtEvent, static_cast<LONG>(event));
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // A closed console ends the process as soon as this returns (or some seconds later in any
    // case): it waits instead, and the main thread ends the process once it has cleaned up.
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

// A process started with Ctrl+C turned off never sees it; the handler does not change that.
void catchStopRequests() { SetConsoleCtrlHandler(noteControlEvent, TRUE); }

StopRequest stopRequest() {
    switch (static_cast<DWORD>(InterlockedCompareExchange(&caughtEvent, 0, 0))) {
        case noEvent: return StopRequest::none;
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: return StopRequest::interrupt;
        default: return StopRequest::consoleClosed;  // closed, logged off, shut down
    }
}

void endAsStopRequested() {
    constexpr UINT endedByControlC = 0xC000013A;
    ExitProcess(endedByControlC);
}

FolderLock::FolderLock(std::string fileName) : fileName_(std::move(fileName)) {}

FolderLock::~FolderLock() {
    if (held_ != -1) CloseHandle(reinterpret_cast<HANDLE>(held_));
}

// No sharing at all: the file server enforces it for every machine on a network share. The
// system deletes the file when the handle closes, also when the process is killed, so nothing
// is left behind, and the handle is not inherited by the children.
LockAttempt FolderLock::tryTake() {
    HANDLE handle = CreateFileA(fileName_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE,
                                nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        held_ = reinterpret_cast<std::intptr_t>(handle);
        return LockAttempt::taken;
    }
    const DWORD error = GetLastError();
    // A lock file that is still there but refuses access is being deleted by its last holder.
    const bool busy = error == ERROR_SHARING_VIOLATION ||
                      (error == ERROR_ACCESS_DENIED &&
                       GetFileAttributesA(fileName_.c_str()) != INVALID_FILE_ATTRIBUTES);
    return busy ? LockAttempt::heldByAnother : LockAttempt::cannotBeMade;
}

}  // namespace platform
