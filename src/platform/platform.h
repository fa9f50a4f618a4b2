// What the program needs from the operating system. One implementation file per platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Characters that end a directory part of a path.
extern const std::string_view pathSeparators;

// True where a full path begins with '/', so that a command-line argument beginning with '/'
// may name a file rather than an option (isOption). Windows full paths begin with a drive or
// two backslashes, and there every argument beginning with '/' is an option.
extern const bool fullPathsBeginWithSlash;

// Called first in main. A standard stream that was closed at start gets a stand-in, so that
// no file opened later, by this program or by a child, takes its number: standard input then
// reads as empty, and writing to standard output or error fails as it would have. Output to a
// reader that has gone away becomes a write error instead of ending the run, so the
// temporary file is still deleted.
void prepareConsole();

#ifdef _WIN32
// The UTF-8 form of a wide text. Inside the program every text is UTF-8; the system's wide
// names are converted at the edges, so no character is lost on the way in.
std::string utf8(const wchar_t* text);
#endif

// Text a file holds in the system code page, as UTF-8. On POSIX bytes are taken as they are.
std::string fromSystemCodePage(std::string_view bytes);

// Writes text to standard output or error; false when the write failed. A Windows console
// shows the text as written; a file or pipe gets it in the ANSI code page, as the children
// write theirs into the same log, with '?' for any character that code page cannot hold.
bool writeText(std::FILE* stream, std::string_view text);

// True when a child started by runProgram receives text exactly. Windows children read their
// command line in the ANSI code page, which would turn a character it cannot hold into '?',
// a wildcard, or into a look-alike, even a quote that splits the argument. POSIX hands bytes on.
bool childReceivesExactly(const std::string& text);

// The short (8.3) form of an existing path, which is ASCII where the file system makes short
// names; empty when there is none.
std::string shortPath(const std::string& name);

// Full path of the running program's own file, whatever was typed to start it; argv0 when
// the system cannot tell.
std::string ownExecutablePath(const char* argv0);

// Starts the program file at args[0] (no search of the search path) with args, sharing the
// console and environment, and waits for it. Arguments a child does not receive exactly
// (childReceivesExactly) are the caller's to refuse; on Windows argument 0 goes by its short
// form. Exit status as a signed value; -1 when it cannot be started or is ended by a signal,
// and when a stop was requested (catchStopRequests) before it could start: then nothing starts.
int32_t runProgram(const std::vector<std::string>& args);

// True when a directory entry of that name exists, a file or a directory alike; a name with
// * or ? is true when any entry matches it. The user's files may be named with wildcards, and
// the children expand them, so a match is as good as the name itself.
bool nameMatchesAnEntry(const std::string& name);

// True when name is an existing directory.
bool isDirectory(const std::string& name);

// Opens a file for reading in binary mode; null when it cannot be opened or is a directory,
// which some systems open but no one can read as a file.
std::FILE* openForReading(const std::string& name);

// Removes one file by its exact name; failures are ignored.
void deleteFile(const std::string& name);

// Waits for one character on standard input and discards it; returns at end of input, or
// when a stop is requested.
void readOneCharacter();

// How the user asked the run to stop: Ctrl+C, Ctrl+Break or SIGINT; SIGTERM; a closed console
// or SIGHUP.
enum class StopRequest { none, interrupt, terminate, consoleClosed };

// From here on a stop request no longer ends the program at once: it is noted for
// stopRequest(), and a child that is running is still waited for. A signal that was ignored
// when the program started (a background job, nohup) stays ignored.
void catchStopRequests();

// The request noted since catchStopRequests(); none when there was none.
StopRequest stopRequest();

// Ends the program as the noted request would have ended it had it not been caught: on POSIX
// by the same signal, on Windows with the status of a program ended by Ctrl+C.
[[noreturn]] void endAsStopRequested();

enum class LockAttempt {
    taken,
    heldByAnother,
    cannotBeMade,    // no lock file and none can be made, e.g. in a folder we may not write to
    cannotBeOpened,  // the lock file is there, but this user may not open it
};

// One print at a time among the runs of this program that share a folder, and so its
// temporary file. The lock is a file of its own: the children open the temporary file by
// name, so a lock on that file would shut them out. The system lets go of the lock when its
// holder ends in any way, so no dead run ever blocks a later one. Every user who may print in
// the folder shares the lock, whoever made its file.
class FolderLock {
public:
    explicit FolderLock(std::string fileName);
    // Lets go of the lock and removes its file, when taken.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock unless another run holds it; never waits.
    LockAttempt tryTake();

private:
    std::string fileName_;
    std::intptr_t held_ = -1;  // the open lock file: a descriptor or a handle; -1 when not taken
};

}  // namespace platform
