// Stands in for the port sender: records its arguments and the content of the file it is to
// send, and ends with the status named by
// RECORDER_SENDER_STATUS (0 when unset), or by the signal named by RECORDER_SENDER_SIGNAL.
#include "record.h"

int main(int argc, char** argv) {
    recordRun(argc, argv);
    if (argc > 9) recordContent(argv[9]);
    killSelfWhenAsked("RECORDER_SENDER_SIGNAL");
    return statusFrom("RECORDER_SENDER_STATUS");
}
