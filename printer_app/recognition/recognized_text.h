// The text tactwrap-recognize writes for a job, page after page, and whether any of it is text.
// Each page read is reported on standard output as it is added (recognition_messages.h).
#pragma once

#include <fstream>
#include <optional>
#include <string>

#include "recognition/text_reader.h"

class RecognizedText {
public:
    // Starts textFile afresh; throws a Failure when it cannot.
    explicit RecognizedText(const std::string& textFile);

    // A page's reading, page counting from 1: its text, or the end of the job (a Failure) when
    // it has marks but no text.
    void add(unsigned page, const PageReading& reading);

    // Copies text that was there before, the PDF's own, from `own` up to its byte `until`, or
    // to its end for none.
    void copy(std::ifstream& own, std::optional<unsigned long long> until);

    // The job's pages, `pages` of them, are all in: a Failure when not one held text.
    void end(unsigned pages);

private:
    std::ofstream out_;
    bool anyText_ = false;
};
