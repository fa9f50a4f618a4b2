// A PDF's text, page by page through poppler, from any bytes. Besides not crashing or running
// away: a page listed as a picture names a page of the PDF, in order, at a place within the text.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "pdf/pdf_text.h"
#include "scratch_input.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text = scratch() / "text", pictures = scratch() / "pictures";
    if (!writePdfText(writeInput("in.pdf", data, size), text, pictures)) {
        const std::size_t written = contents(text).size();
        std::istringstream lines(contents(pictures));
        unsigned long long page = 0, offset = 0, lastPage = 0, lastOffset = 0;
        while (lines >> page >> offset) {
            if (page <= lastPage || offset < lastOffset || offset > written) __builtin_trap();
            lastPage = page;
            lastOffset = offset;
        }
        if (!lines.eof()) __builtin_trap();
    }
    emptyScratch();
    return 0;
}
