// The administrator's password: kept only as a salted, slow hash (yescrypt, through the
// system's libcrypt), in a file only the server's user may read, replaced whole or not at all.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// Why password cannot be the administrator's (empty, or longer than libcrypt takes); nothing
// when it can.
std::optional<std::string> passwordProblem(const std::string& password);

// A new salted hash of password; nothing when libcrypt or the random source failed.
std::optional<std::string> hashPassword(const std::string& password);

// Whether password is the one hash was made from; nothing when libcrypt could not tell, with
// errno saying why. The hashes are compared in constant time.
std::optional<bool> passwordMatches(const std::string& password, const std::string& hash);

// Whether two secrets are equal, in a time that does not tell where they differ.
bool sameSecret(const std::string& a, const std::string& b);

// count bytes from the kernel's random source; false when it gave none.
bool fillRandom(unsigned char* bytes, std::size_t count);

// The password file. The server and the `password` sub-command each hold one on the same path;
// every question stats the file, so a password set by the other is seen at the next request.
class AdminPasswordFile {
public:
    explicit AdminPasswordFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool isSet();
    // False when no password is set; nothing when libcrypt could not tell (errno says why).
    std::optional<bool> matches(const std::string& password);
    // Grows each time the file is seen to hold another hash (set, changed or removed), so that
    // what was granted under the former password can end.
    std::uint64_t version();
    // Why the file cannot be used: no password counts as set then. Nothing when it can.
    std::optional<std::string> problem();
    // Sets the password; nothing when done, else why not, and the file is as it was.
    std::optional<std::string> set(const std::string& password);

private:
    // Reads the file again when it is not the one read last; the hash in effect.
    std::string current();

    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const Identity& other) const;
    };

    const std::string path_;
    std::mutex mutex_;
    std::optional<Identity> seen_;  // nothing: no file, or not read yet
    bool read_ = false;
    std::string hash_;
    std::optional<std::string> problem_;
    std::uint64_t version_ = 0;
};
