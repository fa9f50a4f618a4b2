// Where the program's messages go. Standard output is written out before anything goes to
// standard error, so a log that holds both reads in the order things happened.
#pragma once

#include <string_view>

class Console {
public:
    virtual ~Console() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
};

// The process's own standard output and standard error.
class StdConsole : public Console {
public:
    void out(std::string_view text) override;
    void err(std::string_view text) override;
    // Children share the console: what we wrote must be out before one starts.
    void flush();

private:
    void noteOutputFailure();
    bool outputFailed_ = false;
};
