// The pages' handlers, registered by addWebPages (web_pages.cpp).
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "page.h"

struct Application;

// application: the Application.
bool homePage(pappl_client_t* client, void* application);
bool printerPage(pappl_client_t* client, void* application);
bool statusText(pappl_client_t* client, void* application);
bool cancelJob(pappl_client_t* client, void* application);
bool settingsPage(pappl_client_t* client, void* application);
bool addPage(pappl_client_t* client, void* application);

// What is wrong with the add page's name and serial line, by field.
FieldProblems addFormProblems(const std::string& name, const std::string& device);

// The settings in effect, as the printer's page lists them.
std::string settingsSummary(Application& application, pappl_printer_t* printer);
