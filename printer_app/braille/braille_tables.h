// The Braille tables an embosser may use: liblouis's installed tables, each named as people name
// it, and the table a new embosser starts with.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/ranked_mutex.h"

struct BrailleTable {
    std::string file;   // what liblouis and the translator are given
    std::string label;  // e.g. "German, uncontracted"
};

// The table every job used before tables could be chosen, and the default where the server's
// language has none.
inline constexpr const char* defaultBrailleTable = "en-us-g2.ctb";

// What liblouis says of a table: its metadata's value for a key, nothing when it has none.
using TableInfo = std::function<std::optional<std::string>(const std::string& file,
                                                           const char* key)>;

// The tables offered, sorted by label: those of files listing a forward direction or none, each
// labelled with its index name; the default is among them. Two tables of one label are told
// apart by their files' names.
std::vector<BrailleTable> offeredTables(const std::vector<std::string>& files, const TableInfo& info);


// The language of a locale name such as "de_AT.UTF-8": "de" and the region "de-AT"; nothing for
// "C", "POSIX" or an empty name.
struct LocaleLanguage {
    std::string language, region;
};
std::optional<LocaleLanguage> localeLanguage(std::string_view locale);

// The table a new embosser starts with on a server in that locale: liblouis's best literary table
// for its region, else for its language (find answers a liblouis query), U.S. English contracted
// for English without a region or of the U.S., and the default where liblouis has none.
std::string tableForLocale(std::string_view locale,
                           const std::function<std::optional<std::string>(const std::string&)>& find);

// The tables installed on this server, and the one for its language, each read from liblouis
// once, when first asked for.
class BrailleTables {
public:
    // As liblouis lists them.
    const std::vector<BrailleTable>& installed();

    // The offered table of that file; nothing when none is.
    std::optional<BrailleTable> installedTable(std::string_view file);

    // The table for this server's language (LC_ALL, LC_MESSAGES, then LANG).
    const std::string& serverDefault();

private:
    // liblouis keeps its index and its tables in globals of its own.
    RankedMutex louis{LockRank::brailleLibrary, "liblouis"};
    std::once_flag installedRead, defaultFound;
    std::vector<BrailleTable> installed_;
    std::string serverDefault_;
};
