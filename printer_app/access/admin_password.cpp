/*
 * Hashes passwords with libcrypt, checks candidates against a stored hash and keeps that one hash
 * in a file. Setting a password validates it, hashes it under a fresh salt and replaces the file,
 * leaving the cached hash alone. The questions (set or not, match, version, problem) lock the
 * mutex and go through current(), which stats the file and reads it again only when it is not the
 * one seen last. A change made by this object and one made by another process are thus noticed in
 * the same way.
 */
#include "access/admin_password.h"

#include <crypt.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "state/durable_file.h"

namespace {

constexpr const char* hashMethod = "$y$";  // yescrypt, at libcrypt's default cost

// libcrypt's state is large (about 32 KB) and must start zeroed.
std::unique_ptr<crypt_data> freshCryptData() { return std::make_unique<crypt_data>(); }

// A hash as libcrypt writes one: a method prefix, then printable characters alone.
bool looksLikeHash(const std::string& text) {
    // "$y$" alone is three characters, so at least one must follow it. libcrypt's failure tokens
    // begin with '*', so the test for '$' turns them away too.
    if (text.size() < 4 || text[0] != '$' || text.size() >= CRYPT_OUTPUT_SIZE) return false;
    for (unsigned char c : text) {
        if (c <= ' ' || c >= 0x7f) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> passwordProblem(const std::string& password) {
    if (password.empty()) return std::string("Give a password: an empty one cannot be set.");
    // crypt_r reads a C string and would stop at the NUL: "ab\0cd" would get the hash of "ab", and
    // "ab" would then log in.
    if (password.find('\0') != std::string::npos) {
        return std::string("The password must not hold a NUL character.");
    }
    // libcrypt's limit counts the terminating NUL, so a password of exactly that size is already
    // one byte too long.
    if (password.size() >= CRYPT_MAX_PASSPHRASE_SIZE) {
        return "The password is too long: at most " +
               std::to_string(CRYPT_MAX_PASSPHRASE_SIZE - 1) + " bytes.";
    }
    return std::nullopt;
}

bool fillRandom(unsigned char* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        // getrandom may be interrupted by a signal or give fewer bytes than asked, so the loop
        // goes on from what it already has.
        const ssize_t n = getrandom(bytes + done, count - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> hashPassword(const std::string& password) {
    if (passwordProblem(password)) return std::nullopt;
    unsigned char random[32];
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // The random bytes become the salt, and the 0 asks for the method's default cost. setting then
    // holds method, cost and salt in the form crypt_r reads.
    if (!fillRandom(random, sizeof random) ||
        !crypt_gensalt_rn(hashMethod, 0, reinterpret_cast<const char*>(random), sizeof random,
                          setting, sizeof setting)) {
        return std::nullopt;
    }
    std::unique_ptr<crypt_data> data = freshCryptData();
    const char* hash = crypt_r(password.c_str(), setting, data.get());
    if (!hash || !looksLikeHash(hash)) return std::nullopt;
    return std::string(hash);
}

std::optional<bool> passwordMatches(const std::string& password, const std::string& hash) {
    // A malformed hash or a password that could never have been set is a plain mismatch, not a
    // failure to tell.
    if (!looksLikeHash(hash) || passwordProblem(password)) return false;
    std::unique_ptr<crypt_data> data = freshCryptData();
    // Cleared so that an error left by an earlier call is not taken for the reason when crypt_r
    // fails.
    errno = 0;
    // The stored hash serves as the setting: crypt_r takes method, cost and salt from its front,
    // so hashes made at another cost still check.
    const char* made = crypt_r(password.c_str(), hash.c_str(), data.get());
    // libcrypt answers a hash it cannot compute (out of memory, say) with a failure token.
    if (!made || !looksLikeHash(made)) return std::nullopt;
    return sameSecret(made, hash);
}

bool sameSecret(const std::string& a, const std::string& b) {
    const std::size_t length = a.size() > b.size() ? a.size() : b.size();
    // The lengths must count on their own: the shorter text is padded with zeros below, so "ab"
    // and "ab\0" would otherwise seem equal. volatile keeps the compiler from leaving the loop
    // once a difference is known.
    volatile unsigned char differs = a.size() != b.size();
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        differs = differs | (x ^ y);
    }
    return differs == 0;
}

// An inode number can be used again after a file is replaced, so size and modification time are
// compared as well.
bool AdminPasswordFile::Identity::operator==(const Identity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

// The caller must hold mutex_, because this rewrites the cached hash, problem and version.
std::string AdminPasswordFile::current() {
    struct stat status;
    std::optional<Identity> now;
    int statError = 0;
    if (stat(path_.c_str(), &status) == 0) {
        now = Identity{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    } else {
        statError = errno;
    }
    // A new version is always a new file (durable_file renames it into place).
    if (read_ && now == seen_ && !statError) return hash_;
    read_ = true;
    seen_ = now;
    problem_.reset();
    std::string hash;
    // A missing file is the ordinary state before a password is set: the hash is empty and there
    // is no problem to report.
    if (statError && statError != ENOENT) {
        problem_ = "cannot read " + path_ + ": " + std::strerror(statError);
    } else if (now) {
        std::optional<std::string> text = readWholeFile(path_);
        if (!text) {
            problem_ = "cannot read " + path_ + ": " + std::strerror(errno);
        } else {
            // Only the first line counts; without a line end, find gives npos and the whole text
            // is taken.
            hash = text->substr(0, text->find('\n'));
            if (!looksLikeHash(hash)) {
                problem_ = path_ + " holds no password hash";
                hash.clear();
            }
        }
    }
    // The version follows the hash, not the file: touching the file changes nothing. With a hash
    // at the first look it becomes 1, after removal 2, after a new password 3.
    if (hash != hash_) {
        hash_ = hash;
        ++version_;
    }
    return hash_;
}

bool AdminPasswordFile::isSet() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !current().empty();
}

std::optional<bool> AdminPasswordFile::matches(const std::string& password) {
    std::string hash;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hash = current();
    }
    // The slow hash runs outside the lock: the other requests need not wait for it.
    if (hash.empty()) return false;
    return passwordMatches(password, hash);
}

std::uint64_t AdminPasswordFile::version() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Called for its effect: version_ is only up to date once the file has been looked at.
    current();
    return version_;
}

std::optional<std::string> AdminPasswordFile::problem() {
    std::lock_guard<std::mutex> lock(mutex_);
    current();
    return problem_;
}

std::optional<std::string> AdminPasswordFile::set(const std::string& password) {
    if (std::optional<std::string> problem = passwordProblem(password)) return problem;
    std::optional<std::string> hash = hashPassword(password);
    if (!hash) return "cannot make the password's hash: " + std::string(std::strerror(errno));
    // Locked only now, so that the slow hash above holds nobody up.
    std::lock_guard<std::mutex> lock(mutex_);
    // replaceFile creates the file for its owner alone (0600).
    return replaceFile(path_, *hash + "\n");
}
