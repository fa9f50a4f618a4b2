/*
 * Starts a program with its standard streams tied to files, and reads those files back once it has
 * ended. The constructor writes the input file, opens the three inheritable handles and calls
 * CreateProcessW; wait() then blocks, takes the exit code and reads the captured text. A null
 * process handle means either that the start failed or that wait() has already finished, so the
 * destructor stops only a run that is still held.
 */
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/windows_command_line.h"
#include "test_process.h"

namespace fs = std::filesystem;

namespace {

std::wstring widened(const std::string& utf8) {
    return fs::u8path(utf8).wstring();
}

// The console as text: line ends as the program meant them.
std::string slurpText(const std::string& name) {
    std::string text;
    for (char c : textOfFile(name)) {
        // Only the one '\r' right before a '\n' goes: "a\r\r\n" becomes "a\r\n", and a lone '\r'
        // stays.
        if (c == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
        text.push_back(c);
    }
    return text;
}

bool sameName(const std::string& entry, const std::string& name) {
    // The size test comes first so that the index is in range. "Path=x" matches PATH, since
    // Windows ignores case in these names, but "PATHEXT=x" does not: its character 4 is 'E', not
    // '='.
    return entry.size() > name.size() && entry[name.size()] == '=' &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, entry.c_str(),
                          static_cast<int>(name.size()), name.c_str(),
                          static_cast<int>(name.size())) == CSTR_EQUAL;
}

// Ours with the request's variables set, as one block of NUL-ended entries.
std::string environmentBlock(const ProcessRequest& request) {
    std::vector<std::string> entries;
    char* ours = GetEnvironmentStringsA();
    // An empty entry ends the block. Each step skips the entry just copied and its NUL: 4
    // characters for "A=1".
    for (const char* e = ours; *e; e += entries.back().size() + 1) entries.emplace_back(e);
    FreeEnvironmentStringsA(ours);
    auto set = [&](const std::string& name, const std::string& value) {
        for (std::string& entry : entries) {
            if (sameName(entry, name)) {
                entry = name + "=" + value;
                return;
            }
        }
        entries.push_back(name + "=" + value);
    };
    for (const auto& [name, value] : request.environment) set(name, value);
    // Set last, so it wins over a PATH in the request's environment.
    if (!request.searchPath.empty()) set("PATH", request.searchPath);
    std::string block;
    for (const std::string& entry : entries) block += entry + '\0';
    // The extra NUL ends the block: A=1 and B=2 give "A=1\0B=2\0\0".
    return block + '\0';
}

// What a shell would hand to CreateProcess: a bare name found through the search path, a
// relative one taken from the directory the program is started in.
std::string applicationName(const ProcessRequest& request) {
    // An absolute program path replaces workDir here instead of being appended to it.
    if (request.searchPath.empty()) return (fs::path(request.workDir) / request.program).string();
    char found[MAX_PATH];
    DWORD length = SearchPathA(request.searchPath.c_str(), request.program.c_str(), nullptr,
                               MAX_PATH, found, nullptr);
    // SearchPathA returns 0 when nothing is found, and the size it needs when the buffer is too
    // small; in neither case does `found` hold a usable path.
    if (length == 0 || length >= MAX_PATH) throw std::runtime_error("not found: " + request.program);
    return found;
}

HANDLE openInherited(const std::string& name, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Sharing lets wait() read the output files while our own writing handles are still open.
    HANDLE handle = CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + name);
    return handle;
}

}  // namespace

struct StartedProcess::State {
    ProcessRequest request;
    std::string base;  // the captured streams' names, without the ending
    HANDLE input = nullptr, output = nullptr, error = nullptr;
    HANDLE process = nullptr;  // null when it could not be started
};

StartedProcess::StartedProcess(const ProcessRequest& request) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.request = request;
    s.base = captureBase(request);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is opened for the child.
    std::ofstream(s.base + "in", std::ios::binary) << request.stdinText;
    s.input = openInherited(s.base + "in", GENERIC_READ, OPEN_EXISTING);
    s.output = openInherited(s.base + "out", GENERIC_WRITE, CREATE_ALWAYS);
    // One handle for both streams shares one file position, as `> log 2>&1` does.
    s.error = request.mergeErrorIntoOutput
                  ? s.output
                  : openInherited(s.base + "err", GENERIC_WRITE, CREATE_ALWAYS);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = s.input;
    startup.hStdOutput = s.output;
    startup.hStdError = s.error;
    // Wide, as a user's shell starts it: the arguments may hold what no code page can.
    std::wstring commandLine = widened(windowsCommandLine(request.program, request.args));
    // Narrow characters are right here: without CREATE_UNICODE_ENVIRONMENT in the flags,
    // CreateProcessW reads the block as ANSI.
    std::string environment = environmentBlock(request);
    PROCESS_INFORMATION child{};
    const DWORD flags = request.ownConsole ? CREATE_NEW_CONSOLE : 0U;
    // A failed start does not throw: the handle stays null and wait() reports exit status -1.
    if (CreateProcessW(widened(applicationName(request)).c_str(), commandLine.data(), nullptr,
                       nullptr, TRUE, flags, environment.data(),
                       widened(request.workDir).c_str(), &startup, &child)) {
        CloseHandle(child.hThread);
        s.process = child.hProcess;
    }
}

StartedProcess::~StartedProcess() {
    State& s = *state_;
    if (s.process) {
        TerminateProcess(s.process, 1);  // a run a failed test gave up on
        // TerminateProcess returns before the process is gone, so this waits for its end and
        // closes its handle.
        wait();
    }
    CloseHandle(s.input);
    CloseHandle(s.output);
    // When merged, both names hold one handle, which must be closed only once.
    if (s.error != s.output) CloseHandle(s.error);
}

void StartedProcess::kill() { TerminateProcess(state_->process, 1); }

ProcessResult StartedProcess::wait() {
    State& s = *state_;
    ProcessResult result;
    if (s.process) {
        WaitForSingleObject(s.process, INFINITE);
        DWORD status;
        // The unsigned code is kept as an int, so 0xC0000005 shows as -1073741819.
        if (GetExitCodeProcess(s.process, &status)) result.exitStatus = static_cast<int>(status);
        CloseHandle(s.process);
        // A second wait() skips this block: it reads the files again but leaves the exit status at
        // -1.
        s.process = nullptr;
    }
    result.out = slurpText(s.base + "out");
    if (!s.request.mergeErrorIntoOutput) result.err = slurpText(s.base + "err");
    return result;
}

std::string childArgumentZero(const std::string& path) {
    const std::wstring wide = widened(path);
    // This first call returns the size with the NUL, the second the length without it. A result of
    // 0, as for a path that does not exist, falls back to the path as given.
    DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    std::wstring shortened(size, L'\0');
    DWORD length = size ? GetShortPathNameW(wide.c_str(), shortened.data(), size) : 0;
    if (length == 0 || length >= size) return path;
    shortened.resize(length);
    return fs::path(shortened).u8string();
}
