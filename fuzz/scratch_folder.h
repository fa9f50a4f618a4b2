// Shared by the fuzz targets whose reader takes a file's path: a private folder, made at the
// first input in the temporary folder and removed with what is in it when the fuzzer exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

class ScratchFolder {
public:
    static ScratchFolder& get() {
        static ScratchFolder* folder = new ScratchFolder;
        return *folder;
    }

    const std::string& path() const { return path_; }

    // The bytes as the file name in the folder; its path.
    std::string write(const char* name, const uint8_t* data, std::size_t size) const {
        const std::string file = path_ + "/" + name;
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) std::abort();
        return file;
    }

    // What an input left behind goes before the next.
    void empty() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            std::filesystem::remove_all(entry.path());
        }
    }

private:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tactwrap-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        std::atexit([] { std::filesystem::remove_all(get().path_); });
    }

    std::string path_;
};
