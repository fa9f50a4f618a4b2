// The stand-in port sender run against a pseudo-terminal as COM3, with the driver's arguments.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "programs.h"
#include "support/pty.h"
#include "temp_dir.h"
#include "support/tool_process.h"

constexpr int senderFailure = 255;

// Every byte value, so that a line that is not raw (CR/LF mapping, XON/XOFF swallowed) shows.
inline std::string allByteValues(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
    return bytes;
}

// The driver's argument list, with entries replaced by index (0 is PORT=).
inline std::vector<std::string> arguments(
    const std::vector<std::pair<std::size_t, std::string>>& changes = {}) {
    std::vector<std::string> args{"PORT=COM3", "BAUD=19200", "PARITY=NONE", "DATA=8",   "XON=ON",
                                  "COPIES=1",  "DEBUG=OFF",  "TRIM=0,0",    "data.bin", "FOOTER="};
    for (const auto& [index, text] : changes) args[index] = text;
    return args;
}

class Sender : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("data.bin", data);
        dir.write("large.bin", large);
    }

    ProcessResult send(const std::vector<std::string>& args) {
        return run(senderProgram, args, dir.path(), {{"RAREDE_COM3", line.path()}}, &line);
    }

    std::unique_ptr<StartedProcess> start(const std::vector<std::string>& args,
                                          const Pty* terminal = nullptr) {
        return std::make_unique<StartedProcess>(toolRequest(
            senderProgram, args, dir.path(), {{"RAREDE_COM3", line.path()}}, terminal));
    }

    // A sender in the middle of a copy of large.bin, which the line cannot hold and nobody
    // reads: it has the line and stays blocked until the line is read.
    std::unique_ptr<StartedProcess> startHolding(
        const std::vector<std::string>& args = arguments({{8, "large.bin"}}),
        const Pty* terminal = nullptr) {
        std::unique_ptr<StartedProcess> sender = start(args, terminal);
        EXPECT_TRUE(line.waitForBytes()) << "the sender did not start sending";
        return sender;
    }

    TempDir dir;
    Pty line;
    const std::string data = allByteValues(1000);
    const std::string large = allByteValues(1000000);
};
