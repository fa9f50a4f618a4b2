// The printer on the network: a printer added to the running server is announced by DNS-SD
// within seconds, and what it announces (its _ipp._tcp TXT record, its printer-device-id)
// names only the formats it prints, as AirPrint and Mopria clients choose a format from them.
// A private avahi-daemon on its own bus carries the announcement; avahi-browse reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/embosser_device.h"
#include "support/ipp_answer.h"
#include "support/printer_app_server.h"
#include "support/private_avahi.h"
#include "support/pty.h"
#include "support/web_client.h"

namespace {

constexpr auto announceTimeout = std::chrono::seconds(20);
// Every format the printer prints, pictures too (read as text), and no other; a document of
// unnamed format is typed by its first bytes.
const std::set<std::string> printed = {
    "application/octet-stream", "text/plain", "application/pdf", "application/vnd.cups-brf",
    "application/vnd.tactwrap.embosser", "image/jpeg", "image/png", "image/pwg-raster",
    "image/urf"};
const std::set<std::string> printedCommandSets = {
    "TXT", "PDF", "application/vnd.cups-brf", "application/vnd.tactwrap.embosser",
    "JPEG", "PNG", "PWGRaster", "URF"};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

std::set<std::string> setOf(const std::string& list) {
    std::vector<std::string> values = split(list, ',');
    return {values.begin(), values.end()};
}

// The printer's line from avahi-browse -rpt _ipp._tcp, once it is there.
std::optional<std::string> announcement(const PrivateAvahi& avahi, const std::string& name,
                                        int port) {
    for (const std::string& line : avahi.browse("_ipp._tcp")) {
        std::vector<std::string> fields = split(line, ';');
        if (fields.size() >= 10 && fields[3] == name && fields[8] == std::to_string(port)) {
            return line;
        }
    }
    return std::nullopt;
}

// The TXT record of such a line, its last field ("pdl=..." "URF=..."), by key.
std::map<std::string, std::string> txtRecord(const std::string& line) {
    std::map<std::string, std::string> record;
    std::size_t at = 0;
    for (int field = 0; field < 9; ++field) at = line.find(';', at) + 1;
    while ((at = line.find('"', at)) != std::string::npos) {
        const std::size_t end = line.find('"', at + 1);
        const std::string entry = line.substr(at + 1, end - at - 1);
        const std::size_t equals = entry.find('=');
        record[entry.substr(0, equals)] =
            equals == std::string::npos ? "" : entry.substr(equals + 1);
        at = end + 1;
    }
    return record;
}

// The command sets of an IEEE 1284 device ID: the values of CMD: or COMMAND SET:.
std::set<std::string> commandSets(const std::string& deviceId) {
    for (const std::string& field : split(deviceId, ';')) {
        const std::size_t colon = field.find(':');
        const std::string key = field.substr(0, colon);
        if (key == "CMD" || key == "COMMAND SET") return setOf(field.substr(colon + 1));
    }
    return {};
}

}  // namespace

TEST(Announcement, APrinterAddedToTheRunningServerIsAnnouncedWithTheFormatsItPrintsAlone) {
    PrivateAvahi avahi;
    if (!avahi.running()) GTEST_SKIP() << "No private avahi-daemon: " << avahi.problem();
    PrinterAppServer app(Listen::localhost, {{"DBUS_SYSTEM_BUS_ADDRESS", avahi.busAddress()}});
    ASSERT_TRUE(app.running()) << app.problem();
    Pty line;
    ASSERT_TRUE(openToTheApplication(line.path()));
    ASSERT_TRUE(app.addPrinter("embosser", embosserDeviceUri(line.path()))) << app.log();

    std::optional<std::string> announced;
    const auto deadline = std::chrono::steady_clock::now() + announceTimeout;
    while (!(announced = announcement(avahi, "embosser", app.port())) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(announced) << "the added printer was not announced\n" << app.log();

    std::map<std::string, std::string> txt = txtRecord(*announced);
    // The record names the formats a client may choose; octet-stream is none.
    std::set<std::string> chosen = printed;
    chosen.erase("application/octet-stream");
    EXPECT_EQ(setOf(txt["pdl"]), chosen) << *announced;
    // AirPrint clients list a printer that takes Apple raster at its resolution.
    EXPECT_NE(txt["URF"].find("RS300"), std::string::npos) << *announced;
    // Clients offer both sides of the paper on a printer whose record says it prints on both.
    EXPECT_EQ(txt["Duplex"], "T") << *announced;
    // The record's page of the printer leads to the embosser's page.
    const std::string adminUrl = txt["adminurl"];
    const std::string adminPath = adminUrl.substr(adminUrl.find('/', adminUrl.find("://") + 3));
    HttpAnswer admin = httpRequest(localhost, app.port(), "GET", adminPath);
    EXPECT_EQ(admin.status, 301) << adminUrl;

    ProcessResult o =
        ipptool({"-t", app.printerUri("embosser"), ippTests + "/announced-attributes.test"},
                app.dir().path());
    ASSERT_EQ(o.exitStatus, 0) << o.out << o.err;
    EXPECT_EQ(setOf(shown(o.out, "document-format-supported").value_or("")), printed) << o.out;
    EXPECT_EQ(commandSets(shown(o.out, "printer-device-id").value_or("")), printedCommandSets)
        << o.out;
    // IPP Everywhere clients check for a page orientation of the printer's own.
    EXPECT_EQ(shown(o.out, "orientation-requested-default").value_or(""), "portrait") << o.out;
}

// Get-Printers puts each printer's attributes in a group of its own, and every printer says
// there, once, what it prints.
// Each printer's group of a Get-Printers answer, as ipptool -v shows them apart.
std::vector<std::string> printerGroups(const PrinterAppServer& app) {
    ProcessResult o =
        ipptool({"-tv", app.url("ipp") + "/ipp/system",
                 ippTests + "/get-printers.test"},
                app.dir().path());
    EXPECT_EQ(o.exitStatus, 0) << o.out << o.err;
    // The first group is shown from its printer-name on.
    const std::string separator = "-- separator --";
    std::vector<std::string> groups;
    std::size_t start = o.out.find("printer-name (");
    if (start == std::string::npos) return groups;
    for (;;) {
        const std::size_t end = o.out.find(separator, start);
        groups.push_back(o.out.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + separator.size();
    }
    return groups;
}

TEST(Announcement, GetPrintersShowsEachPrinterWithTheFormatsItPrintsAlone) {
    PrinterAppServer app;
    ASSERT_TRUE(app.running()) << app.problem();
    Pty one, two;
    for (const Pty* line : {&one, &two}) ASSERT_TRUE(openToTheApplication(line->path()));
    ASSERT_TRUE(app.addPrinter("one", embosserDeviceUri(one.path()))) << app.log();
    ASSERT_TRUE(app.addPrinter("two", embosserDeviceUri(two.path()))) << app.log();

    const std::vector<std::string> groups = printerGroups(app);
    ASSERT_EQ(groups.size(), 2u);
    for (const std::string& group : groups) {
        SCOPED_TRACE(group);
        EXPECT_EQ(occurrences(group, "document-format-supported ("), 1u);
        EXPECT_EQ(setOf(shown(group, "document-format-supported").value_or("")), printed);
    }
}

// A device that cannot be opened shows in its own printer's state reasons, and in no other's,
// whichever of the answer's groups it is in (the printers are listed by name).
TEST(Announcement, GetPrintersShowsADeviceProblemOnItsOwnPrinterAlone) {
    PrinterAppServer app;
    ASSERT_TRUE(app.running()) << app.problem();
    Pty line;
    ASSERT_TRUE(openToTheApplication(line.path()));
    const std::string absent = app.dir() / "ttyUSB-absent";
    ASSERT_TRUE(app.addPrinter("ready", embosserDeviceUri(line.path()))) << app.log();
    ASSERT_TRUE(app.addPrinter("unplugged", embosserDeviceUri(absent))) << app.log();
    app.dir().write("letter.txt", "Dear reader.\n");
    ProcessResult sent = ipptool({"-t", "-d", "user=alice", "-d", "format=text/plain", "-d",
                                  "copies=1", "-f", "letter.txt", app.printerUri("unplugged"),
                                  ippTests + "/print-job.test"},
                                 app.dir().path());
    ASSERT_EQ(sent.exitStatus, 0) << sent.out << sent.err;
    // Each group by its printer's name, whatever order Get-Printers gives them in.
    std::map<std::string, std::string> groups;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        groups.clear();
        for (const std::string& group : printerGroups(app)) {
            groups[shown(group, "printer-name").value_or("")] = group;
        }
        if (setOf(shown(groups["unplugged"], "printer-state-reasons").value_or("")).count("offline")) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(groups.size(), 2u);
    for (const auto& [name, group] : groups) {
        SCOPED_TRACE(group);
        EXPECT_EQ(occurrences(group, "printer-state-reasons ("), 1u);
    }
    EXPECT_EQ(shown(groups["ready"], "printer-state-reasons"), "none") << groups["ready"];
    EXPECT_EQ(setOf(shown(groups["unplugged"], "printer-state-reasons").value_or("")).count("offline"),
              1u)
        << groups["unplugged"];
    // A job waiting for its device would hold up the server's end.
    app.command({"cancel", "-d", "unplugged", "-a"});
}
