#pragma once

#include <string>

#include "platform/console.h"

// Keeps what would have gone to each stream.
class RecordingConsole : public Console {
public:
    void out(std::string_view text) override { stdoutText.append(text); }
    void err(std::string_view text) override { stderrText.append(text); }
    std::string stdoutText;
    std::string stderrText;
};
