// The VARNOK D2 as a PAPPL driver: its name, what PAPPL offers clients for it, and the
// callbacks that print a job.
#pragma once

#include <pappl/pappl.h>

struct Application;

// The driver PAPPL lists: its name, its make and model, and its IEEE-1284 device ID.
pappl_pr_driver_t embosserDriver();

// The driver for a device that `add` or the add page offers: ours for a tactwrap: device.
const char* driverForDevice(const char* deviceInfo, const char* deviceUri, const char* deviceId,
                            void* data);

// PAPPL's MIME callback: the format of a document that names none and whose first bytes PAPPL
// does not know.
const char* typeOfDocument(const unsigned char* header, size_t size, void* data);

// PAPPL's driver callback; callbackData is the application, which every printer's driver
// data keeps for the print callbacks, which PAPPL gives no data of ours.

bool embosserDriverData(pappl_system_t* system, const char* driverName, const char* deviceUri,
                        const char* deviceId, pappl_pr_driver_data_t* data, ipp_t** attributes,
                        void* callbackData);

// The application a job's printer belongs to.
Application& applicationOfJob(pappl_job_t* job);

// The formats other than the driver's own reach the printer through filters, which belong to
// the system and must be there before it runs.
void addFilters(pappl_system_t* system);
