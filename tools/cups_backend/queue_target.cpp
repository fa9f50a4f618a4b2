/*
 * Splits a device URI into device and settings file, refusing whatever does not fit the two
 * accepted forms.
 */
#include "queue_target.h"

namespace {

constexpr std::string_view scheme = "tactwrap:";
constexpr std::string_view configQuery = "?config=";

}  // namespace

std::optional<QueueTarget> queueTarget(std::string_view uri, std::string_view queue) {
    if (uri.substr(0, scheme.size()) != scheme) return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    QueueTarget target;
    std::size_t query = rest.find('?');
    if (query == std::string_view::npos) {
        target.device = rest;
        target.settingsFile = "/etc/tactwrap/" + std::string(queue) + ".ini";
    } else {
        // The query must begin with exactly ?config=; everything after it, further question marks
        // included, is the file name.
        if (rest.substr(query, configQuery.size()) != configQuery) return std::nullopt;
        target.device = rest.substr(0, query);
        target.settingsFile = rest.substr(query + configQuery.size());
        if (target.settingsFile.empty()) return std::nullopt;
    }
    // Checked for both forms: a relative path, or "/" alone, is refused.
    if (target.device.size() < 2 || target.device[0] != '/') return std::nullopt;
    return target;
}
