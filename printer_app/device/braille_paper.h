// The embosser's paper and how much Braille it holds.
#pragma once

// Braille paper, 11 by 11.5 inches, in hundredths of millimetres.
inline constexpr const char* brailleMedia = "oe_braille_11x11.5in";
inline constexpr int paperWidth = 27940, paperLength = 29210;

// A Braille cell with the space after it, and a line with the space below it, in hundredths of
// millimetres: the usual spacing of literary Braille.
inline constexpr int cellPitch = 620, linePitch = 1000;

inline constexpr int mostCellsPerLine = paperWidth / cellPitch;
inline constexpr int mostLinesPerPage = paperLength / linePitch;

// The page format of a job whose embosser names none: the one every job had before it could be
// chosen.
inline constexpr int defaultCellsPerLine = 40, defaultLinesPerPage = 25;
static_assert(defaultCellsPerLine <= mostCellsPerLine && defaultLinesPerPage <= mostLinesPerPage);
