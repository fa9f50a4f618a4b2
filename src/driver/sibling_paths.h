#pragma once

#include <string>
#include <string_view>

// Where the two sibling programs are: in the directory of this program's own file.
struct SiblingPaths {
    std::string programDir;  // up to and including the last separator; empty when none
    std::string translator;
    std::string sender;
};

SiblingPaths siblingPaths(const std::string& ownPath, std::string_view separators);
