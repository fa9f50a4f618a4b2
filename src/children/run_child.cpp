/*
 * Hands the child's start and wait to the platform layer unchanged.
 */
#include "children/run_child.h"

#include "platform/platform.h"

int32_t runChild(const std::string& path, const std::vector<std::string>& args) {
    return platform::runProgram(path, args);
}
