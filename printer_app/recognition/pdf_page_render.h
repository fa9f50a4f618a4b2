// A PDF's page rendered as a picture for tactwrap-recognize to read: a page of the PDF that
// has no text of its own, as a scan has none.
#pragma once

#include <poppler-document.h>

#include <memory>
#include <string>

#include "recognition/page_image.h"

// The PDF at file; throws a Failure when it cannot be read.
std::unique_ptr<poppler::document> openPdf(const std::string& file);

// Page `page` (from 1) of pdf at recognitionDpi in grey, its size checked first: a page
// declares its own size, and a huge one would take the memory of a thousand. Throws a Failure
// when it cannot.
PageImage renderPdfPage(poppler::document& pdf, unsigned page);
