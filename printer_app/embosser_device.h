// The device scheme tactwrap:<serial device>[?config=<settings file>] for PAPPL. Opening the
// device only checks that the line and the settings can be opened: tactwrap's port sender
// opens the line itself, once per copy.
#pragma once

void addEmbosserDeviceScheme();
