// One job at a time on one serial line. PAPPL may start a printer's next job before the last
// one has ended (its check for a job under way and the start of the next are not one step),
// and two printers may name the same line: without a turn, the copies of two jobs would go
// out mixed, each taking the line copy by copy.
#pragma once

#include <functional>
#include <string>

class LineTurn {
public:
    // Waits until no other job of this application prints on device, or until canceled()
    // says the job was canceled meanwhile; waiting() is called once if it has to wait.
    LineTurn(const std::string& device, const std::function<bool()>& canceled,
             const std::function<void()>& waiting);
    ~LineTurn();
    LineTurn(const LineTurn&) = delete;
    LineTurn& operator=(const LineTurn&) = delete;

    bool taken() const { return !line_.empty(); }

private:
    std::string line_;  // the device as the system names it; empty when not taken
};
