#include "recognition/recognition_language.h"

#include <cctype>
#include <utility>

namespace {

constexpr const char* english = "eng";

// liblouis names a table after its language's two-letter code (ISO 639-1); Tesseract names its
// data after the three-letter one (ISO 639-2/T).
// Arrays rather than pointers: the table is constant data from the start.
struct Language {
    char twoLetters[3];  // liblouis's
    char tesseract[4];
    char name[16];
};

// "nb" and "no" share "nor" and have the same English name, so languageName gives the same answer
// whichever it meets first.
constexpr Language languages[] = {
    {"ar", "ara", "Arabic"}, {"bg", "bul", "Bulgarian"}, {"ca", "cat", "Catalan"},
    {"cs", "ces", "Czech"}, {"cy", "cym", "Welsh"}, {"da", "dan", "Danish"},
    {"de", "deu", "German"}, {"el", "ell", "Greek"}, {"en", "eng", "English"},
    {"eo", "epo", "Esperanto"}, {"es", "spa", "Spanish"}, {"et", "est", "Estonian"},
    {"fa", "fas", "Persian"}, {"fi", "fin", "Finnish"}, {"fr", "fra", "French"},
    {"ga", "gle", "Irish"}, {"he", "heb", "Hebrew"}, {"hi", "hin", "Hindi"},
    {"hr", "hrv", "Croatian"}, {"hu", "hun", "Hungarian"}, {"is", "isl", "Icelandic"},
    {"it", "ita", "Italian"}, {"ko", "kor", "Korean"}, {"lt", "lit", "Lithuanian"},
    {"lv", "lav", "Latvian"}, {"mt", "mlt", "Maltese"}, {"nb", "nor", "Norwegian"},
    {"nl", "nld", "Dutch"}, {"no", "nor", "Norwegian"}, {"pl", "pol", "Polish"},
    {"pt", "por", "Portuguese"}, {"ro", "ron", "Romanian"}, {"ru", "rus", "Russian"},
    {"sk", "slk", "Slovak"}, {"sl", "slv", "Slovenian"}, {"sr", "srp", "Serbian"},
    {"sv", "swe", "Swedish"}, {"tr", "tur", "Turkish"}, {"uk", "ukr", "Ukrainian"},
    {"vi", "vie", "Vietnamese"},
};

// The language code a table's file name starts with: "de" of "de-g2.ctb", "en" of
// "/usr/share/liblouis/tables/en_US.tbl".
std::string_view codeOf(std::string_view table) {
    const std::size_t slash = table.rfind('/');
    if (slash != std::string_view::npos) table.remove_prefix(slash + 1);
    // Stops at the first character that is no letter, so "de-g2.ctb" gives "de" and "unicode.dis"
    // gives "unicode". The cast is needed because std::isalpha is undefined for negative values,
    // which a plain char may have.
    std::size_t end = 0;
    while (end < table.size() && std::isalpha(static_cast<unsigned char>(table[end]))) ++end;
    return table.substr(0, end);
}

}  // namespace

std::string recognitionLanguage(std::string_view brailleTable,
                                const std::function<bool(const std::string&)>& installed) {
    // The list's translation tables follow its display table (unicode.dis), which names none.
    while (!brailleTable.empty()) {
        const std::size_t comma = brailleTable.find(',');
        const std::string_view table = brailleTable.substr(0, comma);
        // Without a comma the rest becomes empty and ends the loop; substr above has then taken
        // the whole remaining text.
        brailleTable = comma == std::string_view::npos ? "" : brailleTable.substr(comma + 1);
        std::string code(codeOf(table));
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const Language& language : languages) {
            // The whole code must match, so "unicode" finds nothing and the next table is tried:
            // "unicode.dis,fr-bfu-comp6.utb" arrives at "fra".
            if (code != language.twoLetters) continue;
            // A known language without its data ends the search with English; later tables are not
            // asked.
            return installed(language.tesseract) ? language.tesseract : english;
        }
    }
    return english;
}

std::string languageName(std::string_view tesseract) {
    for (const Language& language : languages) {
        if (tesseract == language.tesseract) return language.name;
    }
    return std::string(tesseract);
}
