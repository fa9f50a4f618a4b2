// What the tests that act as the application's clients from this machine and from another
// share: where the browser script lies, the browser run, and a form posted as a browser
// posts one.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "printer_app_server.h"
#include "tool_process.h"
#include "web_client.h"

inline const std::string webTests = WEB_TESTS_DIR;

using Fields = std::vector<std::pair<std::string, std::string>>;

// Runs web/pages.mjs with arguments in a folder of app's scratch folder, which holds all the
// browser writes; its output is captured beside that folder. It ends itself within its own
// deadline; its output names each check, and on a failure shows Chromium's own log.
ProcessResult browse(const PrinterAppServer& app, const std::vector<std::string>& arguments);

// Posts a form to app from address as a browser would: with the session field of a page that
// address has loaded (the embosser's settings, open to everyone to look at).
HttpAnswer postForm(const PrinterAppServer& app, const std::string& address,
                    const std::string& path, Fields fields);
