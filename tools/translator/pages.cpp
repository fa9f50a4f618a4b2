/*
 * Breaks each Braille line at its blanks into printed lines, then counts those lines to place the
 * form feeds. The page count that decides on an extra empty page is taken from the finished text,
 * so onWholeSheets has to run on the output of pages.
 */
#include "pages.h"

namespace {

// One Braille line as the lines of at most width cells it needs.
std::vector<std::string> wrapped(const std::string& line, std::size_t width) {
    std::vector<std::string> result;
    std::string current;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        std::string word = line.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        // The 1 is the blank between words: at width 9, "CAT DOG" plus "SUN" needs 7 + 1 + 3 = 11
        // cells, so "SUN" starts a new line.
        if (!current.empty() && current.size() + 1 + word.size() <= width) {
            current += ' ' + word;
            continue;
        }
        if (!current.empty()) result.push_back(current);
        // The remainder, never empty, becomes the current line, and a following word may still
        // join it.
        for (; word.size() > width; word.erase(0, width)) result.push_back(word.substr(0, width));
        current = word;
    }
    // The second condition keeps an empty or all-blank line as one empty printed line.
    if (!current.empty() || result.empty()) result.push_back(current);
    return result;
}

}  // namespace

std::string pages(const std::vector<std::string>& brailleLines,
                  const embosser_file::PageFormat& format) {
    std::string result;
    int32_t linesOnPage = 0;
    for (const std::string& line : brailleLines) {
        for (const std::string& printed :
             wrapped(line, static_cast<std::size_t>(format.cellsPerLine))) {
            result += printed + "\r\n";
            if (++linesOnPage == format.linesPerPage) {
                result += '\f';
                linesOnPage = 0;
            }
        }
    }
    // A page that was exactly filled already has its form feed.
    if (linesOnPage > 0) result += '\f';
    return result;
}

std::string onWholeSheets(std::string pages, const embosser_file::Sides& sides) {
    if (embosser_file::endsOnTheFront(embosser_file::pageCount(pages), sides)) pages += '\f';
    return pages;
}
