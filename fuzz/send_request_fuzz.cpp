// The stand-in port sender's command line and its byte lists on any input: the fuzzer's bytes
// split into arguments at NUL, which no real argument can hold. Nothing may crash; every
// argument, read as a byte list, must hold only items 0-255 or name its first bad item; and a
// request the sender accepts, written out again the way tactwrap writes the sender's command
// line, must parse back to the same request.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "byte_values.h"
#include "children/child_args.h"
#include "send_request.h"
#include "fuzz_input.h"

namespace {

std::string_view afterEquals(std::string_view argument) {
    std::size_t equals = argument.find('=');
    return equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1);
}

// A list either fails at one of its own items with nothing kept, or gives one byte per item
// and reads back the same from its written form.
void checkByteList(std::string_view text) {
    const std::vector<std::string_view> items = commaSeparated(text);
    const ByteValues parsed = byteValues(items);
    if (parsed.badItem) {
        if (!parsed.bytes.empty()) __builtin_trap();
        bool named = false;
        for (std::string_view item : items) named = named || item == *parsed.badItem;
        if (!named) __builtin_trap();
        return;
    }
    if (parsed.bytes.size() != items.size()) __builtin_trap();
    const std::string bytes(parsed.bytes.begin(), parsed.bytes.end());
    const ByteValues again = byteValues(commaSeparated(byteList(bytes)));
    if (again.badItem || again.bytes != parsed.bytes) __builtin_trap();
}

bool sameRequest(const SendRequest& a, const SendRequest& b) {
    return a.port == b.port && a.device == b.device && a.line.baudRate == b.line.baudRate &&
           a.line.parity == b.line.parity && a.line.dataBits == b.line.dataBits &&
           a.line.xonXoff == b.line.xonXoff && a.debug == b.debug &&
           a.trimStart == b.trimStart && a.trimEnd == b.trimEnd && a.file == b.file &&
           a.footer == b.footer;
}

// The request as tactwrap would ask for it, without the program path.
std::vector<std::string> asTactwrapWritesIt(const SendRequest& request) {
    TCommandline settings;
    settings.port = request.port;
    settings.baudRate = request.line.baudRate;
    settings.parity = static_cast<int32_t>(request.line.parity == Parity::odd    ? 1
                                           : request.line.parity == Parity::even ? 2
                                                                                 : 0);
    settings.wordLength = static_cast<int8_t>(request.line.dataBits);
    settings.xonXoff = request.line.xonXoff ? 1 : 0;
    settings.debug = request.debug;
    const std::string footer(request.footer.begin(), request.footer.end());
    const CopyPlan copy{static_cast<int32_t>(request.trimStart),
                        static_cast<int32_t>(request.trimEnd), byteList(footer)};
    std::vector<std::string> arguments = buildSenderArgs("RAREDE.EXE", request.file, settings, copy);
    arguments.erase(arguments.begin());
    return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> arguments = splitAtNul(data, size);
    for (const std::string& argument : arguments) checkByteList(afterEquals(argument));

    const auto parsed = parseSendRequest(arguments);
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        if (message->empty()) __builtin_trap();
        return 0;
    }
    const SendRequest& request = std::get<SendRequest>(parsed);
    if (request.file.empty() || request.file != arguments[8]) __builtin_trap();
    if (!speedFor(request.line.baudRate)) __builtin_trap();
    if (request.line.dataBits < 5 || request.line.dataBits > 8) __builtin_trap();
    if (request.trimStart < 0 || request.trimStart > INT32_MAX || request.trimEnd < 0 ||
        request.trimEnd > INT32_MAX) {
        __builtin_trap();
    }
    if (request.footer.size() != commaSeparated(afterEquals(arguments[9])).size()) __builtin_trap();

    const auto again = parseSendRequest(asTactwrapWritesIt(request));
    const auto* reparsed = std::get_if<SendRequest>(&again);
    if (!reparsed || !sameRequest(*reparsed, request)) __builtin_trap();
    return 0;
}
