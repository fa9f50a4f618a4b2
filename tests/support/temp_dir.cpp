#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

// A random name that no one has made yet: create_directory fails on one that exists, so two
// tests, or two suites run side by side, never share a folder.
TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("tactwrap-test-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            // The owner's alone, as mkdtemp makes it; a test that shares it says so.
            fs::permissions(candidate, fs::perms::owner_all, error);
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder in " + base.string());
}

TempDir::~TempDir() { remove(); }

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

void TempDir::remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + name);
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    if (!in.is_open()) throw std::runtime_error("missing " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::has(const std::string& name) const { return fs::exists(*this / name); }
