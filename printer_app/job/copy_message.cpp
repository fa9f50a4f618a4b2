#include "job/copy_message.h"

#include <cctype>
#include <optional>
#include <vector>

#include "driver/copy_line.h"
#include "settings/integer.h"
#include "settings/text.h"

namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A copy message is copyMessage of the two numbers in it, so its words are read back from where
// they are written rather than spelt here again.
bool isCopyMessage(std::string_view message) {
    std::vector<int32_t> numbers;
    for (std::size_t i = 0; i < message.size();) {
        if (!isDigit(message[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < message.size() && isDigit(message[end])) ++end;
        std::optional<int32_t> number = toInt32(message.substr(i, end - i));
        if (!number) return false;
        numbers.push_back(*number);
        i = end;
    }
    return numbers.size() == 2 && copyMessage(numbers[0], numbers[1]) == message;
}

}  // namespace

std::string copyMessage(int32_t number, int32_t copies) {
    return copyProgress(copyLine(number, copies)).value_or("");
}

std::string printingText(std::string_view message, std::string_view jobName) {
    const std::string name(jobName);
    if (!isCopyMessage(message)) return "Printing " + name;
    return "Printing " + lowercased(message) + " of " + name;
}
