// Which bytes of the one translated copy go out with copy k, and what follows them.
#pragma once

#include <cstdint>
#include <string>

struct CopyPlan {
    int32_t trimStart;  // leading bytes the port sender leaves out
    int32_t trimEnd;    // trailing bytes the port sender leaves out
    std::string footer; // sent after the copy
};

// Only the first copy carries the header and only the last the trailer. With
// pauseOnlyBetweenCopies the pause command follows every copy but the last; without it
// (raw files, which have no copy structure of ours) it follows every copy.
CopyPlan planCopy(int32_t copies, int32_t k, int32_t headerSize, int32_t trailerSize,
                  bool pauseOnlyBetweenCopies, const std::string& pauseCommand);
