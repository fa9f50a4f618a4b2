// A pseudo-terminal standing in for the embosser's serial line.
#pragma once

#include <termios.h>

#include <string>

#include "pseudo_terminal.h"

class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    std::string path() const { return line_.path; }         // the device the sender opens
    int controller() const { return line_.controller; }  // where its bytes arrive, non-blocking

    // Appends whatever has arrived and not been taken yet.
    void takeWaiting(std::string& received) const;
    // The line settings as they are now.
    termios settings() const;
    // Whether the line refuses opens to all but root (TIOCEXCL).
    bool exclusive() const;
    // Waits until something has arrived, without taking it; false when nothing comes.
    bool waitForBytes() const;
    // Closes our side, as pulling a USB serial adapter does: the writer's side gets EIO.
    void hangUp();

private:
    pseudo_terminal line_;
};
