// The pages' handlers, registered by addWebPages (web_pages.cpp).
#pragma once

#include <pappl/pappl.h>

#include <string>

bool homePage(pappl_client_t* client, void*);
bool printerPage(pappl_client_t* client, void*);
bool statusText(pappl_client_t* client, void*);
bool cancelJob(pappl_client_t* client, void*);
bool settingsPage(pappl_client_t* client, void*);
bool addPage(pappl_client_t* client, void* driver);

// The settings in effect, as the printer's page lists them.
std::string settingsSummary(pappl_printer_t* printer);
