// The CUPS backend's decisions: which device and settings a URI names, which tactwrap runs
// print a document, and which serial devices discovery offers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "queue_target.h"
#include "serial_devices.h"
#include "support/pty.h"
#include "temp_dir.h"
#include "tactwrap_runs.h"

namespace {

using Runs = std::vector<std::vector<std::string>>;

// Checks the backend's decisions as plain function calls, with no scheduler and no printing. They
// follow a job's path: queueTarget() turns a device URI into a device and a settings file,
// documentKind() maps a MIME type to a kind, and tactwrapRuns() turns that kind and a copy count
// into argument lists for tactwrap. serialDevices() stands apart and is tried on a made-up device
// directory. Input that is not accepted gives an empty optional or an empty list.
TEST(CupsBackend, DeviceUriNamesTheDeviceAndTheSettingsFile) {
    struct Case {
        const char* uri;
        const char* device;  // nullptr: not a URI of ours
        const char* settings;
    };
    // Without a config option the settings file is the default one. An empty config, an unknown
    // option, a relative path, a bare slash and another scheme are each refused as a whole, not
    // repaired.
    const Case cases[] = {
        {"tactwrap:/dev/ttyUSB0", "/dev/ttyUSB0", "/etc/tactwrap/embosser.ini"},
        {"tactwrap:/dev/ttyS1?config=/srv/braille/d2.ini", "/dev/ttyS1", "/srv/braille/d2.ini"},
        {"tactwrap:/dev/ttyUSB0?config=", nullptr, nullptr},
        {"tactwrap:/dev/ttyUSB0?baud=9600", nullptr, nullptr},
        {"tactwrap:ttyUSB0", nullptr, nullptr},
        {"tactwrap:", nullptr, nullptr},
        {"tactwrap:/", nullptr, nullptr},
        {"serial:/dev/ttyUSB0", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        std::optional<QueueTarget> target = queueTarget(c.uri, "embosser");
        // Stops the test on a mismatch, so that the target is not read below when it is empty.
        ASSERT_EQ(target.has_value(), c.device != nullptr);
        if (!target) continue;
        EXPECT_EQ(target->device, c.device);
        EXPECT_EQ(target->settingsFile, c.settings);
    }
}

TEST(CupsBackend, DocumentTypesTheQueueTakes) {
    EXPECT_EQ(documentKind("text/plain"), DocumentKind::text);
    EXPECT_EQ(documentKind("application/vnd.cups-raw"), DocumentKind::embosserFile);
    EXPECT_EQ(documentKind("application/vnd.cups-brf"), DocumentKind::plainBraille);
    // The type must match exactly: even text/plain with a charset parameter is refused.
    for (const char* other : {"", "application/pdf", "text/plain;charset=utf-8", "printer/x"}) {
        EXPECT_FALSE(documentKind(other).has_value()) << other;
    }
}

// For text and embosser files one run gets the whole copy count through /X. Plain Braille gets a
// run of one copy for each copy, and /PAUSE:0 on the last: three copies make three runs, and a
// single copy is already the last. The extra arguments come at the end of each run.
TEST(CupsBackend, EachKindOfDocumentGetsItsTactwrapRuns) {
    const std::vector<std::string> extra{"@port.ini"};
    EXPECT_EQ(tactwrapRuns(DocumentKind::text, 3, "doc", extra),
              (Runs{{"doc", "/X:3", "@port.ini"}}));
    EXPECT_EQ(tactwrapRuns(DocumentKind::embosserFile, 2, "doc", extra),
              (Runs{{"doc", "/RAW", "/X:2", "@port.ini"}}));
    // Whole copies one by one, and no pause command after the last.
    EXPECT_EQ(tactwrapRuns(DocumentKind::plainBraille, 3, "doc", extra),
              (Runs{{"doc", "/RAW", "/X:1", "@port.ini"},
                    {"doc", "/RAW", "/X:1", "@port.ini"},
                    {"doc", "/RAW", "/X:1", "/PAUSE:0", "@port.ini"}}));
    EXPECT_EQ(tactwrapRuns(DocumentKind::plainBraille, 1, "doc", extra),
              (Runs{{"doc", "/RAW", "/X:1", "/PAUSE:0", "@port.ini"}}));
}

TEST(CupsBackend, DiscoveryListsUsbAndAcmDevicesAndTheSerialPortsThatAnswer) {
    TempDir dev;
    Pty wired;
    // These are ordinary files, not terminals. The ttyUSB and ttyACM names are expected in the
    // list all the same, while ttyS0 is not; tty1, sda and console do not count as serial devices.
    // ttyUSB1 is made before ttyUSB0, yet the list must come back sorted.
    for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS0", "tty1", "sda", "console"}) {
        dev.write(name, "");
    }
    // A node for a port with no hardware behind it is not a terminal.
    ASSERT_EQ(symlink(wired.path().c_str(), (dev / "ttyS1").c_str()), 0);
    EXPECT_EQ(serialDevices(dev.path()),
              (std::vector<std::string>{dev / "ttyACM0", dev / "ttyS1", dev / "ttyUSB0",
                                        dev / "ttyUSB1"}));
    EXPECT_TRUE(serialDevices(dev / "missing").empty());
}

}  // namespace
