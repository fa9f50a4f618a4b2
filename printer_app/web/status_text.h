// The embosser's state and its jobs' states in words, as the pages show them and a screen
// reader reads them.
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <vector>

// "Ready", "Printing copy 2 of 3 of letter.txt", the device's problem ("Cannot open
// /dev/ttyUSB0: No such file or directory"), "Stopped".
std::string printerStateText(pappl_printer_t* printer);

// A job as the pages list it, copied out of PAPPL while the printer's jobs are walked.
struct JobView {
    int id = 0;
    std::string name, owner, state, message;
    bool active = false;  // not yet completed, canceled or aborted
};

// The printer's last jobs, newest first.
std::vector<JobView> jobsOf(pappl_printer_t* printer);
