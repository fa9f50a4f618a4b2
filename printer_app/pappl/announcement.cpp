#include "pappl/announcement.h"

#include <avahi-client/publish.h>

#include <cstring>
#include <string>
#include <string_view>

#include "library_original.h"
#include "job/tactwrap_runs.h"

namespace {

// Announced by PAPPL for every printer, true of none of ours: the printer takes no URF (Apple
// raster) and is not Mopria-certified. The DNS-SD keys, then the printer attributes.
constexpr std::string_view unfoundedKeys[] = {"URF", "mopria-certified"};
constexpr const char* unfoundedAttributes[] = {"urf-supported", "mopria-certified"};

template <typename List>
bool listed(const List& list, std::string_view name) {
    for (std::string_view entry : list) {
        if (entry == name) return true;
    }
    return false;
}

std::string joined(const char* DocumentFormat::*field, char separator) {
    std::string list;
    for (const DocumentFormat& format : documentFormats) {
        if (!list.empty()) list += separator;
        list += format.*field;
    }
    return list;
}

// PAPPL's TXT record with the printer's formats as pdl and without the keys it cannot live up
// to; the entries keep their order.
AvahiStringList* announcedTxt(AvahiStringList* pappls) {
    AvahiStringList* txt = nullptr;
    for (AvahiStringList* entry = pappls; entry; entry = avahi_string_list_get_next(entry)) {
        const std::string_view text(
            reinterpret_cast<const char*>(avahi_string_list_get_text(entry)),
            avahi_string_list_get_size(entry));
        const std::string_view key = text.substr(0, text.find('='));
        if (listed(unfoundedKeys, key)) continue;
        if (key == "pdl") {
            txt = avahi_string_list_add_pair(txt, "pdl",
                                             joined(&DocumentFormat::mimeType, ',').c_str());
        } else if (key == "adminurl") {
            // PAPPL names its own page of the printer, which this application does not serve;
            // its pages start from the list of embossers.
            const std::string_view url = text.substr(key.size() + 1);
            const std::size_t host = url.find("://");
            const std::size_t path =
                host == std::string_view::npos ? std::string_view::npos : url.find('/', host + 3);
            txt = avahi_string_list_add_pair(txt, "adminurl",
                                             (std::string(url.substr(0, path)) + "/").c_str());
        } else {
            txt = avahi_string_list_add_arbitrary(txt, avahi_string_list_get_text(entry),
                                                  avahi_string_list_get_size(entry));
        }
    }
    return avahi_string_list_reverse(txt);  // each entry was put in front of the last
}

// The IEEE 1284 device ID with the printer's formats as its command sets (CMD:).
std::string deviceIdWithOurFormats(std::string_view deviceId) {
    const std::string commandSets = "CMD:" + joined(&DocumentFormat::commandSet, ',') + ';';
    std::string result;
    bool placed = false;
    while (!deviceId.empty()) {
        const std::size_t end = deviceId.find(';');
        const std::string_view field = deviceId.substr(0, end);
        deviceId.remove_prefix(end == std::string_view::npos ? deviceId.size() : end + 1);
        if (field.empty()) continue;
        const std::string_view key = field.substr(0, field.find(':'));
        if (key == "CMD" || key == "COMMAND SET") {
            if (!placed) result += commandSets;
            placed = true;
        } else {
            result.append(field).append(";");
        }
    }
    return placed ? result : result + commandSets;
}

}  // namespace

void announceAddedPrinter(pappl_printer_t* printer, void*) {
    // The printers there when the server starts are announced as it starts.
    if (!papplSystemIsRunning(papplPrinterGetSystem(printer))) return;
    char name[256];
    // Setting the DNS-SD name registers the printer under it.
    if (papplPrinterGetDNSSDName(printer, name, sizeof name))
        papplPrinterSetDNSSDName(printer, name);
}

ipp_attribute_t* printerAttribute(ipp_t* response, const char* name) {
    ipp_attribute_t* found = nullptr;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* attributeName = ippGetName(a);
        if (!attributeName) {
            found = nullptr;  // a separator: the next printer's group begins
        } else if (std::strcmp(attributeName, name) == 0) {
            found = a;
        }
    }
    return found;
}

void announceOnlyWhatItPrints(ipp_t* response) {
    if (ipp_attribute_t* deviceId = printerAttribute(response, "printer-device-id")) {
        const char* pappls = ippGetString(deviceId, 0, nullptr);
        const std::string ours = deviceIdWithOurFormats(pappls ? pappls : "");
        ippDeleteAttribute(response, deviceId);
        ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-device-id", nullptr,
                     ours.c_str());
    }
    for (const char* name : unfoundedAttributes) {
        if (ipp_attribute_t* claim = printerAttribute(response, name)) {
            ippDeleteAttribute(response, claim);
        }
    }
}

// PAPPL builds each printer's DNS-SD TXT record from what it offers every printer and hands
// it to Avahi here; the record is put right on its way.
extern "C" int avahi_entry_group_add_service_strlst(AvahiEntryGroup* group, AvahiIfIndex interface,
                                                    AvahiProtocol protocol, AvahiPublishFlags flags,
                                                    const char* name, const char* type,
                                                    const char* domain, const char* host,
                                                    uint16_t port, AvahiStringList* txt) {
    using Add = int(AvahiEntryGroup*, AvahiIfIndex, AvahiProtocol, AvahiPublishFlags, const char*,
                    const char*, const char*, const char*, uint16_t, AvahiStringList*);
    static auto* add = library<Add>(__func__);
    AvahiStringList* announced = announcedTxt(txt);
    const int result =
        add(group, interface, protocol, flags, name, type, domain, host, port, announced);
    avahi_string_list_free(announced);
    return result;
}
