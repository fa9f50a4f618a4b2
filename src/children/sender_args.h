#pragma once

#include <string>
#include <vector>

#include "driver/commandline.h"
#include "driver/copy_policy.h"

// The port sender's eleven arguments for sending one copy of fileToSend.
std::vector<std::string> buildSenderArgs(const std::string& senderPath,
                                         const std::string& fileToSend,
                                         const TCommandline& settings, const CopyPlan& copy);
