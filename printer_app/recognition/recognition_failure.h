// Why tactwrap-recognize ends before the job's text is whole, thrown from wherever it is found
// and turned by main into the last line of standard error and the exit status.
#pragma once

#include <string>

#include "job/helper_programs.h"

struct Failure {
    std::string message;  // empty when out of memory
    int status = helperFailed;
};
