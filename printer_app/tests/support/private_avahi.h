// A private avahi-daemon for one test, on its own system D-Bus: a dbus-daemon with its own
// configuration and socket in a scratch folder (programs reach it through
// DBUS_SYSTEM_BUS_ADDRESS), the daemon on the loopback interface only, with its own
// configuration, and its pid file and socket in the scratch folder, which a private mount
// namespace puts in place of /run for it alone; in a network namespace of its own, so that it
// sees no other test's daemon. It needs root, for those namespaces.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_process.h"

class PrivateAvahi {
public:
    PrivateAvahi();  // running() tells whether it came up
    ~PrivateAvahi();
    PrivateAvahi(const PrivateAvahi&) = delete;
    PrivateAvahi& operator=(const PrivateAvahi&) = delete;

    bool running() const { return running_; }
    const std::string& problem() const { return problem_; }  // why it is not running

    // The value of DBUS_SYSTEM_BUS_ADDRESS that reaches it.
    std::string busAddress() const { return "unix:path=" + (dir_ / "bus"); }

    // The resolved lines of `avahi-browse -rpt <type>`:
    // =;interface;protocol;name;type;domain;host;address;port;"txt" "txt"...
    std::vector<std::string> browse(const std::string& type) const;

private:
    TempDir dir_;
    std::unique_ptr<StartedProcess> bus_;
    std::unique_ptr<StartedProcess> daemon_;
    bool running_ = false;
    std::string problem_;
};
