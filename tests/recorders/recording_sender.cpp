// Stands in for the port sender: records its arguments and the content of the file it is to
// send, and ends with the status named by
// RECORDER_SENDER_STATUS (0 when unset), or by the signal named by RECORDER_SENDER_SIGNAL.
// RECORDER_SENDER_SLEEP_MS makes each copy take time; after it, the content of the file it
// was given goes to the log named by RECORDER_SENT_LOG: what the embosser would have got.
#include <cstring>

#include "record.h"

int main(int argc, char** argv) {
    recordRun(argc, argv);
    if (argc > 9) recordContent(argv[9]);
    killSelfWhenAsked("RECORDER_SENDER_SIGNAL");
    stopTheRunWhenAsked("RECORDER_SENDER");
    sleepWhenAsked("RECORDER_SENDER_SLEEP_MS");
    for (int i = 1; i < argc; ++i) {
        if (!std::strchr(argv[i], '=')) recordContentWhenAsked("RECORDER_SENT_LOG", argv[i]);
    }
    return statusFrom("RECORDER_SENDER_STATUS");
}
