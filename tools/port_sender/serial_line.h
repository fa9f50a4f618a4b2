// A serial line set up with termios for sending raw bytes.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class Parity { none, odd, even };

struct LineSettings {
    int32_t baudRate;
    Parity parity;
    int dataBits;  // 5 to 8
    bool xonXoff;
};

// The termios speed for a baud rate; nothing when the system has no such rate.
std::optional<speed_t> speedFor(int32_t baudRate);

// "19200 baud, 8 data bits, no parity, 1 stop bit, XON/XOFF on"
std::string describe(const LineSettings& line);

class SerialLine {
public:
    // Opens the device and applies the settings with one stop bit and raw output. On failure
    // the line is not open and error() says why.
    SerialLine(const std::string& device, const LineSettings& line);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

    // Writes every byte, through short writes and interruptions; false on a write error.
    bool write(std::string_view bytes);
    // Waits until everything written has left; false on an error.
    bool drain();

private:
    void fail(const std::string& what);
    int fd_ = -1;
    std::string device_;
    std::string error_;
};
