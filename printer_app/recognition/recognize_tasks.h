// The two tasks of tactwrap-recognize (helper_programs.h): the pages of a picture job read
// into its text, and a PDF's pages without text read into their places among its own text.
// Either throws a Failure when the job's text cannot be made.
#pragma once

#include <string>

#include "job/helper_programs.h"

void readPageFiles(const std::string& brailleTable, const RecognizePages& task);
void readPdfPages(const std::string& brailleTable, const RecognizePdfPages& task);
