#include "pappl/device_scheme.h"

#include <pappl/pappl.h>

#include <string>

#include "device/embosser_device.h"

namespace {

// PAPPL's device callbacks take no data of ours: the scheme reaches the devices through this,
// set once before the system is made.
EmbosserDevices* schemeDevices = nullptr;

bool listDevices(pappl_device_cb_t found, void* data, pappl_deverror_cb_t, void*) {
    for (const std::string& device : serialDevices("/dev")) {
        const std::string info = "Embosser on " + device;
        const std::string uri = embosserDeviceUri(device);
        if (found(info.c_str(), uri.c_str(), "", data)) return true;
    }
    return false;
}

bool openDevice(pappl_device_t* device, const char* uri, const char*) {
    return schemeDevices->open(device, uri);
}

void closeDevice(pappl_device_t* device) { schemeDevices->close(device); }

// Nothing is read from or written to the line through PAPPL.
ssize_t readDevice(pappl_device_t*, void*, size_t) { return -1; }
ssize_t writeDevice(pappl_device_t*, const void*, size_t) { return -1; }

pappl_preason_t deviceStatus(pappl_device_t*) { return PAPPL_PREASON_NONE; }

}  // namespace

void addEmbosserDeviceScheme(EmbosserDevices& devices) {
    schemeDevices = &devices;
    papplDeviceAddScheme(embosserScheme, PAPPL_DEVTYPE_CUSTOM_LOCAL, listDevices, openDevice,
                         closeDevice, readDevice, writeDevice, deviceStatus, nullptr);
}
