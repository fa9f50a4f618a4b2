/*
 * Replaces a file by way of a sibling: replaceFile writes the new text there and hands over to
 * commitFile, which flushes it, reads it back, has it checked and renames it. The first step that
 * fails gives the reason and the later ones are skipped. The sibling's name is fixed for a path,
 * so two writers of one path must not overlap.
 */
#include "state/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// "state/x" gives "state", "/x" gives "/", and a bare "x" gives ".", the current folder.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string errorText() { return std::strerror(errno); }

// Writes all of text to fd; the reason when it could not.
std::optional<std::string> writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so each round goes on from done; an empty text
        // needs no round and succeeds.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errorText() : std::string("nothing written");
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close can change errno, which callers read to learn why the read failed.
            int error = errno;
            close(fd);
            errno = error;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

bool syncPath(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

std::string freshFileOf(const std::string& path) { return path + ".new"; }

std::optional<std::string> replaceFile(const std::string& path, const std::string& text) {
    const std::string fresh = freshFileOf(path);
    int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot create " + fresh + ": " + errorText();
    std::optional<std::string> why = writeAll(fd, text);
    // Some file systems report a failed write only at close; a reason found earlier is kept.
    if (close(fd) != 0 && !why) why = errorText();
    if (why) {
        unlink(fresh.c_str());
        return "cannot write " + fresh + ": " + *why;
    }
    return commitFile(path, [&](const std::string& written) -> std::optional<std::string> {
        if (written == text) return std::nullopt;
        return std::string("it differs from what was written");
    });
}

std::optional<std::string> commitFile(
    const std::string& path,
    const std::function<std::optional<std::string>(const std::string&)>& whole) {
    const std::string fresh = freshFileOf(path);
    std::optional<std::string> why;
    // Flushed before the rename, or a crash could leave path naming a file whose bytes never
    // reached the disk.
    if (!syncPath(fresh)) why = "cannot flush it: " + errorText();
    std::optional<std::string> written;
    if (!why && !(written = readWholeFile(fresh))) why = "cannot read it back: " + errorText();
    if (!why) why = whole(*written);
    if (!why && rename(fresh.c_str(), path.c_str()) != 0) why = errorText();
    if (why) {
        unlink(fresh.c_str());
        return "cannot write " + path + ": " + *why;
    }
    // The rename is a change to the folder, which needs a flush of its own to outlast a crash.
    if (!syncPath(folderOf(path))) return "cannot flush the folder of " + path + ": " + errorText();
    return std::nullopt;
}
