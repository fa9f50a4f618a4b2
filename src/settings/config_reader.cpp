/*
 * Reads the configuration files of a run and writes the recognised keys straight into one shared
 * settings object, so a later line or file overwrites an earlier one. Each file is opened, cut
 * into lines, decoded and split into key and value, and a callback then applies the entry. That
 * splitting does not depend on what the callback does with an entry. A bad number ends the whole
 * run of files, while an unreadable file only ends itself.
 */
#include "settings/config_reader.h"

#include <cstdio>
#include <optional>

#include "platform/platform.h"
#include "settings/integer.h"
#include "settings/text.h"

namespace {

constexpr int carriageReturn = 13;
constexpr int ctrlZ = 26;
constexpr std::size_t lineBufferSize = 256;  // a line may hold 255 characters

// Removes one comma at most: "7,," becomes "7,".
std::string_view withoutTrailingComma(std::string_view value) {
    if (!value.empty() && value.back() == ',') value.remove_suffix(1);
    return value;
}

// What is wrong with a value, as the message names it; nothing when the key was applied.
using ValueProblem = std::optional<std::string_view>;
constexpr std::string_view notANumber = "Invalid number";

// Sets one key; says what is wrong when its value is not the number it must be.
ValueProblem applyKey(std::string_view key, std::string_view value, TCommandline& settings) {
    // Keys are compared exactly, so they must arrive lowercased. An unknown key matches no branch
    // and counts as no problem, which lets the translator's own keys pass.
    if (key == "port") {
        settings.port = "COM" + std::string(value);
    } else if (key == "baudrate") {
        // The file gives the rate in units of 10 baud.
        std::optional<int32_t> tens = toInt32(value);
        if (!tens) return notANumber;
        // Checked before multiplying, because signed overflow is undefined: 214748364 still passes
        // and gives 2147483640, 214748365 is refused.
        if (*tens > INT32_MAX / 10) return "Number too large";
        if (*tens < INT32_MIN / 10) return "Number too small";
        settings.baudRate = *tens * 10;
    } else if (key == "parity") {
        std::optional<int32_t> parity = toInt32(value);
        if (!parity) return notANumber;
        // A number outside 0 to 2 is no error; the parity set earlier stays.
        if (*parity >= 0 && *parity <= 2) settings.parity = *parity;
    } else if (key == "wordlength") {
        std::optional<int32_t> length = toInt32(value);
        if (!length) return notANumber;
        settings.wordLength = static_cast<int8_t>(*length);
    } else if (key == "pause") {
        std::optional<bool> pause = pauseValue(value);
        if (!pause) return notANumber;
        settings.pause = *pause;
    } else if (key == "debug") {
        // Any value but "on" turns debug off, without an error.
        settings.debug = lowercased(value) == "on";
    } else if (key == "copies") {
        std::optional<int32_t> copies = toInt32(value);
        if (!copies) return notANumber;
        settings.copies = *copies;
    } else if (key == "reset") {
        settings.resetCount = countResetItems(value);
    } else if (key == "pausecommand") {
        settings.pauseCommand = std::string(withoutTrailingComma(value));
    }
    return std::nullopt;
}

// Splits one line into its entry, if it has one, and hands it on.
SettingsStatus splitLine(std::string_view bytes, int lineNumber, const ConfigEntryHandler& handle) {
    // When the character is absent, find gives npos and substr keeps the whole line.
    bytes = bytes.substr(0, bytes.find('\0'));
    bytes = bytes.substr(0, bytes.find(';'));
    // The file is text in the system code page, written by the user's editor or the translator.
    const std::string line = platform::fromSystemCodePage(bytes);
    // Only the first '=' separates: "a=b=c" has the key "a" and the value "b=c".
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return SettingsStatus::ok;
    std::string key = lowercased(trimmed(std::string_view(line).substr(0, equals)));
    // Both views point into strings local to this call, so a handler must copy what it wants to
    // keep.
    return handle(key, trimmed(std::string_view(line).substr(equals + 1)), lineNumber);
}

}  // namespace

// The items are views into the caller's text, which must outlive them. ",27,64," is cut down to
// "27,64" before it is split.
std::vector<std::string_view> resetItems(std::string_view value) {
    value = withoutTrailingComma(trimmed(value));
    if (!value.empty() && value.front() == ',') value.remove_prefix(1);
    return commaSeparated(value);
}

int32_t countResetItems(std::string_view value) {
    return static_cast<int32_t>(resetItems(value).size());
}

std::optional<std::string_view> configValueProblem(std::string_view key, std::string_view value) {
    // Runs the real assignment on throwaway settings, so this check and the reader cannot
    // disagree.
    TCommandline scratch;
    return applyKey(key, value, scratch);
}

SettingsStatus forEachConfigEntry(std::FILE* in, const ConfigEntryHandler& handle,
                                  Console& console) {
    std::string line;
    int lineNumber = 1;
    for (;;) {
        int c = std::getc(in);
        bool endOfFile = c == EOF || c == ctrlZ;
        // getc returns EOF for a read error too; the unfinished line is then dropped instead of
        // being applied.
        if (endOfFile && std::ferror(in)) break;
        if (endOfFile || c == '\n') {
            SettingsStatus status = splitLine(line, lineNumber, handle);
            // The end of the file comes through here as well, so a last line without a line end
            // still counts.
            if (status != SettingsStatus::ok || endOfFile) return status;
            line.clear();
            ++lineNumber;
            continue;
        }
        if (c == carriageReturn) continue;
        line.push_back(static_cast<char>(c));
        // Tested after the append: 255 characters pass, the 256th gives up. Entries from earlier
        // lines have already been handed on and stay applied.
        if (line.size() == lineBufferSize) break;
    }
    console.out("Configuration file seems fishy. Skipped reading!\n");
    return SettingsStatus::unreadable;
}

SettingsStatus readConfigStream(std::FILE* in, std::string_view fileName, TCommandline& settings,
                                Console& console) {
    auto apply = [&](std::string_view key, std::string_view value, int lineNumber) {
        ValueProblem problem = applyKey(key, value, settings);
        if (!problem) return SettingsStatus::ok;
        console.err("ERROR: " + std::string(*problem) + " \"" + std::string(value) + "\" for key " +
                    std::string(key) + " in " + std::string(fileName) + " line " +
                    std::to_string(lineNumber) + "\n");
        return SettingsStatus::invalidNumber;
    };
    return forEachConfigEntry(in, apply, console);
}

SettingsStatus readConfigFile(const std::string& name, TCommandline& settings, Console& console) {
    // Binary mode: line ends and Ctrl-Z are handled above, the same on every platform. C stdio
    // rather than a file stream: the streams' locale machinery would double the start-up cost.
    std::FILE* in = platform::openForReading(name);
    if (!in) {
        console.err("ERROR: Cannot open configuration file " + name + "\n");
        return SettingsStatus::unreadable;
    }
    SettingsStatus status = readConfigStream(in, name, settings, console);
    std::fclose(in);
    return status;
}

std::vector<std::string> configurationFiles(const std::vector<std::string>& arguments) {
    std::vector<std::string> files{"tactform.ini"};
    for (const std::string& argument : arguments) {
        if (!argument.empty() && argument[0] == '@') files.push_back(argument.substr(1));
    }
    return files;
}

SettingsStatus readConfiguration(const std::vector<std::string>& arguments,
                                 TCommandline& settings, Console& console) {
    for (const std::string& name : configurationFiles(arguments)) {
        // An unreadable file falls through to the next one, keeping whatever it had already set.
        if (readConfigFile(name, settings, console) == SettingsStatus::invalidNumber) {
            return SettingsStatus::invalidNumber;
        }
    }
    return SettingsStatus::ok;
}

void applyPauseSwitch(TCommandline& settings) {
    // Acts on the values of this moment, so it belongs after the last source that can change
    // either field.
    if (!settings.pause) settings.pauseCommand.clear();
}

std::optional<bool> pauseValue(std::string_view value) {
    if (value.empty()) return true;
    std::optional<int32_t> number = toInt32(value);
    if (!number) return std::nullopt;
    // Negative numbers and 2 also mean on, whereas the /PAUSE option accepts only 1.
    return *number != 0;
}

bool pausesWithoutCommand(const TCommandline& settings) {
    return settings.pause && settings.pauseCommand.empty();
}
