// The job's message while its copies go out ("Copy 2 of 3"), and the pages' words for a job
// being printed, read back from it. Its words are those of tactwrap's own copy line
// (driver/copy_line.h), which the job passes on as it reads it, so that the message is the same
// whether tactwrap or the application counts the copies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "Copy 2 of 3": copy number (from 1) of copies.
std::string copyMessage(int32_t number, int32_t copies);

// "Printing copy 2 of 3 of letter.txt" while message is a copy message, else
// "Printing letter.txt".
std::string printingText(std::string_view message, std::string_view jobName);
