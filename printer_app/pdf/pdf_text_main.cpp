// tactwrap-pdf-text PDF TEXT PICTURES: writes the text of PDF to TEXT, and the pages that have
// none to PICTURES (pdf_text.h), for the printer application, which runs it with limits on its
// time and memory. On failure it says why on standard error alone.
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "pdf/pdf_text.h"
#include "pdf/pdf_text_program.h"

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: tactwrap-pdf-text PDF TEXT PICTURES\n", stderr);
        return 2;
    }
    try {
        std::optional<std::string> why = writePdfText(argv[1], argv[2], argv[3]);
        if (!why) return 0;
        std::fprintf(stderr, "%s\n", why->c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        return pdfTextOutOfMemory;
    }
}
