// What the children are handed where they may not receive every character: Windows children
// read their command line in the ANSI code page.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The name by which the children can open the file: as typed, or its short form.
std::string forChildren(const std::string& name);

// The options handed on, each @file by the name the translator can open.
std::vector<std::string> passThroughForChildren(const std::vector<std::string>& passThrough);

// The one line that says why the file is not processed when a child would not receive an
// entry of its command lines exactly, and would open another file or none, or take part of a
// name for an option; nothing when all arrive. Program paths aside: they go by their short form.
std::optional<std::string> handOverRefusal(
    const std::string& name, const std::vector<std::vector<std::string>>& commandLines);
