// What a job's program that was ended by one of its limits has to say for itself, in the words
// of the job's message: the PDF text program and the recognition program alike.
#pragma once

#include <optional>
#include <string>

#include "processes/child_process.h"

// "it took longer than 10 minutes", "it took longer than 5 minutes of processor time", "it
// needed more than 1 GiB of memory"; nothing when the run ended within its limits.
// outOfMemoryStatus is the status by which the program says that an allocation failed.
std::optional<std::string> pastLimit(const RunOutcome& outcome, const ChildLimits& limits,
                                     int outOfMemoryStatus);

// Why a run that did not succeed failed, for a program called `name` in the message: a limit,
// the last line it wrote on standard error, or how it ended.
std::string whyItFailed(const RunOutcome& outcome, const ChildLimits& limits,
                        int outOfMemoryStatus, const std::string& name);
