// Tesseract reading one page of 8-bit grey at a time, for tactwrap-recognize.
#pragma once

#include <tesseract/baseapi.h>

#include <cstddef>
#include <string>
#include <string_view>

struct PageReading {
    std::string text;      // the lines read, each ended by a line end
    int confidence = 0;    // mean word confidence, in percent
    bool blank = false;    // nothing dark on it: not read at all
    bool anyWord = false;  // a word with a letter or a digit was read
};

class TextReader {
public:
    // Loads the data of the language that goes with brailleTable; problem() says why it could
    // not.
    explicit TextReader(std::string_view brailleTable);
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    const std::string& problem() const { return problem_; }
    const std::string& language() const { return language_; }

    // grey: 0 black, 255 white, bytesPerLine apart.
    PageReading read(const unsigned char* grey, unsigned width, unsigned height,
                     std::size_t bytesPerLine, unsigned dpi);

private:
    tesseract::TessBaseAPI api_;
    std::string language_;
    std::string problem_;
};
