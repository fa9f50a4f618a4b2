/*
 * Turns page reports into lines and back, and builds the job messages from them. reportLine and
 * readReportLine must change together: one writes exactly the form the other accepts, and a line
 * with anything added is refused.
 */
#include "recognition/recognition_messages.h"

#include <algorithm>
#include <cstdio>

#include "recognition/recognition_limits.h"

namespace {

// A job's message stays short enough to be read out: the first few pages, then how many more.
constexpr std::size_t pagesNamed = 5;

std::string percent(int confidence) { return std::to_string(confidence) + " %"; }

}  // namespace

std::string pageName(unsigned page) { return "Page " + std::to_string(page); }

std::string reportLine(const PageReport& report) {
    return "page " + std::to_string(report.page) +
           (report.blank ? std::string(" blank") : " read " + std::to_string(report.confidence));
}

std::optional<PageReport> readReportLine(std::string_view line) {
    const std::string text(line);
    PageReport report;
    int confidence = 0, end = 0;
    // %n stores how many characters were read and is not counted in sscanf's result. Comparing it
    // with the length refuses trailing text, as in "page 3 read 62x".
    if (std::sscanf(text.c_str(), "page %u read %d%n", &report.page, &confidence, &end) == 2 &&
        static_cast<std::size_t>(end) == text.size() && confidence >= 0 && confidence <= 100) {
        report.confidence = confidence;
        return report;
    }
    // Must be cleared: "page 3 read 150" has set it to 15, the line's full length, before its
    // confidence is refused. The next sscanf stops ahead of its %n but still returns 1, so the old
    // value would make the page blank.
    end = 0;
    if (std::sscanf(text.c_str(), "page %u blank%n", &report.page, &end) == 1 &&
        static_cast<std::size_t>(end) == text.size()) {
        report.blank = true;
        return report;
    }
    return std::nullopt;
}

std::string noTextOnPage(unsigned page) { return "No text was found on page " + std::to_string(page); }

std::string noTextOnAnyPage(unsigned pages) {
    if (pages == 1) return noTextOnPage(1);
    return "No text was found on any of the " + std::to_string(pages) + " pages";
}

std::string lowConfidenceMessage(const std::vector<PageReport>& reports) {
    std::vector<PageReport> low;
    for (const PageReport& r : reports) {
        if (!r.blank && r.confidence < lowConfidencePercent) low.push_back(r);
    }
    if (low.empty()) return "";
    if (low.size() == 1) {
        return pageName(low[0].page) + " was read with low confidence (" +
               percent(low[0].confidence) + ")";
    }
    const std::size_t named = std::min(low.size(), pagesNamed);
    std::string list;
    for (std::size_t i = 0; i < named; ++i) {
        // The last page named gets "and" only if no count follows. Three pages read "1 (70 %), 2
        // (65 %) and 3 (72 %)"; of seven, five are joined by commas, then " and 2 more".
        const bool last = i + 1 == named && named == low.size();
        list += (i == 0 ? "" : last ? " and " : ", ") + std::to_string(low[i].page) + " (" +
                percent(low[i].confidence) + ")";
    }
    if (named < low.size()) list += " and " + std::to_string(low.size() - named) + " more";
    return "Pages " + list + " were read with low confidence";
}
