// A pseudo-terminal standing in for the embosser's serial line.
#pragma once

#include <termios.h>

#include <string>

class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& path() const { return path_; }  // the device the sender opens
    int controller() const { return controller_; }     // where its bytes arrive, non-blocking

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
    int controller_ = -1;
    int device_ = -1;  // held open so senders coming and going never hang the line up
    std::string path_;
};
