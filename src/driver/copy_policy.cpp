/*
 * Derives one copy's trims and footer from its index, counted from 0.
 */
#include "driver/copy_policy.h"

// With 2 copies, header 8 and trailer 3, copy 0 is trimmed by 0,3 and copy 1 by 8,0.
CopyPlan planCopy(int32_t copies, int32_t k, int32_t headerSize, int32_t trailerSize,
                  bool pauseOnlyBetweenCopies, const std::string& pauseCommand) {
    bool first = k == 0;
    bool last = k == copies - 1;
    CopyPlan plan;
    plan.trimStart = first ? 0 : headerSize;
    plan.trimEnd = last ? 0 : trailerSize;
    plan.footer = pauseOnlyBetweenCopies && last ? std::string() : pauseCommand;
    return plan;
}
