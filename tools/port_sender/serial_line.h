// A serial line set up with termios for sending raw bytes.
#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>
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
    // Opens the device and takes it for this process alone, then applies the settings with one
    // stop bit and raw output. Taking it means an advisory lock, which other senders wait for
    // and which the system drops when we die, and exclusive mode, which refuses other openers
    // that do not lock. When the line is taken, whenBusy is called once and we wait. On failure
    // the line is not open and error() says why.
    SerialLine(const std::string& device, const LineSettings& line,
               const std::function<void()>& whenBusy);
    // Puts back the settings the line had and gives it up.
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

    // Writes every byte, through short writes and interruptions; false on a write error.
    bool write(std::string_view bytes);
    // Waits until everything written has left; false on an error.
    bool drain();

    // Drops what still waits to go out and puts back the settings the line had; safe in a
    // signal handler. The line stays open.
    void putBackAtOnce() const;

    int64_t written() const { return written_; }  // bytes the line has taken
    int64_t unsent() const;  // of those, how many still wait in its output queue

private:
    bool take(const std::function<void()>& whenBusy);
    void putBack() const;
    void release();
    void fail(const std::string& what);
    int fd_ = -1;
    int64_t written_ = 0;
    std::optional<termios> found_;  // the settings to put back
    std::string device_;
    std::string error_;
};
