// A plain HTTP/1.1 client for the application's web server, as a browser talks to it: one
// request per connection, from whichever of this machine's addresses reaches the one dialled.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HttpAnswer {
    int status = 0;        // 0 when no status line came
    std::string headers;   // the header lines as they came
    std::string body;      // the body, chunks joined
    bool complete = false; // the body ended as announced (length, or the last chunk)
};

// Sends a request to address:port (an IPv4 address) and reads the answer to its end.
HttpAnswer httpRequest(const std::string& address, int port, const std::string& method,
                       const std::string& path, const std::vector<std::string>& headerLines = {},
                       const std::string& body = "");

// Sends bytes as they are and returns what came back until the server closed the connection
// or the time was up.
std::string rawExchange(const std::string& address, int port, const std::string& bytes,
                        std::chrono::seconds timeout = std::chrono::seconds(30));

// A connection to address:port that the caller closes; -1 when none could be made.
int openConnection(const std::string& address, int port);

// An application/x-www-form-urlencoded body.
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);

// The value of the first hidden field called name in a page, as PAPPL writes its forms.
std::optional<std::string> hiddenField(const std::string& page, const std::string& name);

// This machine's first IPv4 address that is not loopback, standing in for another computer.
std::optional<std::string> otherAddress();
