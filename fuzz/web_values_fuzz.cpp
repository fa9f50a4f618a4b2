// The values a stranger's browser or IPP client sends the web pages, from any bytes split at
// NUL: the settings form's fields, the add form's name and serial line, the login form's
// password, the session cookie and an `Authorization: Basic` header. Besides not crashing: a
// setting taken reads back as written, an embosser taken is one the device scheme opens, only
// the session's own token opens it, and a Basic header gives back the password it was made of.
#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "access/admin_login.h"
#include "access/admin_password.h"
#include "access/login_sessions.h"
#include "device/braille_paper.h"
#include "device/embosser_device.h"
#include "device/printer_settings.h"
#include "fuzz_input.h"
#include "settings/text.h"
#include "web/add_form.h"

namespace {

void settingsForm(const std::string& value) {
    static BrailleTables tables;
    static PrinterSettings settings(tables);
    for (const EditableSetting& setting : editableSettings()) {
        const std::string given(trimmed(value));
        if (settings.problem(setting.key, given) || given.empty()) continue;
        if (setting.kind == EditableSetting::Kind::cells ||
            setting.kind == EditableSetting::Kind::lines) {
            const BrailleChoice choice = settings.brailleChoice({{setting.key, given}});
            const int count = setting.kind == EditableSetting::Kind::cells ? choice.cellsPerLine
                                                                           : choice.linesPerPage;
            const int most = setting.kind == EditableSetting::Kind::cells ? mostCellsPerLine
                                                                          : mostLinesPerPage;
            if (count < 1 || count > most) __builtin_trap();
        }
    }
}

void addForm(const std::string& name, const std::string& device) {
    const FieldProblems problems = addFormProblems(name, device);
    if (problems.count("device") != 0) return;
    const std::optional<DeviceUri> uri = parseDeviceUri(embosserDeviceUri(device));
    if (!uri || uri->device != device || !uri->settingsFile.empty()) __builtin_trap();
}

void loginForm(const std::string& password, const std::string& other) {
    passwordProblem(password);
    if (sameSecret(password, other) != (password == other)) __builtin_trap();
}

void sessionCookie(const std::string& token) {
    LoginSessions sessions;
    const auto now = std::chrono::steady_clock::now();
    const std::string opened = sessions.open(now);
    if (opened.empty()) return;
    if (sessions.use(token, now) != (token == opened)) __builtin_trap();
    if (!sessions.use(opened, now)) __builtin_trap();
}

void basicHeader(const std::string& header, const std::string& credentials) {
    basicAuthPassword(header.c_str());
    // Encoded as a client encodes "user:password", whatever its bytes.
    std::vector<char> encoded(credentials.size() * 4 / 3 + 8);
    httpEncode64_2(encoded.data(), static_cast<int>(encoded.size()), credentials.data(),
                   static_cast<int>(credentials.size()));
    const std::optional<std::string> password =
        basicAuthPassword(("Basic " + std::string(encoded.data())).c_str());
    const std::size_t colon = credentials.find(':');
    if (password && (colon == std::string::npos || *password != credentials.substr(colon + 1))) {
        __builtin_trap();
    }
    // Credentials of any sensible length are taken.
    if (!password && colon != std::string::npos && credentials.size() < 1024) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> parts = splitAtNul(data, size);
    parts.resize(std::max<std::size_t>(parts.size(), 2));
    settingsForm(parts[0]);
    addForm(parts[0], parts[1]);
    loginForm(parts[0], parts[1]);
    sessionCookie(parts[0]);
    basicHeader(parts[0], parts[1]);
    return 0;
}
