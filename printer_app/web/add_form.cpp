#include "add_form.h"

#include <optional>

#include "device/embosser_device.h"
#include "settings/text.h"

FieldProblems addFormProblems(const std::string& name, const std::string& device) {
    FieldProblems problems;
    if (name.empty()) {
        problems["name"] = "Give the embosser a name.";
    } else if (name.size() > longestName) {
        problems["name"] =
            "The name is longer than " + std::to_string(longestName) + " characters.";
    }
    if (hasControlCharacter(name)) problems["name"] = "The name must not hold control characters.";
    // The name and the device are written into the state file, which holds one line each.
    if (hasControlCharacter(device)) {
        problems["device"] = "The device must not hold control characters.";
    } else if (device.size() > longestDevice) {
        problems["device"] =
            "The device is longer than " + std::to_string(longestDevice) + " characters.";
    } else if (std::optional<DeviceUri> uri = parseDeviceUri(embosserDeviceUri(device));
               !uri || uri->device != device) {
        // A query would give the embosser another device, or a settings file, than typed.
        problems["device"] = "Give the serial line's device as an absolute path, such as /dev/ttyUSB0.";
    }
    return problems;
}
