#include "recognition/text_reader.h"

#include <tesseract/resultiterator.h>

#include <cctype>
#include <filesystem>
#include <memory>

#include "recognition/recognition_language.h"
#include "recognition/recognition_limits.h"

namespace {

constexpr const char* english = "eng";

// A page is blank when nearly all of it is its background, the commonest shade: a light grey
// print or a faded scan is read, a scanner's even grey is not, and light on dark is seen too.
bool blankPage(const unsigned char* grey, unsigned width, unsigned height,
               std::size_t bytesPerLine) {
    unsigned long long shades[256] = {};
    for (unsigned y = 0; y < height; ++y) {
        const unsigned char* line = grey + y * bytesPerLine;
        for (unsigned x = 0; x < width; ++x) ++shades[line[x]];
    }
    int background = 0;
    for (int shade = 1; shade < 256; ++shade) {
        if (shades[shade] > shades[background]) background = shade;
    }
    unsigned long long marked = 0;
    for (int shade = 0; shade < 256; ++shade) {
        if (shade <= background - inkContrast || shade >= background + inkContrast) {
            marked += shades[shade];
        }
    }
    return marked * blankPageRatio < static_cast<unsigned long long>(width) * height;
}

// A letter or a digit of any script: every byte of a character past ASCII is one of those
// or a mark, which Tesseract does not make of specks.
bool holdsLetterOrDigit(const char* word) {
    for (const char* c = word; *c; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte >= 0x80 || std::isalnum(byte)) return true;
    }
    return false;
}

}  // namespace

TextReader::TextReader(std::string_view brailleTable) {
    // English is always there; its data's folder tells which other languages are.
    if (api_.Init(nullptr, english) != 0) {
        problem_ = "Tesseract has no data for English (Debian: tesseract-ocr-eng)";
        return;
    }
    const std::string folder = api_.GetDatapath();
    language_ = recognitionLanguage(brailleTable, [&](const std::string& language) {
        std::error_code error;
        return std::filesystem::exists(folder + "/" + language + ".traineddata", error);
    });
    if (language_ != english && api_.Init(nullptr, language_.c_str()) != 0) {
        problem_ = "Tesseract cannot load its data for " + language_;
        return;
    }
    // Its progress and warnings would bury the one line that says what went wrong.
    api_.SetVariable("debug_file", "/dev/null");
    api_.SetPageSegMode(tesseract::PSM_AUTO);
}

PageReading TextReader::read(const unsigned char* grey, unsigned width, unsigned height,
                             std::size_t bytesPerLine, unsigned dpi) {
    PageReading reading;
    if (blankPage(grey, width, height, bytesPerLine)) {
        reading.blank = true;
        return reading;
    }
    api_.SetImage(grey, static_cast<int>(width), static_cast<int>(height), 1,
                  static_cast<int>(bytesPerLine));
    api_.SetSourceResolution(static_cast<int>(dpi));
    if (api_.Recognize(nullptr) == 0) {
        std::unique_ptr<char[]> text(api_.GetUTF8Text());
        if (text) reading.text = text.get();
        reading.confidence = api_.MeanTextConf();
        std::unique_ptr<tesseract::ResultIterator> words(api_.GetIterator());
        if (words) {
            do {
                std::unique_ptr<char[]> word(words->GetUTF8Text(tesseract::RIL_WORD));
                if (word && holdsLetterOrDigit(word.get()) &&
                    words->Confidence(tesseract::RIL_WORD) >= minWordConfidence) {
                    reading.anyWord = true;
                }
            } while (!reading.anyWord && words->Next(tesseract::RIL_WORD));
        }
    }
    api_.Clear();
    return reading;
}
