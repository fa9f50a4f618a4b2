/*
 * Makes a uniquely named directory under the system's temporary path, reads and writes whole files
 * in it, and deletes it with its contents on destruction.
 */
#include "temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tactwrap-tools-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the name is known only after it succeeds.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing here reveals a failed write, which the stream's destructor would hide.
    if (!out.flush()) throw std::runtime_error("cannot write " + name);
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    if (!in.is_open()) throw std::runtime_error("missing " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::has(const std::string& name) const { return std::filesystem::exists(*this / name); }
