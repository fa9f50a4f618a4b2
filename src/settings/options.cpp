#include "settings/options.h"

#include <optional>
#include <string_view>

#include "settings/integer.h"
#include "settings/text.h"

namespace {

// Takes the next comma-separated field off the front of rest. The last field leaves
// nextDefault behind as the text of the field after it.
std::string_view takeField(std::string_view& rest, std::string_view nextDefault) {
    std::size_t comma = rest.find(',');
    std::string_view field = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? nextDefault : rest.substr(comma + 1);
    return field;
}

// /COMn:baud,word,stop,parity. Returns the field that is not a valid number, if any.
std::optional<std::string_view> applySerialOption(const std::string& key, std::string_view value,
                                                  TCommandline& settings) {
    // Five characters, whatever follows "/com": /COMPORT:9600 names the port "compo". The
    // sender is the one to refuse a port it does not have.
    settings.port = key.substr(1, 5);
    std::string_view rest = value;

    std::string_view field = takeField(rest, "8");
    std::optional<int32_t> baud = toInt32(field);
    if (!baud) return field;
    settings.baudRate = *baud;

    field = takeField(rest, "0");
    std::optional<int32_t> word = toInt32(field);
    if (!word) return field;
    settings.wordLength = static_cast<int8_t>(*word);

    field = takeField(rest, "N");
    std::optional<int32_t> stop = toInt32(field);
    if (!stop) return field;
    settings.stopBits = static_cast<int8_t>(*stop);

    // Only the letters n and o are tested: any other text, "none" or "odd" spelled out too,
    // means even parity. Existing command lines rely on that rule, so it stays as it is.
    std::string parity = lowercased(rest.substr(0, rest.find(',')));
    settings.parity = parity == "n" ? 0 : parity == "o" ? 1 : 2;
    return std::nullopt;
}

// An option's key, lowercased: the text before its first ':'.
std::string optionKey(const std::string& argument) {
    return lowercased(std::string_view(argument).substr(0, argument.find(':')));
}

// The options this program interprets, by key.
enum class OwnOption { none, help, serial, file, copies, raw, batch, debug, pause };

OwnOption ownOption(const std::string& key) {
    if (key == "/h") return OwnOption::help;
    if (key.compare(0, 4, "/com") == 0) return OwnOption::serial;
    if (key == "/file") return OwnOption::file;
    if (key == "/x") return OwnOption::copies;
    if (key == "/raw") return OwnOption::raw;
    if (key == "/batch") return OwnOption::batch;
    if (key == "/debug") return OwnOption::debug;
    if (key == "/pause") return OwnOption::pause;
    return OwnOption::none;
}

// Applies one option. Returns the text that is not a valid number, if any.
std::optional<std::string_view> applyOption(const std::string& argument, TCommandline& settings,
                                            std::vector<std::string>& passThrough) {
    std::size_t colon = argument.find(':');
    std::string key = optionKey(argument);
    std::string_view value =
        colon == std::string::npos ? std::string_view() : std::string_view(argument).substr(colon + 1);

    switch (ownOption(key)) {
        case OwnOption::help: settings.help = true; break;
        case OwnOption::serial: return applySerialOption(key, value, settings);
        case OwnOption::file:
            settings.tempFile = std::string(value);
            settings.mode = "tactform";
            passThrough.push_back(argument);
            break;
        case OwnOption::copies: {
            std::optional<int32_t> copies = toInt32(value);
            if (!copies) return value;
            settings.copies = *copies;
            break;
        }
        case OwnOption::raw: settings.mode = "COM"; break;
        case OwnOption::batch: break;  // the translator always gets exactly one /BATCH from us
        case OwnOption::debug: settings.debug = true; break;
        case OwnOption::pause: {
            // Unlike the configuration key, only exactly 1 turns pause on here.
            std::optional<int32_t> pause = value.empty() ? 1 : toInt32(value);
            if (!pause) return value;
            settings.pause = *pause == 1;
            break;
        }
        case OwnOption::none: passThrough.push_back(argument); break;
    }
    return std::nullopt;
}

// A full path as typed on POSIX: a second '/' with no ':' before it. Options that take a path
// as their value (/TAB:/usr/...) have their ':' before it; /DS has no second '/'.
bool looksLikeFullPath(const std::string& argument) {
    const std::size_t second = argument.find('/', 1);
    return second != std::string::npos && argument.find(':') > second;
}

}  // namespace

bool isOption(const std::string& argument, bool fullPathsBeginWithSlash) {
    if (argument.empty()) return false;
    if (argument[0] == '@' || argument[0] == '-') return true;
    if (argument[0] != '/') return false;
    // Our own options come first: /COM... stays the serial option, whatever follows.
    return !fullPathsBeginWithSlash || ownOption(optionKey(argument)) != OwnOption::none ||
           !looksLikeFullPath(argument);
}

bool asksForHelp(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (isOption(argument) && ownOption(optionKey(argument)) == OwnOption::help) return true;
    }
    return false;
}

OptionsOutcome parseOptions(const std::vector<std::string>& arguments, TCommandline& settings,
                            std::vector<std::string>& passThrough, Console& console,
                            bool fullPathsBeginWithSlash) {
    OptionsOutcome outcome;
    for (const std::string& argument : arguments) {
        if (argument.empty()) continue;
        if (isOption(argument, fullPathsBeginWithSlash)) {
            std::optional<std::string_view> badNumber = applyOption(argument, settings, passThrough);
            if (badNumber) {
                console.err("ERROR: Invalid number \"" + std::string(*badNumber) + "\" in option " +
                            argument + "\n");
                outcome.status = SettingsStatus::invalidNumber;
                return outcome;
            }
        } else if (settings.fileCount < TCommandline::maxFiles) {
            settings.files[settings.fileCount++] = argument;
        } else {
            // No blank before "will": the message is matched as it stands by existing scripts.
            console.err("Too many input files! Only the first " +
                        std::to_string(TCommandline::maxFiles) + "will be printed!\n");
            outcome.filesDropped = true;
        }
    }
    return outcome;
}
