#pragma once

#include <cstdio>
#include <memory>
#include <string>

// An unnamed temporary file holding text, read from its start; removed when released.
inline std::unique_ptr<std::FILE, int (*)(std::FILE*)> temporaryTextFile(const std::string& text) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    if (file) {
        std::fwrite(text.data(), 1, text.size(), file.get());
        std::rewind(file.get());
    }
    return file;
}
