/*
 * Plays the application's clients: one function runs the browser script under Node and waits for
 * its result, the other fetches a settings page and posts a form with the session value found in
 * it.
 */
#include "app_clients.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

ProcessResult browse(const PrinterAppServer& app, const std::vector<std::string>& arguments) {
    ProcessRequest request;
    request.program = "/usr/bin/node";
    request.args = {webTests + "/pages.mjs"};
    request.args.insert(request.args.end(), arguments.begin(), arguments.end());
    request.workDir = app.dir() / "browser";
    std::filesystem::create_directories(request.workDir);
    request.captureName = "browser";
    request.input = Stream::nullDevice;
    request.mergeErrorIntoOutput = true;
    return StartedProcess(request).wait();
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
