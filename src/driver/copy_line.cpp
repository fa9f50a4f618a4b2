/*
 * Writes and reads back the progress line; both directions share the bullet and ellipsis, so a
 * change to either stays in step.
 */
#include "driver/copy_line.h"

#include "settings/text.h"

namespace {
constexpr std::string_view bullet = "* ";
constexpr std::string_view ellipsis = "...";
}  // namespace

std::string copyLine(int32_t number, int32_t copies) {
    return std::string(bullet) + "Copy " + std::to_string(number) + " of " +
           std::to_string(copies) + std::string(ellipsis);
}

std::optional<std::string> copyProgress(std::string_view line) {
    const std::string_view intro = "* Copy ";
    // The line must hold intro and ellipsis without overlap, at least 10 characters; the text
    // between them is not checked.
    if (!startsWith(line, intro) || line.size() < intro.size() + ellipsis.size() ||
        line.substr(line.size() - ellipsis.size()) != ellipsis) {
        return std::nullopt;
    }
    // Only the bullet goes, not the whole intro, so the word "Copy" stays in the result.
    line.remove_prefix(bullet.size());
    line.remove_suffix(ellipsis.size());
    return std::string(line);
}
