#include "app_clients.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

ProcessResult browse(const PrinterAppServer& app, const std::vector<std::string>& arguments) {
    // The browser's folder is its home and holds Chromium's logs. Its temporary folder is the
    // test's scratch folder itself, no deeper: Chromium's socket,
    // <temporary folder>/org.chromium.Chromium.XXXXXX/SingletonSocket, must fit in the 107 bytes
    // of a socket's path.
    const std::string folder = app.dir() / "browser";
    std::filesystem::create_directories(folder);
    ProcessRequest request;
    request.program = "/usr/bin/node";
    request.args = {webTests + "/pages.mjs"};
    request.args.insert(request.args.end(), arguments.begin(), arguments.end());
    request.workDir = folder;
    request.environment = {
        {"HOME", folder}, {"TMPDIR", app.dir().path()}, {"CHROMIUM_LOG_FOLDER", folder}};
    request.captureDir = app.dir().path();
    request.captureName = "browser";
    request.input = Stream::nullDevice;
    request.mergeErrorIntoOutput = true;
    ProcessResult result = StartedProcess(request).wait();
    // What the script notes, a browser started again among them, shows in the test's own
    // output even when the test passes.
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("note: ", 0) == 0) std::cout << line << '\n';
    }
    return result;
}

HttpAnswer postForm(const PrinterAppServer& app, const std::string& address,
                    const std::string& path, Fields fields) {
    HttpAnswer page = httpRequest(address, app.port(), "GET", "/settings?id=1");
    std::optional<std::string> session = hiddenField(page.body, "session");
    EXPECT_TRUE(session) << page.status << page.body;
    // Without a session field the check above only records a failure, and the form still goes out
    // with an empty session ahead of the caller's fields.
    fields.insert(fields.begin(), {"session", session.value_or("")});
    return httpRequest(address, app.port(), "POST", path, {}, formBody(fields));
}
