/*
 * Lists the Braille tables liblouis has and picks the one that suits the server's locale.
 * offeredTables and tableForLocale hold the rules and reach liblouis only through the functions
 * passed to them; BrailleTables passes the real calls, makes them with louis held, and keeps each
 * result for good. serverDefault builds on installed, which takes the lock itself, so louis must
 * not be held when either is called.
 */
#include "braille/braille_tables.h"

#include <liblouis/liblouis.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "settings/text.h"

namespace {

// The default table carries no metadata of its own.
constexpr const char* defaultTableLabel = "English, U.S., contracted";

std::string baseName(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    return std::string(slash == std::string_view::npos ? file : file.substr(slash + 1));
}

// Takes no lock: installed already holds louis when this runs, and a thread cannot take that mutex
// twice. liblouis's text is the caller's to free, so it is copied first.
std::optional<std::string> louisInfo(const std::string& file, const char* key) {
    char* value = lou_getTableInfo(file.c_str(), key);
    if (!value) return std::nullopt;
    std::string text(trimmed(value));
    std::free(value);
    return text;
}

// The default table's place: beside the tables liblouis lists, where it is one of them.
std::string defaultTableFile(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        // Tables may come from several folders; the first folder that holds the default wins.
        const std::filesystem::path beside =
            std::filesystem::path(file).parent_path() / defaultBrailleTable;
        std::error_code error;
        if (std::filesystem::exists(beside, error)) return beside.string();
    }
    // The bare name leaves it to liblouis to search for the table.
    return defaultBrailleTable;
}

}  // namespace

std::vector<BrailleTable> offeredTables(const std::vector<std::string>& files,
                                        const TableInfo& info) {
    std::vector<BrailleTable> tables;
    bool defaultListed = false;
    for (const std::string& file : files) {
        // A table for reading Braille back is no use to an embosser.
        if (info(file, "direction").value_or("") == "backward") continue;
        std::optional<std::string> label = info(file, "index-name");
        // Without an index name there is nothing to show people. The default is skipped here too
        // if it has none, and comes back below with a label of its own.
        if (!label || label->empty()) continue;
        defaultListed = defaultListed || baseName(file) == defaultBrailleTable;
        tables.push_back({file, *label});
    }
    // Keeps the list from ever being empty, even when liblouis lists no files; serverDefault
    // counts on finding the default in it.
    if (!defaultListed) tables.push_back({defaultTableFile(files), defaultTableLabel});
    // All labels are counted before one is changed, or the first of two equal ones would stay
    // bare. Two tables "German" from a.ctb and b.ctb become "German (a.ctb)" and "German (b.ctb)".
    std::map<std::string, int> uses;
    for (const BrailleTable& table : tables) ++uses[table.label];
    for (BrailleTable& table : tables) {
        if (uses[table.label] > 1) table.label += " (" + baseName(table.file) + ")";
    }
    std::sort(tables.begin(), tables.end(),
              [](const BrailleTable& a, const BrailleTable& b) { return a.label < b.label; });
    return tables;
}

const std::vector<BrailleTable>& BrailleTables::installed() {
    // installed_ is filled once and not changed afterwards, so callers may read the returned
    // reference without a lock.
    std::call_once(installedRead, [this] {
        RankedLock lock(louis);
        // Its notes on the tables it indexes are for its own developers.
        lou_setLogLevel(LOU_LOG_ERROR);
        std::vector<std::string> files;
        if (char** listed = lou_listTables()) {
            // The list ends with a null pointer; each name and the array itself are separate
            // allocations to free.
            for (char** file = listed; *file; ++file) {
                files.emplace_back(*file);
                std::free(*file);
            }
            std::free(listed);
        }
        installed_ = offeredTables(files, louisInfo);
    });
    return installed_;
}

std::optional<BrailleTable> BrailleTables::installedTable(std::string_view file) {
    if (file.empty()) return std::nullopt;
    for (const BrailleTable& table : installed()) {
        if (table.file == file) return table;
        // A table named without its folder, as liblouis finds it.
        if (file.find('/') == std::string_view::npos && baseName(table.file) == file) return table;
    }
    return std::nullopt;
}

std::optional<LocaleLanguage> localeLanguage(std::string_view locale) {
    // Cuts the encoding and the modifier: "de_AT.UTF-8" leaves "de_AT", which becomes "de" and
    // "de-AT".
    const std::size_t end = locale.find_first_of(".@");
    locale = locale.substr(0, end);
    const std::size_t underscore = locale.find('_');
    std::string language(locale.substr(0, underscore));
    if (language.empty() || language == "C" || language == "POSIX") return std::nullopt;
    for (char& c : language) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    LocaleLanguage result{language, ""};
    if (underscore != std::string_view::npos) {
        std::string region(locale.substr(underscore + 1));
        // A region with anything but letters is dropped and the language kept: "es_419" gives "es"
        // with no region. A language with such characters gives nothing at all.
        bool letters = !region.empty();
        for (char& c : region) {
            letters = letters && std::isalpha(static_cast<unsigned char>(c));
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (letters) result.region = language + "-" + region;
    }
    return result;
}

std::string tableForLocale(std::string_view locale,
                           const std::function<std::optional<std::string>(const std::string&)>& find) {
    const std::optional<LocaleLanguage> language = localeLanguage(locale);
    if (!language) return defaultBrailleTable;
    // Other English regions go on to the search: en_GB asks for region en-GB first, then for
    // English alone.
    if (language->language == "en" && (language->region.empty() || language->region == "en-US")) {
        return defaultBrailleTable;
    }
    // liblouis matches a region only where a table names one: most name their language alone.
    const std::string query = "language:" + language->language + " type:literary";
    if (!language->region.empty()) {
        if (std::optional<std::string> table = find(query + " region:" + language->region)) {
            return *table;
        }
    }
    return find(query).value_or(defaultBrailleTable);
}

const std::string& BrailleTables::serverDefault() {
    // Needs a flag of its own: installed runs inside this call, and waiting there on the same flag
    // would never end.
    std::call_once(defaultFound, [this] {
        std::string locale;
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            // An empty variable counts as unset: with LC_ALL empty and LANG "de_DE.UTF-8", German
            // is looked for.
            if (value && *value) {
                locale = value;
                break;
            }
        }
        installed();  // liblouis indexes its tables once, there
        const std::string found = tableForLocale(locale, [this](const std::string& query) {
            RankedLock lock(louis);
            char* file = lou_findTable(query.c_str());
            if (!file) return std::optional<std::string>();
            std::string name = file;
            std::free(file);
            return std::optional<std::string>(name);
        });
        // Only an offered table: one liblouis found for reading back would emboss nothing sound.
        const std::optional<BrailleTable> offered = installedTable(found);
        // value() cannot fail here, as offeredTables puts the default in every list. The file is
        // kept as listed, usually with its folder.
        serverDefault_ = offered ? offered->file : installedTable(defaultBrailleTable).value().file;
    });
    return serverDefault_;
}
