// The settings of one run, filled by the configuration files and then by the command line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "embosser_layout.h"

struct TCommandline {
    static constexpr int32_t maxFiles = 32;

    std::string port = "COM1";
    int32_t baudRate = 19200;
    int32_t parity = 0;  // 0 none, 1 odd, 2 even
    int8_t wordLength = 8;
    int8_t stopBits = 1;  // parsed and kept, but no child is told about it
    int32_t xonXoff = 1;  // no key or option changes it
    bool debug = false;
    bool pause = true;
    int32_t copies = 1;
    int32_t resetCount = embosserDefaultResetCount;  // items of the reset sequence
    std::array<std::string, maxFiles> files;
    int32_t fileCount = 0;
    std::string mode = "tactformAndCOM";
    std::string tempFile = "TFMTMP01.TFM";
    bool help = false;
    std::string pauseCommand;  // comma-separated byte values, passed on as written
};
