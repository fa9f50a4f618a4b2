// A fresh scratch folder under the system's temporary folder, removed with everything in it
// when the test is done. Every test suite makes its scratch files here, never in the checkout
// or in the current directory.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;  // the bytes of a file that must exist
    bool has(const std::string& name) const;

private:
    void remove();
    std::string path_;  // empty once moved from
};
