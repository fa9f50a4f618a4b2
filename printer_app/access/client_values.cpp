// Names and texts from clients stay names and texts. PAPPL 1.3 writes job names, user names,
// printer names, locations, contacts and the like into its state file one line each, escaping
// quotes but not line ends, and reads that file back with lines of at most 2 KB: a name with a
// line end in it would become configuration at the next start (a printer of the client's
// choosing), and a long one would make the line unreadable and lose the jobs after it. So a
// request that holds a control character in any of its texts, or a text longer than IPP
// allows, is refused before PAPPL acts on it, naming the attribute. (The web pages check their
// own fields: web/add_page.cpp.)
// This takes the place of the library's own functions with their PAPPL 1.3 signatures (the
// library's are reached through dlsym(RTLD_NEXT)); CMake checks the version.
#include <pappl/pappl.h>

#include <cstring>
#include <string>
#include <string_view>

#include "library_original.h"
#include "settings/text.h"

namespace {

// IPP's limits: text 1023 octets, names, keywords and the other strings 255. The device ID
// shares the printer's line with its name and device URI, so it gets a name's limit.
std::size_t longest(ipp_attribute_t* attribute) {
    const char* name = ippGetName(attribute);
    if (name && std::strcmp(name, "printer-device-id") == 0) return 255;
    switch (ippGetValueTag(attribute)) {
    case IPP_TAG_TEXT:
    case IPP_TAG_TEXTLANG:
        return 1023;
    default:
        return 255;
    }
}

bool holdsText(ipp_tag_t tag) {
    switch (tag) {
    case IPP_TAG_TEXT:
    case IPP_TAG_NAME:
    case IPP_TAG_KEYWORD:
    case IPP_TAG_URI:
    case IPP_TAG_URISCHEME:
    case IPP_TAG_CHARSET:
    case IPP_TAG_LANGUAGE:
    case IPP_TAG_MIMETYPE:
    case IPP_TAG_MEMBERNAME:
    case IPP_TAG_TEXTLANG:
    case IPP_TAG_NAMELANG:
        return true;
    default:
        return false;
    }
}

// What is wrong with the first unsafe value in ipp, with the name of its attribute
// (collection members by their own name); empty when nothing is.
std::string unsafeValue(ipp_t* ipp) {
    for (ipp_attribute_t* attribute = ippFirstAttribute(ipp); attribute;
         attribute = ippNextAttribute(ipp)) {
        const char* name = ippGetName(attribute);
        const std::string shown = name ? name : "(unnamed)";
        const ipp_tag_t tag = ippGetValueTag(attribute);
        for (int i = 0; i < ippGetCount(attribute); ++i) {
            if (tag == IPP_TAG_BEGIN_COLLECTION) {
                std::string problem = unsafeValue(ippGetCollection(attribute, i));
                if (!problem.empty()) return problem;
            } else if (holdsText(tag)) {
                const char* value = ippGetString(attribute, i, nullptr);
                const std::string_view text = value ? value : "";
                if (hasControlCharacter(text)) return shown + " holds a control character.";
                if (text.size() > longest(attribute)) {
                    return shown + " is longer than " + std::to_string(longest(attribute)) +
                           " octets.";
                }
            }
        }
    }
    return "";
}

// Answers a request with an unsafe value, naming it; true when the request may go on.
bool acceptedValues(pappl_client_t* client) {
    const std::string problem = unsafeValue(papplClientGetRequest(client));
    if (problem.empty()) return true;
    papplClientRespondIPP(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, "%s", problem.c_str());
    return false;
}

using Dispatch = void(pappl_client_t*);

}  // namespace

extern "C" {

// PAPPL hands every IPP request to one of these three, by its target.
void _papplSystemProcessIPP(pappl_client_t* client) {
    static auto* process = library<Dispatch>(__func__);
    if (acceptedValues(client)) process(client);
}

void _papplPrinterProcessIPP(pappl_client_t* client) {
    static auto* process = library<Dispatch>(__func__);
    if (acceptedValues(client)) process(client);
}

void _papplJobProcessIPP(pappl_client_t* client) {
    static auto* process = library<Dispatch>(__func__);
    if (acceptedValues(client)) process(client);
}

}  // extern "C"
