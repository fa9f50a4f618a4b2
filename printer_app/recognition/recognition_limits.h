// The numbers that reading pictures as text lives by, shared by the raster job that keeps a
// job's pages, the recognition program that reads them and the messages that name them.
#pragma once

#include <cstddef>

// Tesseract is trained on text at about 300 dpi: a PDF page without text is rendered at it,
// and clients are offered it for their raster pages.
inline constexpr unsigned recognitionDpi = 300;

// A page larger than this is no page of text but a picture made to fill the disk or the
// recognition's memory (a 600 dpi A3 page has some 70 million pixels, A4 at 300 dpi 8.7).
inline constexpr unsigned maxPageSide = 20000;  // pixels, either way
inline constexpr unsigned long long maxPagePixels = 80ull * 1000 * 1000;
inline constexpr unsigned minPageDpi = 50, maxPageDpi = 1200;

// The pages of one job, a picture job's kept on disk until they are read, or a PDF's.
inline constexpr unsigned maxJobPages = 1000;

// A picture is decoded whole before it is read: its samples, as the file holds them, take at
// most this (a page as large as maxPagePixels in 8-bit RGBA) in the recognition's memory.
inline constexpr unsigned long long maxPictureBytes = maxPagePixels * 4;

// Pages read side by side, each by a Tesseract of its own on a core of its own, at most.
inline constexpr std::size_t recognitionReaders = 2;

// A page read with less mean confidence than this is named in the job's message.
inline constexpr int lowConfidencePercent = 80;

// A page with fewer marks than one pixel in this many has nothing on it to read; a mark is a
// pixel at least this many shades (of 255) darker or lighter than the page's background.
inline constexpr unsigned long long blankPageRatio = 100000;
inline constexpr int inkContrast = 48;

// A word read with less confidence than this, on a page with no better one, is taken for specks
// of dust or a scanner's noise rather than text.
inline constexpr float minWordConfidence = 30;
