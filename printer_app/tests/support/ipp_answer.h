// What ipptool -tv shows of an answer: its status and the attributes it displays.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The status of the (first) answer, e.g. "client-error-forbidden"; empty when none came.
inline std::string ippStatus(const std::string& output) {
    const std::string marker = "status-code = ";
    std::size_t at = output.find(marker);
    if (at == std::string::npos) return "";
    at += marker.size();
    return output.substr(at, output.find_first_of(" \n", at) - at);
}

// The first or the last value ipptool shows for an attribute ("job-id (integer) = 3"), if it
// shows one.
inline std::optional<std::string> shownAt(const std::string& output, const std::string& name,
                                          bool last) {
    std::size_t at = last ? output.rfind(name + " (") : output.find(name + " (");
    if (at == std::string::npos) return std::nullopt;
    at = output.find(" = ", at);
    if (at == std::string::npos) return std::nullopt;
    at += 3;
    return output.substr(at, output.find('\n', at) - at);
}

// How many times part occurs in text: an attribute in ipptool's output, a byte sequence on
// the line.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

inline std::optional<std::string> shown(const std::string& output, const std::string& name) {
    return shownAt(output, name, false);
}

inline std::optional<std::string> lastShown(const std::string& output, const std::string& name) {
    return shownAt(output, name, true);
}
