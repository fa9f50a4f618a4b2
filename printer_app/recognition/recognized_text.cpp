/*
 * Joins page readings and stretches of existing text into one file, while anyText_ remembers
 * whether either brought text. A page with marks but no word ends the job at once; a blank one
 * only adds its report line.
 */
#include "recognition/recognized_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "recognition/recognition_failure.h"
#include "recognition/recognition_messages.h"

namespace {

constexpr const char* unwritable = "the text cannot be written";

}  // namespace

RecognizedText::RecognizedText(const std::string& textFile)
    : out_(textFile, std::ios::binary | std::ios::trunc) {
    if (!out_) throw Failure{unwritable};
}

void RecognizedText::add(unsigned page, const PageReading& reading) {
    if (!reading.blank && !reading.anyWord) throw Failure{noTextOnPage(page), helperPageProblem};
    if (!reading.blank && !reading.text.empty()) {
        anyText_ = true;
        out_ << reading.text;
        // Keeps whatever follows from running on in this page's last line.
        if (reading.text.back() != '\n') out_ << '\n';
    }
    std::printf("%s\n", reportLine({page, reading.blank, reading.confidence}).c_str());
    // Standard output to a pipe is buffered in full, so an unflushed line would arrive late.
    std::fflush(stdout);
}

void RecognizedText::copy(std::ifstream& own, std::optional<unsigned long long> until) {
    char buffer[65536];
    while (own) {
        std::streamsize want = sizeof buffer;
        if (until) {
            const long long left =
                static_cast<long long>(*until) - static_cast<long long>(own.tellg());
            // An offset at or behind the read position copies nothing. From 100 up to 70000, 69900
            // bytes are left: one read of 65536, then one of 4364.
            if (left <= 0) break;
            want = static_cast<std::streamsize>(std::min<long long>(left, want));
        }
        own.read(buffer, want);
        // A read cut short by the end of the file fails the stream, yet its bytes still count and
        // are written.
        const std::streamsize got = own.gcount();
        if (got <= 0) break;
        out_.write(buffer, got);
        anyText_ = anyText_ || std::any_of(buffer, buffer + got, [](char c) {
                       return !std::isspace(static_cast<unsigned char>(c));
                   });
    }
}

void RecognizedText::end(unsigned pages) {
    if (!anyText_) throw Failure{noTextOnAnyPage(pages), helperPageProblem};
    // A failed write leaves the stream failed, so this also catches errors from earlier writes.
    if (!out_.flush()) throw Failure{unwritable};
}
