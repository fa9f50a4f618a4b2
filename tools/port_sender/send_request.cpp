/*
 * Turns the argument list into a SendRequest or a message about the first argument that is wrong.
 * parse() goes through the slots in their fixed order, and its helpers each check one value and
 * throw BadArgument. parseSendRequest() catches that, so the exception does not leave this code.
 */
#include "send_request.h"

#include <cstdlib>
#include <optional>

#include "byte_values.h"
#include "settings/integer.h"
#include "settings/text.h"

namespace {

constexpr std::size_t argumentCount = 10;
// The file is the one argument without a KEY= in front, so it is found by its place alone.
constexpr std::size_t fileSlot = 8;

struct BadArgument {
    std::string message;
};

// The value of "KEY=value" when the key (any case) is the expected one.
std::string valueOf(const std::string& argument, const std::string& key, const char* expected) {
    // Splits at the first equals sign, so the value may contain more of them. It may also be
    // empty; each caller decides whether that will do.
    std::size_t equals = argument.find('=');
    if (equals == std::string::npos || lowercased(argument.substr(0, equals)) != lowercased(key)) {
        throw BadArgument{"expected " + std::string(expected) + ", got \"" + argument + "\""};
    }
    return argument.substr(equals + 1);
}

// Both limits are included, so 1 to 1, as for COPIES, accepts nothing but 1.
int32_t number(const std::string& text, int32_t low, int32_t high, const std::string& what) {
    std::optional<int32_t> value = toInt32(text);
    if (!value || *value < low || *value > high) {
        throw BadArgument{what + " must be a number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", got \"" + text + "\""};
    }
    return *value;
}

bool onOff(const std::string& value, const std::string& key) {
    std::string lower = lowercased(value);
    if (lower != "on" && lower != "off") {
        throw BadArgument{key + " must be ON or OFF, got \"" + value + "\""};
    }
    return lower == "on";
}

std::string deviceFor(const std::string& port) {
    std::string lower = lowercased(port);
    // Text without the prefix gives no number and is refused below. With it, there are at least
    // three characters, so substr(3) cannot throw, even for a bare "COM".
    std::optional<int32_t> n = lower.rfind("com", 0) == 0 ? toInt32(lower.substr(3)) : std::nullopt;
    if (!n || *n < 1 || *n > 256)
        throw BadArgument{"PORT must be COM1 to COM256, got \"" + port + "\""};
    // Lets a user point a port at a USB adapter or a pseudo-terminal.
    const char* chosen = std::getenv(("RAREDE_COM" + std::to_string(*n)).c_str());
    // A variable set to nothing counts as not set. Its name is built from the number, so "com3"
    // also looks up RAREDE_COM3; without it the device is /dev/ttyS2.
    if (chosen && *chosen) return chosen;
    return "/dev/ttyS" + std::to_string(*n - 1);
}

Parity parity(const std::string& value) {
    std::string lower = lowercased(value);
    if (lower == "none") return Parity::none;
    if (lower == "odd") return Parity::odd;
    if (lower == "even") return Parity::even;
    throw BadArgument{"PARITY must be NONE, ODD or EVEN, got \"" + value + "\""};
}

SendRequest parse(const std::vector<std::string>& args) {
    if (args.size() != argumentCount) {
        throw BadArgument{"expected " + std::to_string(argumentCount) +
                          " arguments: PORT= BAUD= PARITY= DATA= XON= COPIES= DEBUG= TRIM= file "
                          "FOOTER=, got " +
                          std::to_string(args.size())};
    }
    SendRequest request;
    request.port = valueOf(args[0], "PORT", "PORT=COMn");
    request.device = deviceFor(request.port);
    request.line.baudRate = number(valueOf(args[1], "BAUD", "BAUD=rate"), 1, INT32_MAX, "BAUD");
    // SerialLine uses the result of speedFor() without checking it, so an unlisted rate has to be
    // stopped here.
    if (!speedFor(request.line.baudRate)) {
        throw BadArgument{"BAUD " + std::to_string(request.line.baudRate) +
                          " is not a rate the serial line supports"};
    }
    request.line.parity = parity(valueOf(args[2], "PARITY", "PARITY=NONE|ODD|EVEN"));
    // SerialLine picks the character size from a table by dataBits - 5, so values outside 5 to 8
    // would read past it.
    request.line.dataBits = number(valueOf(args[3], "DATA", "DATA=5..8"), 5, 8, "DATA");
    request.line.xonXoff = onOff(valueOf(args[4], "XON", "XON=ON|OFF"), "XON");
    // The driver repeats the whole run for each copy; this sender sends one.
    number(valueOf(args[5], "COPIES", "COPIES=1"), 1, 1, "COPIES");
    request.debug = onOff(valueOf(args[6], "DEBUG", "DEBUG=ON|OFF"), "DEBUG");

    // Needs a name of its own: the items in trims are views into this string.
    const std::string trim = valueOf(args[7], "TRIM", "TRIM=start,end");
    std::vector<std::string_view> trims = commaSeparated(trim);
    if (trims.size() != 2)
        throw BadArgument{"TRIM must be two numbers start,end, got \"" + args[7] + "\""};
    // Neither trim can be negative. Whether both fit into the file is checked by the sender, which
    // knows its size.
    request.trimStart = number(std::string(trims[0]), 0, INT32_MAX, "TRIM start");
    request.trimEnd = number(std::string(trims[1]), 0, INT32_MAX, "TRIM end");

    request.file = args[fileSlot];
    if (request.file.empty()) throw BadArgument{"no file to send"};

    const std::string footerText = valueOf(args[9], "FOOTER", "FOOTER=b1,b2,...");
    ByteValues footer = byteValues(commaSeparated(footerText));
    if (footer.badItem) {
        throw BadArgument{"FOOTER item \"" + *footer.badItem + "\" is not a byte value 0-255"};
    }
    request.footer = footer.bytes;
    return request;
}

}  // namespace

std::variant<SendRequest, std::string> parseSendRequest(const std::vector<std::string>& arguments) {
    try {
        return parse(arguments);
    } catch (const BadArgument& bad) {
        return bad.message;
    }
}
