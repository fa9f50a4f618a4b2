// Which language pictures are read in: the language of the embosser's Braille table, so that
// Tesseract knows the words and letters of the text it reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The Tesseract language (its data's name, e.g. "deu") for text embossed with brailleTable, a
// liblouis table list such as "de-g2.ctb" or "unicode.dis,fr-bfu-comp6.utb": the table's own
// language when installed(language) says its data is there, English otherwise and for a table
// that names no language.
std::string recognitionLanguage(std::string_view brailleTable,
                                const std::function<bool(const std::string&)>& installed);

// The language in English words, e.g. "German" for "deu"; the name as given for one not known.
std::string languageName(std::string_view tesseract);
