#include "embosser_file.h"

#include "settings/integer.h"

namespace embosser_file {

namespace {

constexpr std::string_view lineEnd = "\r\n";

// The value of "name=" on its own line within the header text; nothing when absent.
std::optional<int32_t> field(std::string_view text, std::string_view name) {
    std::string key = std::string(lineEnd) + std::string(name) + "=";
    std::size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(at + key.size());
    return toInt32(rest.substr(0, rest.find(lineEnd)));
}

}  // namespace

std::string header(const HeaderFields& fields) {
    std::string text(signature);
    text += "cells-per-line=" + std::to_string(fields.format.cellsPerLine) + "\r\n";
    text += "lines-per-page=" + std::to_string(fields.format.linesPerPage) + "\r\n";
    text += "reset-bytes=" + std::to_string(fields.resetCount) + "\r\n";
    text.resize(headerBeforeReset, '\0');
    return text;
}

std::optional<HeaderFields> readHeader(std::string_view bytes) {
    if (bytes.size() < headerBeforeReset || bytes.substr(0, signature.size()) != signature) {
        return std::nullopt;
    }
    // The fields start after the signature's own line end, so each is found after a line end.
    std::string_view text = bytes.substr(signature.size() - lineEnd.size(), headerBeforeReset);
    std::optional<int32_t> cells = field(text, "cells-per-line");
    std::optional<int32_t> lines = field(text, "lines-per-page");
    std::optional<int32_t> reset = field(text, "reset-bytes");
    if (!cells || !lines || !reset || *reset < 0) return std::nullopt;
    return HeaderFields{{*cells, *lines}, static_cast<std::size_t>(*reset)};
}

}  // namespace embosser_file
