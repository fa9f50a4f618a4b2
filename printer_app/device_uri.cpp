/*
 * Splits a device URI into the serial device and an optional settings file, giving nothing unless
 * both are absolute paths.
 */
#include "device_uri.h"

namespace {

constexpr std::string_view configQuery = "?config=";

// A lone "/" is too short to pass.
bool absolutePath(const std::string& path) { return path.size() >= 2 && path[0] == '/'; }

}  // namespace

std::optional<DeviceTarget> deviceTarget(std::string_view uri) {
    if (uri.substr(0, deviceScheme.size()) != deviceScheme ||
        uri.substr(deviceScheme.size(), 1) != ":") {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(deviceScheme.size() + 1);
    DeviceTarget target;
    std::size_t query = rest.find('?');
    target.device = rest.substr(0, query);
    if (query != std::string_view::npos) {
        // Any query but ?config= rejects the whole URI; an empty file name after it fails the path
        // check.
        if (rest.substr(query, configQuery.size()) != configQuery) return std::nullopt;
        target.settingsFile = rest.substr(query + configQuery.size());
        if (!absolutePath(target.settingsFile)) return std::nullopt;
    }
    if (!absolutePath(target.device)) return std::nullopt;
    return target;
}
