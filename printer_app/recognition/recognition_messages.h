// What the reading of pictures says: the recognition program's line for each page, read back
// by the application, and the job messages made of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What tactwrap-recognize writes on its standard output for each page it has read, in order.
struct PageReport {
    unsigned page = 0;  // from 1, the page's number in the document
    bool blank = false;  // nothing on it: left out
    int confidence = 0;  // Tesseract's mean confidence in its words, in percent
};

std::string reportLine(const PageReport& report);
// Nothing for a line that is no page's report.
std::optional<PageReport> readReportLine(std::string_view line);

// "Page 3", as a job's messages name a page, from 1.
std::string pageName(unsigned page);

// A page with something on it from which no text could be read: the job fails.
std::string noTextOnPage(unsigned page);
// Not one page of the job held anything to read.
std::string noTextOnAnyPage(unsigned pages);

// The job's message about the pages read with less confidence than lowConfidencePercent, e.g.
// "Page 3 was read with low confidence (62 %)"; empty when there is none.
std::string lowConfidenceMessage(const std::vector<PageReport>& reports);
