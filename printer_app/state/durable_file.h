// A file replaced whole or not at all: what a full disk, a crash or a kill during the write
// leaves is the old file, never a part of the new one.
#pragma once

#include <functional>
#include <optional>
#include <string>

// The name beside path that a new version of it is written under before it takes path's place.
std::string freshFileOf(const std::string& path);

// Writes text to path's fresh file, then commitFile. Nothing when path now holds text; else
// why not, and path is as it was.
std::optional<std::string> replaceFile(const std::string& path, const std::string& text);

// Flushes path's fresh file to the disk, checks that it reads back whole (as whole() says;
// nothing when it is, else why not), then renames it over path and flushes the folder. Nothing
// when path is now the fresh file; else why not, and path is as it was.
std::optional<std::string> commitFile(
    const std::string& path,
    const std::function<std::optional<std::string>(const std::string&)>& whole);

// The whole of a file; nothing when it cannot be read (errno says why).
std::optional<std::string> readWholeFile(const std::string& path);

// Flushes a file or a folder to the disk; false when that failed.
bool syncPath(const std::string& path);
