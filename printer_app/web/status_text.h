// The embosser's state and its jobs' states in words, as the pages show them and a screen
// reader reads them.
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <vector>

struct Application;

// "Ready", "Printing copy 2 of 3 of letter.txt", the device's problem ("The serial line
// /dev/ttyUSB0 does not exist"), "Stopped". Where copies go without a pause, Ready and a job of
// more than one copy say so, as the next copies are the ones it concerns.
std::string printerStateText(Application& application, pappl_printer_t* printer);

// A job as the pages list it, copied out of PAPPL while the printer's jobs are walked.
struct JobView {
    int id = 0;
    std::string name, owner, state, message;
    int copies = 1;
    bool active = false;  // not yet completed, canceled or aborted
};

// The printer's last jobs, newest first.
std::vector<JobView> jobsOf(Application& application, pappl_printer_t* printer);
