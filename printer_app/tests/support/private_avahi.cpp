#include "private_avahi.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string dbusDaemon = "/usr/bin/dbus-daemon";
const std::string avahiDaemon = "/usr/sbin/avahi-daemon";
const std::string avahiBrowse = "/usr/bin/avahi-browse";
const std::string unshareProgram = "/usr/bin/unshare";
const std::string ipProgram = "/usr/sbin/ip";
constexpr auto startTimeout = std::chrono::seconds(20);

// Any user may connect, own names and send to anyone: the application, running as nobody,
// talks to the daemon, which runs as root.
const char* const busConfiguration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@BUS@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="method_return"/>
    <allow send_type="signal"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="signal"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
)";

const char* const avahiConfiguration = R"([server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-addresses=yes
publish-workstation=no
[reflector]
[rlimits]
)";

// Changes the first mark only. The mark has to be in text: find would otherwise give npos, and
// replace throws std::out_of_range for it.
std::string replaced(std::string text, const std::string& mark, const std::string& value) {
    text.replace(text.find(mark), mark.size(), value);
    return text;
}

// Does nothing for a null pointer, so the destructor may call it after an early return or a
// timed-out start. The wait makes sure the process has ended before dir_, which is destroyed after
// the destructor's body, goes away.
void stop(std::unique_ptr<StartedProcess>& process) {
    if (!process) return;
    process->sendSignal(SIGTERM);
    process->wait();
    process.reset();
}

}  // namespace

PrivateAvahi::PrivateAvahi() {
    for (const std::string& program :
         {dbusDaemon, avahiDaemon, avahiBrowse, unshareProgram, ipProgram}) {
        if (access(program.c_str(), X_OK) != 0) {
            problem_ = program +
                       " is not installed (Debian: dbus-daemon, avahi-daemon, avahi-utils, "
                       "iproute2)";
            return;
        }
    }
    if (geteuid() != 0) {
        problem_ = "avahi-daemon is run here in namespaces of its own, which need root";
        return;
    }
    // The bus's socket is reached by the application's unprivileged user too.
    chmod(dir_.path().c_str(), 0755);
    fs::create_directories(dir_ / "run");
    dir_.write("bus.conf", replaced(busConfiguration, "@BUS@", dir_ / "bus"));
    dir_.write("avahi-daemon.conf", avahiConfiguration);

    ProcessRequest bus =
        toolRequest(dbusDaemon, {"--config-file=" + (dir_ / "bus.conf"), "--nofork"}, dir_.path());
    bus_ = std::make_unique<StartedProcess>(bus);
    // The folder stands in for /run in the daemon's own mount namespace only: its pid file and
    // socket go there, and another avahi-daemon on this machine is left alone. Its network
    // namespace is its own too, with a loopback of its own: the private daemons of tests that
    // run at once (one in each leg of the test command) would otherwise see each other's
    // printers, all named alike, and rename theirs. Clients reach it through the bus alone.
    ProcessRequest daemon =
        toolRequest(unshareProgram,
                    {"--mount", "--net", "--propagation", "private", "--", "/bin/sh", "-c",
                     "mount --bind \"$1\" /run && \"$4\" link set lo up multicast on && "
                     "exec \"$2\" -f \"$3\" --no-chroot --no-drop-root --no-rlimits",
                     "sh", dir_ / "run", avahiDaemon, dir_ / "avahi-daemon.conf", ipProgram},
                    dir_.path(), {{"DBUS_SYSTEM_BUS_ADDRESS", busAddress()}});
    daemon.mergeErrorIntoOutput = true;
    daemon_ = std::make_unique<StartedProcess>(daemon);

    // It is up when a client reaches it through the bus.
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    ProcessResult last;
    while (std::chrono::steady_clock::now() < deadline) {
        last = run(avahiBrowse, {"-apt"}, dir_.path(), {{"DBUS_SYSTEM_BUS_ADDRESS", busAddress()}});
        if (last.exitStatus == 0) {
            running_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    daemon_->sendSignal(SIGTERM);
    const ProcessResult said = daemon_->wait();
    daemon_.reset();
    stop(bus_);
    problem_ = "avahi-daemon did not come up on a private bus: " + said.out + last.out + last.err;
}

PrivateAvahi::~PrivateAvahi() {
    stop(daemon_);
    stop(bus_);
}

std::vector<std::string> PrivateAvahi::browse(const std::string& type) const {
    ProcessResult o =
        run(avahiBrowse, {"-rpt", type}, dir_.path(), {{"DBUS_SYSTEM_BUS_ADDRESS", busAddress()}});
    std::vector<std::string> resolved;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) {
        // Keeps lines that start with "=;", the resolved ones; a "+;" line only says that a
        // service appeared and has no address.
        if (line.rfind("=;", 0) == 0) resolved.push_back(line);
    }
    return resolved;
}
