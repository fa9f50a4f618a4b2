#include <gtest/gtest.h>

#include <map>

#include "children/child_file_name.h"

namespace {

// A child that receives ASCII only, and a file system that knows the short names listed.
const ReceivesExactly asciiOnly = [](const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) > 127) return false;
    }
    return true;
};

TEST(ChildFileName, ShortNameOnlyWhenTheChildCannotReceiveTheName) {
    const std::map<std::string, std::string> shortNames = {
        {"letter.txt", "LETTER~1.TXT"},
        {"\xd0\x9f.txt", "____~0JD.TXT"},
        {"dir\\\xe4\xbf\xa1.txt", "dir\\\xe4\xbf\xa1.txt"},  // no 8.3 names: the long name back
    };
    const ShortPathOf shortPathOf = [&](const std::string& name) {
        auto found = shortNames.find(name);
        return found == shortNames.end() ? std::string() : found->second;
    };
    const std::pair<std::string, std::string> cases[] = {
        {"letter.txt", "letter.txt"},
        {"\xd0\x9f.txt", "____~0JD.TXT"},
        {"dir\\\xe4\xbf\xa1.txt", "dir\\\xe4\xbf\xa1.txt"},
        {"missing \xd0\x9f.txt", "missing \xd0\x9f.txt"},
    };
    for (const auto& [name, handedOver] : cases) {
        EXPECT_EQ(childFileName(name, asciiOnly, shortPathOf), handedOver) << name;
    }
}

}  // namespace
