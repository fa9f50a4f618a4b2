// PAPPL's device scheme for the embosser, tactwrap:, which the application's devices open
// (device/embosser_device.h).
#pragma once

class EmbosserDevices;

// Before the system is made: PAPPL's schemes belong to the process.
void addEmbosserDeviceScheme(EmbosserDevices& devices);
