// A printer's settings file and Braille file from any bytes (split at the first NUL), read as the
// settings page and a job read them. Besides not crashing: the Braille in effect is within the
// paper, and settings read and saved read back the same.
#include <pappl/pappl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device/braille_paper.h"
#include "device/printer_settings.h"
#include "fuzz_input.h"
#include "scratch_input.h"

namespace {

bool plainDriver(pappl_system_t*, const char*, const char*, const char*,
                 pappl_pr_driver_data_t* data, ipp_t**, void*) {
    data->format = "text/plain";
    data->num_media = 1;
    data->media[0] = "na_letter_8.5x11in";
    data->media_default.size_width = 21590;
    data->media_default.size_length = 27940;
    std::snprintf(data->media_default.size_name, sizeof data->media_default.size_name, "%s",
                  data->media[0]);
    data->media_ready[0] = data->media_default;
    return true;
}

// The printers' settings as the application keeps them, in the scratch folder.
PrinterSettings& fuzzSettings() {
    static BrailleTables tables;
    static PrinterSettings settings(tables);
    return settings;
}

// One printer of a system that never runs, its settings kept in the scratch folder.
pappl_printer_t* fuzzPrinter() {
    static pappl_printer_t* printer = [] {
        const std::string spool = scratch().path();
        pappl_system_t* system = papplSystemCreate(PAPPL_SOPTIONS_NONE, "fuzz", 0, nullptr,
                                                   spool.c_str(), "/dev/null",
                                                   PAPPL_LOGLEVEL_FATAL, nullptr, false);
        static pappl_pr_driver_t driver{"plain", "Plain", "MFG:Fuzz;MDL:Plain;", nullptr};
        papplSystemSetPrinterDrivers(system, 1, &driver, nullptr, nullptr, plainDriver, nullptr);
        fuzzSettings().setFolder(spool);
        pappl_printer_t* made = papplPrinterCreate(system, 1, "fuzz", driver.name, driver.device_id,
                                                   "file:///dev/null");
        if (!made) __builtin_trap();
        return made;
    }();
    return printer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    pappl_printer_t* printer = fuzzPrinter();
    PrinterSettings& settingsOf = fuzzSettings();
    std::vector<std::string> parts = splitAtNul(data, size);
    const std::string& settings = parts[0];
    const std::string braille = parts.size() > 1 ? parts[1] : "";
    scratch().write("printer-1-settings.ini", settings);
    scratch().write("printer-1-braille", braille);

    // As the settings page shows them, and as a job takes them.
    const SettingValues values = settingsOf.inEffect(printer);
    if (settingsOf.brailleChoice(values).table.empty()) __builtin_trap();
    const BrailleInEffect inEffect = settingsOf.brailleInEffect(printer);
    if (inEffect.choice.has_value() == !inEffect.problem.empty()) __builtin_trap();
    if (inEffect.choice && (inEffect.choice->cellsPerLine < 1 ||
                            inEffect.choice->cellsPerLine > mostCellsPerLine ||
                            inEffect.choice->linesPerPage < 1 ||
                            inEffect.choice->linesPerPage > mostLinesPerPage)) {
        __builtin_trap();
    }

    // Saved, nothing is lost; saved again, nothing changes (a table is kept by its file).
    if (!settingsOf.save(printer, values)) {
        const SettingValues saved = settingsOf.inEffect(printer);
        for (const auto& [key, value] : values) {
            if (!value.empty() && saved.count(key) == 0) __builtin_trap();
        }
        if (settingsOf.save(printer, saved) || settingsOf.inEffect(printer) != saved) __builtin_trap();
    }
    emptyScratch();
    return 0;
}
