// Which bytes of the one translated copy go out with copy k, and what follows them.
#pragma once

#include <cstdint>
#include <string>

// What is being sent: the translator's output, made for us, or a file the user named with /RAW.
enum class CopySource { translatedDocument, rawFile };

struct CopyPlan {
    int32_t trimStart;  // leading bytes the port sender leaves out
    int32_t trimEnd;    // trailing bytes the port sender leaves out
    std::string footer; // sent after the copy
};

// Only the first copy carries the header (headerWithReset bytes) and only the last the trailer.
// For a translated document the pause command follows every copy but the last; a raw file is
// trimmed the same way, but it has no copy structure of ours, so every copy carries the pause.
CopyPlan planCopy(int32_t copies, int32_t k, int32_t headerWithReset, int32_t trailerSize,
                  CopySource source, const std::string& pauseCommand);
