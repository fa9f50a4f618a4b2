// A file replaced whole or not at all: what a full disk, a crash or a kill during the write
// leaves is the old file, never a part of the new one.
#pragma once

#include <optional>
#include <string>

// Writes text beside path, flushes it to the disk, reads it back, then renames it over path
// and flushes the folder. Nothing when path now holds text; else why not, and path is as it was.
std::optional<std::string> replaceFile(const std::string& path, const std::string& text);

// The whole of a file; nothing when it cannot be read (errno says why).
std::optional<std::string> readWholeFile(const std::string& path);

// Flushes a file or a folder to the disk; false when that failed.
bool syncPath(const std::string& path);
