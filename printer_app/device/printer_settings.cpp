#include "device/printer_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>

#include "state/durable_file.h"
#include "device/embosser_device.h"
#include "platform/console.h"
#include "settings/config_reader.h"

namespace {

constexpr char ctrlZ = 26;

std::string& folder() {
    static std::string path;
    return path;
}

std::string savedFile(pappl_printer_t* printer) {
    return folder() + "/printer-" + std::to_string(papplPrinterGetID(printer)) + "-settings.ini";
}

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
    if (!in && text.empty()) return std::vector<Entry>{};
    if (!in) return std::nullopt;
    std::vector<Entry> entries;
    Silent silent;
    SettingsStatus status = forEachConfigEntry(
        in,
        [&](std::string_view key, std::string_view value, int line) {
            entries.push_back({std::string(key), std::string(value), line});
            return SettingsStatus::ok;
        },
        silent);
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
    SettingsText settings{text->substr(0, text->find(ctrlZ)), {}};
    std::optional<std::vector<Entry>> entries = entriesOf(settings.readable);
    if (!entries) {
        errno = 0;
        return std::nullopt;
    }
    settings.entries = std::move(*entries);
    return settings;
}

bool editable(const std::string& key) {
    for (const EditableSetting& setting : editableSettings()) {
        if (setting.key == key) return true;
    }
    return false;
}

std::string configFileOf(pappl_printer_t* printer) {
    std::optional<DeviceUri> target = parseDeviceUri(papplPrinterGetDeviceURI(printer));
    return target ? target->settingsFile : "";
}

}  // namespace

void setSettingsFolder(const std::string& path) { folder() = path; }

const std::vector<EditableSetting>& editableSettings() {
    using Kind = EditableSetting::Kind;
    static const std::vector<EditableSetting> settings{
        {"pause", "Pause between copies",
         "The embosser stops between copies until it is told to go on.", Kind::onOff},
        {"pausecommand", "Pause command",
         "Byte values sent to the embosser between copies, separated by commas, as in "
         "tactform.ini: 27,80 is Esc P.", Kind::text},
        {"reset", "Reset sequence",
         "Byte values the translator writes after its header to reset the embosser, separated "
         "by commas, e.g. 27,64,0,27,82.", Kind::text},
        {"baudrate", "Baud rate, in tens of baud",
         "As in tactform.ini: 1920 means 19200 baud. Empty: 19200 baud.", Kind::text},
        {"parity", "Parity", "Empty: none.", Kind::parity},
        {"wordlength", "Word length", "Data bits. Empty: 8.", Kind::text},
    };
    return settings;
}

std::string settingsFileInEffect(pappl_printer_t* printer, const std::string& configFile) {
    const std::string saved = savedFile(printer);
    return exists(saved) ? saved : configFile;
}

SettingValues settingsInEffect(pappl_printer_t* printer) {
    SettingValues values;
    const std::string file = settingsFileInEffect(printer, configFileOf(printer));
    if (file.empty()) return values;
    std::optional<SettingsText> settings = readSettings(file);
    if (!settings) return values;
    for (const Entry& entry : settings->entries) {
        if (editable(entry.key)) values[entry.key] = entry.value;
    }
    return values;
}

std::optional<std::string> settingProblem(const std::string& key, const std::string& value) {
    if (value.empty()) return std::nullopt;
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

std::optional<std::string> saveSettings(pappl_printer_t* printer, const SettingValues& values) {
    // Two saves at once would each read the file the other is replacing.
    static std::mutex saving;
    std::lock_guard<std::mutex> lock(saving);
    for (const auto& [key, value] : values) {
        if (!editable(key)) return "No setting " + key;
        if (std::optional<std::string> problem = settingProblem(key, value)) {
            return key + ": " + *problem;
        }
    }
    // The lines of the file in effect that set anything else stay as they are: the translator
    // reads the same file.
    // Saved without them, the file in effect would lose them, so a file that cannot be read
    // stops the save.
    std::string kept;
    const std::string current = settingsFileInEffect(printer, configFileOf(printer));
    if (!current.empty()) {
        std::optional<SettingsText> settings = readSettings(current);
        if (!settings) {
            return "Cannot read the settings in effect, " + current + ": " +
                   (errno ? std::strerror(errno) : "the configuration reader gives it up");
        }
        std::set<int> replaced;
        for (const Entry& entry : settings->entries) {
            if (editable(entry.key)) replaced.insert(entry.line);
        }
        std::istringstream lines(settings->readable);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            if (replaced.count(number) == 0) kept += line + "\n";
        }
    }
    std::string text = kept;
    for (const EditableSetting& setting : editableSettings()) {
        auto found = values.find(setting.key);
        if (found != values.end() && !found->second.empty()) {
            text += std::string(setting.key) + "=" + found->second + "\r\n";
        }
    }
    if (std::optional<std::string> why = replaceFile(savedFile(printer), text)) {
        return "Cannot save the settings: " + *why;
    }
    return std::nullopt;
}
