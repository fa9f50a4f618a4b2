// Whether this program's replacements of functions that a shared library calls are in effect.
// A replacement is a definition in the executable, exported, of a function the library calls:
// the dynamic linker sends the library's calls to it only when the library calls the function
// through its PLT or GOT. A library linked with -Bsymbolic-functions (as Ubuntu links its
// packages) binds its calls of its own functions inside itself, and the replacement is then
// silently bypassed.
#pragma once

#include <string>
#include <vector>

// The functions this program replaces in PAPPL, from replaced_functions.txt.
std::vector<std::string> papplReplacements();

// Why each replacement of names in the loaded library whose file name starts with library
// (such as "libpappl.so") is not in effect; empty when all are.
std::vector<std::string> replacementsNotInEffect(const std::string& library,
                                                 const std::vector<std::string>& names);
