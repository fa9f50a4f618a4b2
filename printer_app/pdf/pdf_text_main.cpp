// tactwrap-pdf-text PDF TEXT PICTURES: writes the text of PDF to TEXT, and the pages that have
// none to PICTURES (pdf_text.h), for the printer application, which runs it with limits on its
// time and memory (helper_programs.h, as its command line and exit statuses).
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "job/helper_programs.h"
#include "pdf/pdf_text.h"

int main(int argc, char* argv[]) {
    try {
        const std::optional<PdfTextCommand> command =
            readPdfTextCommand(std::vector<std::string>(argv + 1, argv + argc));
        if (!command) {
            std::fputs(pdfTextUsage().c_str(), stderr);
            return helperUsage;
        }
        const std::optional<std::string> why =
            writePdfText(command->pdfFile, command->textFile, command->picturesFile);
        if (!why) return 0;
        std::fprintf(stderr, "%s\n", why->c_str());
        return helperFailed;
    } catch (const std::bad_alloc&) {
        return helperOutOfMemory;
    }
}
