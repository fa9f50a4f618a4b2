#include "device/printer_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "braille/braille_tables.h"
#include "device/braille_paper.h"
#include "device/embosser_device.h"
#include "platform/console.h"
#include "settings/config_reader.h"
#include "state/durable_file.h"

namespace {

constexpr char ctrlZ = 26;

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The reader's complaints about a file are for tactwrap's console; here only the entries count.
class Silent : public Console {
public:
    void out(std::string_view) override {}
    void err(std::string_view) override {}
};

struct Entry {
    std::string key, value;
    int line;
};

// The entries of a settings file's text, as the configuration reader splits it; nothing when
// it gives the text up.
std::optional<std::vector<Entry>> entriesOf(const std::string& text) {
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    // fmemopen may refuse a buffer of size zero, so an empty text is answered here as a file with
    // no entries.
    if (!in && text.empty()) return std::vector<Entry>{};
    if (!in) return std::nullopt;
    std::vector<Entry> entries;
    Silent silent;
    SettingsStatus status = forEachConfigEntry(
        in,
        [&](std::string_view key, std::string_view value, int line) {
            // Copied into strings, so that the entries do not depend on the reader's views after
            // the callback returns.
            entries.push_back({std::string(key), std::string(value), line});
            return SettingsStatus::ok;
        },
        silent);
    // Closed before the status is looked at, so that a text given up halfway releases the stream
    // too.
    std::fclose(in);
    if (status != SettingsStatus::ok) return std::nullopt;
    return entries;
}

// A settings file as a job reads it: its text up to Ctrl-Z, and its entries (a later one
// wins). Nothing when it cannot be read or the configuration reader gives it up; errno is 0
// in the second case.
struct SettingsText {
    std::string readable;
    std::vector<Entry> entries;
};

std::optional<SettingsText> readSettings(const std::string& path) {
    std::optional<std::string> text = readWholeFile(path);
    if (!text) return std::nullopt;
    // Without a Ctrl-Z, find returns npos and substr keeps the whole text.
    SettingsText settings{text->substr(0, text->find(ctrlZ)), {}};
    std::optional<std::vector<Entry>> entries = entriesOf(settings.readable);
    if (!entries) {
        // Marks the reader's refusal, so that saveSettings does not report an errno left by some
        // earlier call.
        errno = 0;
        return std::nullopt;
    }
    settings.entries = std::move(*entries);
    return settings;
}

// The pointer goes into the static list, so it stays good; a key not edited here gives null.
const EditableSetting* editable(const std::string& key) {
    for (const EditableSetting& setting : editableSettings()) {
        if (setting.key == key) return &setting;
    }
    return nullptr;
}

// False for unknown keys and also for translator options: a cellsperline line in a configuration
// file is neither read as a setting nor dropped on saving.
bool inConfiguration(const std::string& key) {
    const EditableSetting* setting = editable(key);
    return setting && !isTranslatorOption(*setting);
}

}  // namespace

std::string PrinterSettings::savedFile(pappl_printer_t* printer) const {
    return folder_ + "/printer-" + std::to_string(papplPrinterGetID(printer)) + "-settings.ini";
}

// The translator's options, one key=value line each.
std::string PrinterSettings::brailleFile(pappl_printer_t* printer) const {
    return folder_ + "/printer-" + std::to_string(papplPrinterGetID(printer)) + "-braille";
}

// The saved translator options; nothing when the file cannot be read (errno says why). A
// printer that has saved none has an empty set.
std::optional<SettingValues> PrinterSettings::readBraille(pappl_printer_t* printer) const {
    std::optional<std::string> text = readWholeFile(brailleFile(printer));
    if (!text) {
        if (errno == ENOENT) return SettingValues{};
        return std::nullopt;
    }
    SettingValues values;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const EditableSetting* setting = editable(key);
        if (equals != std::string::npos && setting && isTranslatorOption(*setting)) {
            values[key] = line.substr(equals + 1);
        }
    }
    return values;
}

namespace {

std::string configFileOf(pappl_printer_t* printer) {
    std::optional<DeviceUri> target = printerDeviceUri(printer);
    return target ? target->settingsFile : "";
}

// The printer offers one side and both sides turned on the long edge (driver.cpp).
pappl_sides_t papplSides(Sides sides) {
    return sides == Sides::twoSidedLongEdge ? PAPPL_SIDES_TWO_SIDED_LONG_EDGE
                                            : PAPPL_SIDES_ONE_SIDED;
}

Sides sidesOf(pappl_sides_t sides) {
    return sides == PAPPL_SIDES_TWO_SIDED_LONG_EDGE ? Sides::twoSidedLongEdge : Sides::oneSided;
}

}  // namespace

void PrinterSettings::setFolder(const std::string& path) { folder_ = path; }

const std::vector<EditableSetting>& editableSettings() {
    using Kind = EditableSetting::Kind;
    static const std::vector<EditableSetting> settings{
        {"pause", "Pause between copies",
         "The embosser stops between copies until it is told to go on.", Kind::onOff},
        {pauseCommandKey, "Pause command",
         "Byte values sent to the embosser between copies, separated by commas, as in "
         "tactform.ini: 27,80 is Esc P.", Kind::text},
        {"reset", "Reset sequence",
         "Byte values the translator writes after its header to reset the embosser, separated "
         "by commas, e.g. 27,64,0,27,82.", Kind::text},
        {"baudrate", "Baud rate, in tens of baud",
         "As in tactform.ini: 1920 means 19200 baud. Empty: 19200 baud.", Kind::text},
        {"parity", "Parity", "Empty: none.", Kind::parity},
        {"wordlength", "Word length", "Data bits. Empty: 8.", Kind::text},
        {"brailletable", "Braille table",
         "The language and grade of the Braille every job of this embosser is embossed in.",
         Kind::brailleTable},
        {"cellsperline", "Cells per line",
         "At most " + std::to_string(mostCellsPerLine) + " fit on the paper. Empty: " +
             std::to_string(defaultCellsPerLine) + ".",
         Kind::cells},
        {"linesperpage", "Lines per page",
         "At most " + std::to_string(mostLinesPerPage) + " fit on the paper. Empty: " +
             std::to_string(defaultLinesPerPage) + ".",
         Kind::lines},
        {"sides", "Sides",
         "For jobs that name no sides. Both sides take half the paper. Plain Braille (BRF) and "
         "embosser files keep the sides they were made for.",
         Kind::sides},
    };
    return settings;
}

bool isTranslatorOption(const EditableSetting& setting) {
    using Kind = EditableSetting::Kind;
    return setting.kind == Kind::brailleTable || setting.kind == Kind::cells ||
           setting.kind == Kind::lines || setting.kind == Kind::sides;
}

std::optional<std::string> copiesWithoutPause(const SettingValues& values) {
    // The values as tactwrap reads them: by the configuration reader, then the pause switch.
    std::string text;
    for (const auto& [key, value] : values) {
        if (inConfiguration(key)) text += key + "=" + value + "\r\n";
    }
    TCommandline settings;
    if (std::FILE* in = text.empty() ? nullptr : fmemopen(text.data(), text.size(), "rb")) {
        Silent silent;
        readConfigStream(in, "", settings, silent);
        std::fclose(in);
    }
    applyPauseSwitch(settings);
    if (!pausesWithoutCommand(settings)) return std::nullopt;
    return "Pause between copies is on, but no pause command is set: copies follow each other "
           "with no pause.";
}

std::string PrinterSettings::fileInEffect(pappl_printer_t* printer,
                                          const std::string& configFile) const {
    const std::string saved = savedFile(printer);
    return exists(saved) ? saved : configFile;
}

SettingValues PrinterSettings::inEffect(pappl_printer_t* printer) const {
    SettingValues values = readBraille(printer).value_or(SettingValues{});
    const std::string file = fileInEffect(printer, configFileOf(printer));
    if (file.empty()) return values;
    std::optional<SettingsText> settings = readSettings(file);
    if (!settings) return values;
    for (const Entry& entry : settings->entries) {
        if (inConfiguration(entry.key)) values[entry.key] = entry.value;
    }
    return values;
}

std::optional<std::string> PrinterSettings::problem(const std::string& key,
                                                    const std::string& value) {
    if (value.empty()) return std::nullopt;
    const EditableSetting* setting = editable(key);
    if (setting && setting->kind == EditableSetting::Kind::brailleTable) {
        if (tables_.installedTable(value)) return std::nullopt;
        return "No Braille table of this name is installed: \"" + value + "\"";
    }
    if (setting && setting->kind == EditableSetting::Kind::sides) {
        if (sidesOfKeyword(value)) return std::nullopt;
        return "Choose one side or both sides of the paper (one-sided or two-sided-long-edge): \"" +
               value + "\"";
    }
    if (setting && isTranslatorOption(*setting)) {
        return brailleCountProblem(setting->kind == EditableSetting::Kind::cells, value);
    }
    if (std::optional<std::string_view> problem = configValueProblem(key, value)) {
        return std::string(*problem) + ": \"" + value + "\"";
    }
    // The value must come back from the file as it was given, as one entry of its own.
    std::optional<std::vector<Entry>> entries = entriesOf(key + "=" + value + "\r\n");
    if (!entries || entries->size() != 1 || entries->front().key != key ||
        entries->front().value != value) {
        return std::string("A settings file cannot hold this value as written: it must be one "
                           "line of at most 255 characters, without ';' and without spaces at "
                           "either end");
    }
    return std::nullopt;
}

std::optional<std::string> PrinterSettings::save(pappl_printer_t* printer,
                                                 const SettingValues& values) {
    std::optional<std::string> failed = write(printer, values);
    if (!failed) announceSides(printer);
    return failed;
}

void PrinterSettings::announceSides(pappl_printer_t* printer) {
    const BrailleInEffect braille = brailleInEffect(printer);
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    // Settings that cannot be read print nothing; the default stays what it was.
    if (braille.choice && data.sides_default != papplSides(braille.choice->sides)) {
        data.sides_default = papplSides(braille.choice->sides);
        papplPrinterSetDriverDefaults(printer, &data, 0, nullptr);
    }
    // Noted once told: a save callback meanwhile sees the former default as no change.
    RankedLock lock(announcedGuard);
    announced_[papplPrinterGetID(printer)] = data.sides_default;
}

void PrinterSettings::keepAnnouncedSides(pappl_printer_t* printer) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    bool toldHere = false;
    {
        RankedLock lock(announcedGuard);
        auto told = announced_.find(papplPrinterGetID(printer));
        if (told == announced_.end()) return;
        toldHere = told->second == data.sides_default;
        told->second = data.sides_default;
    }
    // No change over IPP; but what the printer was told may be behind its settings, which could
    // not be read then (as it was made) and can now.
    if (toldHere) {
        announceSides(printer);
        return;
    }
    const Sides announced = sidesOf(data.sides_default);
    SettingValues values = inEffect(printer);
    values["sides"] = sidesKeyword(announced);
    if (std::optional<std::string> failed = write(printer, values)) {
        papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR,
                        "Cannot keep sides-default=%s as the Sides setting: %s",
                        sidesKeyword(announced), failed->c_str());
        announceSides(printer);
    }
}

std::optional<std::string> PrinterSettings::write(pappl_printer_t* printer,
                                                  const SettingValues& values) {
    // Asked of PAPPL before the lock, which is held around no call into PAPPL.
    const std::string savedAt = savedFile(printer), brailleAt = brailleFile(printer);
    const std::string configFile = configFileOf(printer);
    RankedLock lock(saving);
    for (const auto& [key, value] : values) {
        if (!editable(key)) return "No setting " + key;
        if (std::optional<std::string> problem = this->problem(key, value)) {
            return key + ": " + *problem;
        }
    }
    // The lines of the file in effect that set anything else stay as they are: the translator
    // reads the same file.
    // Saved without them, the file in effect would lose them, so a file that cannot be read
    // stops the save.
    std::string kept;
    const std::string current = exists(savedAt) ? savedAt : configFile;
    if (!current.empty()) {
        std::optional<SettingsText> settings = readSettings(current);
        if (!settings) {
            return "Cannot read the settings in effect, " + current + ": " +
                   (errno ? std::strerror(errno) : "the configuration reader gives it up");
        }
        std::set<int> replaced;
        for (const Entry& entry : settings->entries) {
            if (inConfiguration(entry.key)) replaced.insert(entry.line);
        }
        std::istringstream lines(settings->readable);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            if (replaced.count(number) == 0) kept += line + "\n";
        }
    }
    std::string text = kept, braille;
    for (const EditableSetting& setting : editableSettings()) {
        auto found = values.find(setting.key);
        if (found == values.end() || found->second.empty()) continue;
        if (setting.kind == EditableSetting::Kind::brailleTable) {
            // Kept as the offered table's file, which the form then shows chosen.
            braille +=
                std::string(setting.key) + "=" + tables_.installedTable(found->second)->file + "\n";
        } else if (isTranslatorOption(setting)) {
            braille += std::string(setting.key) + "=" + found->second + "\n";
        } else {
            text += std::string(setting.key) + "=" + found->second + "\r\n";
        }
    }
    // Both files or neither: the Braille file written first goes back to what it was when the
    // other cannot be written.
    const std::optional<std::string> formerBraille = readWholeFile(brailleAt);
    if (!formerBraille && errno != ENOENT) {
        return "Cannot read the Braille settings in effect, " + brailleAt + ": " +
               std::strerror(errno);
    }
    if (std::optional<std::string> why = replaceFile(brailleAt, braille)) {
        return "Cannot save the settings: " + *why;
    }
    if (std::optional<std::string> why = replaceFile(savedAt, text)) {
        if (formerBraille) {
            replaceFile(brailleAt, *formerBraille);
        } else {
            std::remove(brailleAt.c_str());
        }
        return "Cannot save the settings: " + *why;
    }
    return std::nullopt;
}

BrailleChoice PrinterSettings::brailleChoice(const SettingValues& values) {
    return ::brailleChoice(values, tables_.serverDefault());
}

BrailleInEffect PrinterSettings::brailleInEffect(pappl_printer_t* printer) {
    std::optional<SettingValues> values = readBraille(printer);
    if (!values) {
        return {std::nullopt, "Cannot read the embosser's Braille settings, " +
                                  brailleFile(printer) + ": " + std::strerror(errno)};
    }
    for (const auto& [key, value] : *values) {
        if (std::optional<std::string> problem = this->problem(key, value)) {
            return {std::nullopt, "The embosser's Braille settings in " + brailleFile(printer) +
                                      " are no longer good: " + *problem};
        }
    }
    return {brailleChoice(*values), ""};
}
