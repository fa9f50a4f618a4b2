// What the add page takes for a new embosser's name and serial line: a check of the form's values
// alone, which reaches neither PAPPL nor the application.
#pragma once

#include <cstddef>
#include <string>

#include "page.h"

// The name and the device are written into the state file and shown on every page.
inline constexpr std::size_t longestName = 127;
inline constexpr std::size_t longestDevice = 255;

// What is wrong with the add page's name and serial line, by field.
FieldProblems addFormProblems(const std::string& name, const std::string& device);
