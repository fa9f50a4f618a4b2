/*
 * Turns file names into forms the children can open, then checks finished command lines and words
 * the refusal for the first argument that would arrive altered.
 */
#include "driver/hand_over.h"

#include "children/child_file_name.h"
#include "platform/platform.h"

std::string forChildren(const std::string& name) {
    return childFileName(name, platform::childReceivesExactly, platform::shortPath);
}

std::vector<std::string> passThroughForChildren(const std::vector<std::string>& passThrough) {
    std::vector<std::string> handedOn;
    for (const std::string& option : passThrough) {
        // An empty option reads as a null character here, so it is handed on unchanged.
        handedOn.push_back(option[0] == '@' ? "@" + forChildren(option.substr(1)) : option);
    }
    return handedOn;
}

std::optional<std::string> handOverRefusal(
    const std::string& name, const std::vector<std::vector<std::string>>& commandLines) {
    for (const std::vector<std::string>& args : commandLines) {
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (platform::childReceivesExactly(args[i])) continue;
            // An entry equal to the typed name means forChildren had no other form to give.
            std::string what =
                args[i] == name ? "its name, and it has no short name; rename the file" : args[i];
            return "ERROR: Cannot process file " + name +
                   ": the system code page cannot hold " + what + "\n";
        }
    }
    return std::nullopt;
}
