/*
 * Keeps a printer's few editable settings in an ini file of its own, which takes the place of the
 * configuration file named by its device URI. Reading picks whichever file is in effect and passes
 * its text through the configuration reader, keeping the editable keys. Saving checks the values
 * first, carries over the other lines of the file in effect, appends the new values and swaps the
 * result in by a rename. The folder is shared by all of this, so setSettingsFolder has to be
 * called before anything else here.
 */
#include "printer_settings.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "embosser_device.h"
#include "platform/console.h"
#include "settings/config_reader.h"

namespace {

constexpr char ctrlZ = 26;

std::string& folder() {
    static std::string path;
    return path;
}

// Named by the printer's ID: printer 3 has printer-3-settings.ini.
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

// The line number lets saveSettings drop the very lines that set an editable key.
struct Entry {
    std::string key, value;
    int line;
};

// The entries of a settings file's text, as the configuration reader splits it; nothing when
// it gives the text up.
std::optional<std::vector<Entry>> entriesOf(const std::string& text) {
    // The stream reads the string's own memory, so text must stay alive until fclose; mode "rb"
    // means the const_cast leads to no write.
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    // fmemopen may refuse a length of zero, and an empty text is a valid file without entries, not
    // a failure.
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

// An empty file gives an empty string and one that cannot be opened gives nothing, so callers can
// tell them apart.
std::optional<std::string> contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool editable(const std::string& key) {
    for (const std::string& k : editableSettingKeys()) {
        if (k == key) return true;
    }
    return false;
}

// Empty when the device URI gives no target; callers take that as no file.
std::string configFileOf(pappl_printer_t* printer) {
    std::optional<DeviceTarget> target = deviceTarget(papplPrinterGetDeviceURI(printer));
    return target ? target->settingsFile : "";
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so done moves on by what it took, and an
        // interrupted call is tried again.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes text beside path and renames it over path once it is on the disk.
std::optional<std::string> replaceFile(const std::string& path, const std::string& text) {
    // The scratch file lies in the same folder because rename cannot cross file systems. Within
    // one it replaces the file in a single step, so a reader finds either the old settings or the
    // new, whole.
    std::string scratch = path + ".XXXXXX";
    int fd = mkstemp(scratch.data());
    if (fd < 0) return "Cannot write the settings in " + folder() + ": " + std::strerror(errno);
    bool written = writeAll(fd, text) && fsync(fd) == 0;
    // Kept now, since close may change errno before the message is made.
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written || rename(scratch.c_str(), path.c_str()) != 0) {
        // With written still true it was the rename that failed, so its errno is the one to
        // report.
        if (written) error = errno;
        unlink(scratch.c_str());
        return "Cannot write the settings " + path + ": " + std::strerror(error);
    }
    // The rename itself must reach the disk too.
    int dir = open(folder().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return std::nullopt;
}

}  // namespace

void setSettingsFolder(const std::string& path) { folder() = path; }

const std::vector<std::string>& editableSettingKeys() {
    // saveSettings also writes the keys in this order.
    static const std::vector<std::string> keys{"pause",    "pausecommand", "reset",
                                               "baudrate", "parity",       "wordlength"};
    return keys;
}

// The saved file replaces the configuration file entirely; the two are never merged. That is why
// saveSettings copies the other lines across.
std::string settingsFileInEffect(pappl_printer_t* printer, const std::string& configFile) {
    const std::string saved = savedFile(printer);
    return exists(saved) ? saved : configFile;
}

SettingValues settingsInEffect(pappl_printer_t* printer) {
    SettingValues values;
    const std::string file = settingsFileInEffect(printer, configFileOf(printer));
    if (file.empty()) return values;
    std::optional<std::string> text = contents(file);
    if (!text) return values;
    // As a job reads it: what follows Ctrl-Z is not there, and a later line wins.
    std::optional<std::vector<Entry>> entries = entriesOf(text->substr(0, text->find(ctrlZ)));
    if (!entries) return values;
    for (const Entry& entry : *entries) {
        if (editable(entry.key)) values[entry.key] = entry.value;
    }
    return values;
}

std::optional<std::string> settingProblem(const std::string& key, const std::string& value) {
    // An empty value means the setting is left out: saveSettings writes no line for it.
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

// The values are the full set of editable settings, not a change to the old ones: a key that is
// absent or empty loses its line. If the file sets baudrate and parity and only baudrate is given,
// parity is gone afterwards. Everything is checked before anything is written.
std::optional<std::string> saveSettings(pappl_printer_t* printer, const SettingValues& values) {
    for (const auto& [key, value] : values) {
        if (!editable(key)) return "No setting " + key;
        if (std::optional<std::string> problem = settingProblem(key, value)) {
            return key + ": " + *problem;
        }
    }
    // The lines of the file in effect that set anything else stay as they are: the translator
    // reads the same file.
    std::string kept;
    const std::string current = settingsFileInEffect(printer, configFileOf(printer));
    if (std::optional<std::string> text = current.empty() ? std::nullopt : contents(current)) {
        // Settings are appended at the end, and after a Ctrl-Z they would not be read, so the text
        // is cut there.
        const std::string readable = text->substr(0, text->find(ctrlZ));
        if (std::optional<std::vector<Entry>> entries = entriesOf(readable)) {
            std::set<int> replaced;
            for (const Entry& entry : *entries) {
                if (editable(entry.key)) replaced.insert(entry.line);
            }
            std::istringstream lines(readable);
            std::string line;
            // Counts from 1 and must agree with the reader's line numbers, or the wrong lines are
            // dropped.
            for (int number = 1; std::getline(lines, line); ++number) {
                // getline takes off only the "\n", so a "\r" stays with its line. A last line
                // without an end gains one, which keeps the first appended key off it.
                if (replaced.count(number) == 0) kept += line + "\n";
            }
        }
    }
    std::string text = kept;
    for (const std::string& key : editableSettingKeys()) {
        auto found = values.find(key);
        if (found != values.end() && !found->second.empty()) {
            text += key + "=" + found->second + "\r\n";
        }
    }
    // The result goes to the printer's own file even when the lines came from the configuration
    // file, and that file is in effect from then on.
    return replaceFile(savedFile(printer), text);
}
