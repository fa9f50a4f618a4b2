// Pictures are read in a process of their own, tactwrap-recognize beside this program, with
// limits (helper_programs.h): Tesseract and the picture decoders can be made to work or
// allocate without end, and the server must neither hold the printer for it nor grow.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "application/ranked_mutex.h"
#include "processes/child_process.h"
#include "recognition/recognition_messages.h"

struct Recognition {
    std::optional<std::string> failure;  // the job's message; nothing when read or stopped
    std::vector<PageReport> pages;       // what became of each page, in order
};

// Reads the pages at pageFiles (pages 1, 2, ..., as page_image.h keeps them, or a JPEG or PNG
// document) in the language of brailleTable, the embosser's, and writes their text to
// textFile, in workDir; stopSwitch stops it.
Recognition recognisePages(const std::vector<std::string>& pageFiles, const std::string& textFile,
                           const std::string& workDir, const std::string& brailleTable,
                           StopSwitch& stopSwitch);

// Writes the text of pdfFile to textFile: its own text, pdfTextFile, with the pages that
// picturesFile lists (writePdfText's, pictureCount of them) read and put in their places.
Recognition recognisePdfPages(const std::string& pdfFile, const std::string& pdfTextFile,
                              const std::string& picturesFile, unsigned pictureCount,
                              const std::string& textFile, const std::string& workDir,
                              const std::string& brailleTable, StopSwitch& stopSwitch);

// The language pictures are read in for an embosser of brailleTable, as Tesseract names it,
// asked of the recognition program once for each table; nothing, with why, when it cannot say.
struct LanguageAnswer {
    std::string language;
    std::string problem;
};
class RecognitionLanguages {
public:
    LanguageAnswer of(const std::string& brailleTable);

private:
    RankedMutex guard{LockRank::recognitionLanguages, "the recognition languages"};
    std::map<std::string, std::string> known;  // under guard: Tesseract's language by table
};
