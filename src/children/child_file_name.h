// How a file name reaches a child that may not receive every character as it is.
#pragma once

#include <functional>
#include <string>

using ReceivesExactly = std::function<bool(const std::string& text)>;
using ShortPathOf = std::function<std::string(const std::string& name)>;  // empty when none

// The name itself when the child receives it exactly; else its short path when that exists and
// the child receives it, since it opens the same file; else the name itself, for the caller to
// refuse.
std::string childFileName(const std::string& name, const ReceivesExactly& receivesExactly,
                          const ShortPathOf& shortPathOf);
