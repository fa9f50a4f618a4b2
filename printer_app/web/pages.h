// The pages' handlers, registered by pappl/web_resources.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "page.h"

struct Application;

bool homePage(Application& application, pappl_client_t* client);
bool printerPage(Application& application, pappl_client_t* client);
bool statusText(Application& application, pappl_client_t* client);
bool cancelJob(Application& application, pappl_client_t* client);
bool settingsPage(Application& application, pappl_client_t* client);
bool addPage(Application& application, pappl_client_t* client);

// The settings in effect, as the printer's page lists them.
std::string settingsSummary(Application& application, pappl_printer_t* printer);
