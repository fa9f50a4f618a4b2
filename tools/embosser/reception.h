// What the virtual embosser makes of the bytes it received: the jobs (header to trailer), the
// copies in each, the pause commands between them, and anything out of place.
#pragma once

#include <string>
#include <string_view>

struct Reception {
    std::string report;   // one line per event, then anything out of place and a summary
    std::string braille;  // the pages of each job's first copy in Unicode Braille
    int problems = 0;     // how many things were out of place
};

// pauseCommand: the bytes the driver sends between copies; empty when none is configured.
Reception receive(std::string_view bytes, std::string_view pauseCommand);
