// Where the build put the programs under test.
#pragma once

#include <string>

inline const std::string tactwrapProgram = TACTWRAP_PROGRAM;
inline const std::string translatorProgram = TRANSLATOR_PROGRAM;
inline const std::string senderProgram = SENDER_PROGRAM;
inline const std::string embosserProgram = EMBOSSER_PROGRAM;

// For installing the CUPS backend into a scratch prefix.
inline const std::string cmakeCommand = CMAKE_COMMAND;
inline const std::string buildDir = BUILD_DIR;
