#include <io.h>
#include <windows.h>

#include <cstdio>
#include <utility>

#include "platform/platform.h"
#include "platform/windows_command_line.h"

namespace platform {

const std::string_view pathSeparators = "\\/:";
const bool fullPathsBeginWithSlash = false;

namespace {

std::wstring wideFrom(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), size);
    return wide;
}

// Text that is not valid UTF-8 gets U+FFFD in place of each bad byte, which no code page holds.
std::wstring widened(std::string_view text) { return wideFrom(CP_UTF8, text); }

// The text in the ANSI code page, never by best fit: what it cannot hold becomes '?' and sets
// lost. A UTF-8 code page holds everything and takes no flags.
std::string inAnsiCodePage(const std::wstring& wide, bool& lost) {
    lost = false;
    if (wide.empty()) return {};
    const bool utf8CodePage = GetACP() == CP_UTF8;
    const DWORD flags = utf8CodePage ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* defaultUsed = utf8CodePage ? nullptr : &usedDefault;
    const int length = static_cast<int>(wide.size());
    int size = WideCharToMultiByte(CP_ACP, flags, wide.data(), length, nullptr, 0, nullptr,
                                   defaultUsed);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), length, text.data(), size, nullptr,
                        defaultUsed);
    lost = usedDefault != FALSE;
    return text;
}

}  // namespace

std::string utf8(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    narrow.pop_back();  // the terminating NUL
    return narrow;
}

// Nothing to prepare: a write to a closed pipe fails here instead of ending the process, and a
// missing standard handle is never handed to a file we open.
void prepareConsole() {}

std::string fromSystemCodePage(std::string_view bytes) {
    return utf8(wideFrom(CP_ACP, bytes).c_str());
}

bool writeText(std::FILE* stream, std::string_view text) {
    const std::wstring wide = widened(text);
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode;
    if (GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        DWORD written = 0;
        return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                             nullptr) &&
               written == wide.size();
    }
    bool lost;
    const std::string bytes = inAnsiCodePage(wide, lost);
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

bool childReceivesExactly(const std::string& text) {
    bool lost;
    inAnsiCodePage(widened(text), lost);
    return !lost;
}

std::string shortPath(const std::string& name) {
    const std::wstring wide = widened(name);
    DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring shortened(size, L'\0');
    DWORD length = GetShortPathNameW(wide.c_str(), shortened.data(), size);
    if (length == 0 || length >= size) return {};
    shortened.resize(length);
    return utf8(shortened.c_str());
}

std::string ownExecutablePath(const char* argv0) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return argv0 ? argv0 : "";
        if (length < path.size()) {
            path.resize(length);
            return utf8(path.c_str());
        }
        path.resize(2 * path.size());  // truncated: try again with more room
    }
}

namespace {

// The 8.3 form holds no blank on a file system that makes short names, so the child's C
// runtime reads it as one word; without short names the path stays as it is.
std::string programArgumentZero(const std::string& path) {
    std::string shortened = shortPath(path);
    return shortened.empty() ? path : shortened;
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

bool isDriveRoot(const std::wstring& name) {
    return name.size() == 3 && name[1] == L':' && (name[2] == L'\\' || name[2] == L'/') &&
           GetDriveTypeW(name.c_str()) != DRIVE_NO_ROOT_DIR;
}

bool opensForReading(const std::wstring& name) {
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

}  // namespace

// The wide call with a command line whose every argument the caller has checked the ANSI code
// page holds, so the child's own conversion gives back exactly these bytes.
int32_t runProgram(const std::vector<std::string>& args) {
    const std::string& path = args.front();
    std::vector<std::string> arguments(args.begin() + 1, args.end());
    std::wstring commandLine = widened(windowsCommandLine(programArgumentZero(path), arguments));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritableStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritableStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritableStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    // Made suspended, and let go only when no stop was asked for meanwhile: a Ctrl+C that came
    // after the caller last looked must not let a whole copy go out.
    if (!CreateProcessW(widened(path).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &child)) {
        return -1;
    }
    const bool stopping = stopRequest() != StopRequest::none;
    if (stopping) {
        TerminateProcess(child.hProcess, 1);
    } else {
        ResumeThread(child.hThread);
    }
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    if (stopping) {
        CloseHandle(child.hProcess);
        return -1;
    }
    DWORD status;
    bool known = GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    // Read as signed: 0xC0000005 and the like are failures.
    return known ? static_cast<int32_t>(status) : -1;
}

bool nameMatchesAnEntry(const std::string& name) {
    const std::wstring wide = widened(name);
    WIN32_FIND_DATAW entry;
    HANDLE found = FindFirstFileW(wide.c_str(), &entry);
    if (found != INVALID_HANDLE_VALUE) {
        FindClose(found);
        return true;
    }
    // A drive root has no directory entry, nor has a device such as NUL or COM1.
    return isDriveRoot(wide) || opensForReading(wide);
}

bool isDirectory(const std::string& name) {
    DWORD attributes = GetFileAttributesW(widened(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::FILE* openForReading(const std::string& name) {
    return _wfopen(widened(name).c_str(), L"rb");
}

void deleteFile(const std::string& name) { DeleteFileW(widened(name).c_str()); }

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
    const std::wstring name = widened(fileName_);
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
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
                       GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES);
    return busy ? LockAttempt::heldByAnother : LockAttempt::cannotBeMade;
}

}  // namespace platform
