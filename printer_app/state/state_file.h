// The application's printers and waiting jobs on disk, in a file of its own written whole or
// not at all (durable_file.h), in a format of its own in which every value is escaped, so that
// no name a client chooses can become a line of its own. PAPPL's own state file is not used:
// its writer ignores write errors and escapes only quotes.
#pragma once

#include <pappl/pappl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the state holds: the system's and each printer's own settings, and every job that had
// not ended, in the order it was accepted.
struct SavedContact {
    std::string name, email, telephone;
};

struct SavedPlace {
    std::string dnsSdName, location, geoLocation, organization, organizationalUnit;
    SavedContact contact;
};

struct SavedJob {
    int printer = 0;
    int id = 0;
    uint64_t order = 0;  // its place in the order of acceptance
    std::string name, user, format, document;
    int copies = 1;
    std::string sides;  // the IPP keyword it was sent with; empty when it named none
    bool heldByUser = false;  // held by its owner or an administrator, not for its turn
};

struct SavedPrinter {
    int id = 0;
    std::string name, driver, deviceId, deviceUri, printGroup;
    int nextJobId = 1;
    SavedPlace place;
    bool paused = false;  // by an administrator: it stays paused after a restart
};

struct SavedState {
    int nextPrinterId = 1;
    int defaultPrinterId = 0;
    SavedPlace place;
    std::vector<SavedPrinter> printers;
    std::vector<SavedJob> jobs;
};

std::string stateText(const SavedState& state);

// Whether a text is this application's state file at all (its first line says so).
bool isStateText(const std::string& text);

// The state a text holds. When it is not whole, *why says why and the state holds what comes
// before the first line that cannot be read; nothing when it is no state of this application.
std::optional<SavedState> parseState(const std::string& text, std::string* why);
