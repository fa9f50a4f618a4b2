// Where the build put the programs under test.
#pragma once

#include <string>

inline const std::string tactwrapProgram = TACTWRAP_PROGRAM;
inline const std::string translatorProgram = TRANSLATOR_PROGRAM;
inline const std::string senderProgram = SENDER_PROGRAM;
inline const std::string embosserProgram = EMBOSSER_PROGRAM;
