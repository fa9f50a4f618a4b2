// Stands in for the port sender: records its arguments and ends with the status named by
// RECORDER_SENDER_STATUS (0 when unset).
#include "record.h"

int main(int argc, char** argv) {
    recordRun(argc, argv);
    const char* status = std::getenv("RECORDER_SENDER_STATUS");
    return status ? static_cast<int>(std::strtoll(status, nullptr, 0)) : 0;
}
