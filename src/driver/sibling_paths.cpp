/*
 * Builds both program paths by text alone; neither file is looked up.
 */
#include "driver/sibling_paths.h"

SiblingPaths siblingPaths(const std::string& ownPath, std::string_view separators) {
    std::size_t lastSeparator = ownPath.find_last_of(separators);
    SiblingPaths paths;
    // With "/" as separator, "/a/b" has its last one at 2 and gives "/a/".
    if (lastSeparator != std::string::npos) paths.programDir = ownPath.substr(0, lastSeparator + 1);
    paths.translator = paths.programDir + "tactform.exe";
    paths.sender = paths.programDir + "RAREDE.EXE";
    return paths;
}
