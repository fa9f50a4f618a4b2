#include "recognition/recognition_language.h"

#include <cctype>
#include <utility>

namespace {

constexpr const char* english = "eng";

// liblouis names a table after its language's two-letter code (ISO 639-1); Tesseract names its
// data after the three-letter one (ISO 639-2/T).
constexpr std::pair<const char*, const char*> languages[] = {
    {"ar", "ara"}, {"bg", "bul"}, {"ca", "cat"}, {"cs", "ces"}, {"cy", "cym"}, {"da", "dan"},
    {"de", "deu"}, {"el", "ell"}, {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"et", "est"},
    {"fa", "fas"}, {"fi", "fin"}, {"fr", "fra"}, {"ga", "gle"}, {"he", "heb"}, {"hi", "hin"},
    {"hr", "hrv"}, {"hu", "hun"}, {"is", "isl"}, {"it", "ita"}, {"ko", "kor"}, {"lt", "lit"},
    {"lv", "lav"}, {"mt", "mlt"}, {"nb", "nor"}, {"nl", "nld"}, {"no", "nor"}, {"pl", "pol"},
    {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"}, {"sk", "slk"}, {"sl", "slv"}, {"sr", "srp"},
    {"sv", "swe"}, {"tr", "tur"}, {"uk", "ukr"}, {"vi", "vie"},
};

// The language code a table's file name starts with: "de" of "de-g2.ctb", "en" of
// "/usr/share/liblouis/tables/en_US.tbl".
std::string_view codeOf(std::string_view table) {
    const std::size_t slash = table.rfind('/');
    if (slash != std::string_view::npos) table.remove_prefix(slash + 1);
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
        brailleTable = comma == std::string_view::npos ? "" : brailleTable.substr(comma + 1);
        std::string code(codeOf(table));
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto& [twoLetters, tesseract] : languages) {
            if (code != twoLetters) continue;
            return installed(tesseract) ? tesseract : english;
        }
    }
    return english;
}
