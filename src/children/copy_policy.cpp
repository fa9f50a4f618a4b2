/*
 * Works out the trims and footer for one copy from its position in the run.
 */
#include "children/copy_policy.h"

// For 3 copies, header 10 and trailer 4, the trims are 0,4, then 10,4, then 10,0. A single copy is
// both first and last, so nothing is trimmed.
CopyPlan planCopy(int32_t copies, int32_t k, int32_t headerWithReset, int32_t trailerSize,
                  CopySource source, const std::string& pauseCommand) {
    bool first = k == 0;
    bool last = k == copies - 1;
    CopyPlan plan;
    plan.trimStart = first ? 0 : headerWithReset;
    plan.trimEnd = last ? 0 : trailerSize;
    plan.footer = source == CopySource::translatedDocument && last ? std::string() : pauseCommand;
    return plan;
}
