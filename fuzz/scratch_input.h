// Shared by the fuzz targets whose reader takes a file's path: the input is written into a
// scratch folder of the targets' own (temp_dir.h), which goes when the fuzzer exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "temp_dir.h"

inline const TempDir& scratch() {
    static const TempDir folder;
    return folder;
}

// The bytes as the file name in the scratch folder; its path.
inline std::string writeInput(const char* name, const uint8_t* data, std::size_t size) {
    scratch().write(name, std::string(reinterpret_cast<const char*>(data), size));
    return scratch() / name;
}

// What an input left in the scratch folder goes before the next.
inline void emptyScratch() {
    for (const auto& entry : std::filesystem::directory_iterator(scratch().path())) {
        std::filesystem::remove_all(entry.path());
    }
}
