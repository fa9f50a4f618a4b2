/*
 * Speaks HTTP over IPv4 sockets, with a new connection for each exchange. A request's bytes go
 * through exchange to readAll, which keeps asking a callback whether the answer received so far is
 * enough. For httpRequest that callback is parseAnswer, so one parser both finds the end of the
 * answer and builds the result; rawExchange's callback is never satisfied. Failures come back as
 * -1, an empty string or status 0. The form helpers read a hidden value from a page and encode
 * fields to post back.
 */
#include "web_client.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>

int openConnection(const std::string& address, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    // The tests run left to right, so connect sees only a valid socket and a parsed address.
    // inet_pton takes dotted numbers, not names: "localhost" gives -1.
    if (fd < 0 || inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

namespace {

// Reads until the peer closes, the deadline passes or enough() says the answer is whole.
std::string readAll(int fd, std::chrono::steady_clock::time_point deadline,
                    const std::function<bool(const std::string&)>& enough) {
    std::string answer;
    char buffer[8192];
    // The callback is asked before the first read too, so it must cope with an empty string.
    while (!enough(answer)) {
        // The time left is worked out anew on each round, so a peer that sends slowly cannot
        // stretch the deadline. Less than a millisecond rounds down to 0 and ends the loop.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

std::string lower(std::string text) {
    // Through unsigned char, because std::tolower is undefined for negative values other than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Joins the chunks of a chunked body; false when the last chunk never came.
bool unchunk(const std::string& raw, std::string& body) {
    // For "4\r\nWiki\r\n0\r\n\r\n" the first size line ends at 1, the data starts at 3, and at
    // moves to 3 + 4 + 2 = 9, where size 0 ends the body. If at passes the end of raw, the next
    // find gives npos and the result is false.
    std::size_t at = 0;
    while (true) {
        std::size_t lineEnd = raw.find("\r\n", at);
        if (lineEnd == std::string::npos) return false;
        // Sizes are hexadecimal; strtoul stops at the first other character, so a chunk extension
        // after ";" is ignored.
        unsigned long size = std::strtoul(raw.substr(at, lineEnd - at).c_str(), nullptr, 16);
        at = lineEnd + 2;
        if (size == 0) return true;
        if (raw.size() < at + size) return false;
        body += raw.substr(at, size);
        at += size + 2;
    }
}

// Sends bytes and reads what comes back until enough() says it is whole.
std::string exchange(const std::string& address, int port, const std::string& bytes,
                     std::chrono::seconds timeout,
                     const std::function<bool(const std::string&)>& enough) {
    int fd = openConnection(address, port);
    if (fd < 0) return "";
    std::string answer;
    // A short write counts as failure and leaves the answer empty. The timeout starts only after
    // the write, so connecting is not part of it.
    if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
        answer = readAll(fd, std::chrono::steady_clock::now() + timeout, enough);
    }
    close(fd);
    return answer;
}

// The answer in raw; framed tells whether its body has a length or chunks, so that its end
// can be known before the connection closes.
HttpAnswer parseAnswer(const std::string& raw, bool& framed) {
    HttpAnswer answer;
    framed = false;
    std::size_t headEnd = raw.find("\r\n\r\n");
    // Until the blank line after the headers has come, the answer stays at status 0 and
    // incomplete, which keeps httpRequest reading.
    if (raw.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) return answer;
    answer.status = std::atoi(raw.c_str() + raw.find(' ') + 1);
    answer.headers = raw.substr(0, headEnd);
    const std::string rest = raw.substr(headEnd + 4);
    // Header names have no fixed case, so the search runs on a lowered copy while answer.headers
    // keeps the original.
    const std::string head = lower(answer.headers);
    if (head.find("transfer-encoding: chunked") != std::string::npos) {
        framed = true;
        answer.complete = unchunk(rest, answer.body);
    } else if (std::size_t at = head.find("content-length: "); at != std::string::npos) {
        framed = true;
        // 16 is the length of "content-length: ". With length 5, "hel" is kept but incomplete, and
        // "helloX" gives "hello", complete.
        std::size_t length = std::strtoul(head.c_str() + at + 16, nullptr, 10);
        answer.body = rest.substr(0, length);
        answer.complete = rest.size() >= length;
    } else {
        // Only the closing of the connection ends such a body, so complete is true here even for a
        // partial read; callers must look at framed as well.
        answer.body = rest;
        answer.complete = true;
    }
    return answer;
}

}  // namespace

std::string rawExchange(const std::string& address, int port, const std::string& bytes,
                        std::chrono::seconds timeout) {
    return exchange(address, port, bytes, timeout, [](const std::string&) { return false; });
}

HttpAnswer httpRequest(const std::string& address, int port, const std::string& method,
                       const std::string& path, const std::vector<std::string>& headerLines,
                       const std::string& body) {
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + address + ":" +
                          std::to_string(port) + "\r\nConnection: close\r\n";
    for (const std::string& line : headerLines) request += line + "\r\n";
    // Only POST gets a content type and length here; with another method, headerLines must
    // describe the body.
    if (method == "POST") {
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n";
    }
    request += "\r\n" + body;
    // PAPPL keeps some connections open after its answer, whatever the request asked.
    bool framed = false;
    const std::string raw =
        exchange(address, port, request, std::chrono::seconds(30), [&](const std::string& so) {
            // parseAnswer has to run first, as it sets framed. Without the framed test, reading
            // would stop at the first piece of an unframed body.
            return parseAnswer(so, framed).complete && framed;
        });
    return parseAnswer(raw, framed);
}

// Values are escaped byte by byte, so "a b&c" becomes "a%20b%26c". Names go in unchanged and must
// need no escaping.
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += name + '=';
        for (unsigned char c : value) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                body += static_cast<char>(c);
            } else {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                body += escaped;
            }
        }
    }
    return body;
}

// The attributes must stand in exactly this order and spacing. The value is returned as written in
// the page, with HTML entities left undecoded.
std::optional<std::string> hiddenField(const std::string& page, const std::string& name) {
    const std::string marker = "type=\"hidden\" name=\"" + name + "\" value=\"";
    std::size_t at = page.find(marker);
    if (at == std::string::npos) return std::nullopt;
    at += marker.size();
    return page.substr(at, page.find('"', at) - at);
}

std::optional<std::string> otherAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::string> found;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        const in_addr address = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) >> 24) == 127) continue;
        char text[INET_ADDRSTRLEN];
        // The text is copied into found, so it outlives both the buffer and the freed list.
        if (inet_ntop(AF_INET, &address, text, sizeof text)) found = text;
    }
    freeifaddrs(list);
    return found;
}
