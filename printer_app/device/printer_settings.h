// The embosser's settings as an administrator edits them on the web: the tactform.ini keys that
// concern the line and the copies, read, checked and written with the configuration reader's
// own rules, and the Braille its jobs are translated into. Once saved, the keys live in a file
// of the printer's own in the application's spool folder, which from then on takes the place of
// the config= file of the device URI; the Braille lives in a second file of the printer's, as
// the translator gets it on its command line rather than from tactform.ini.
#pragma once

#include <pappl/pappl.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "application/ranked_mutex.h"
#include "braille/braille_choice.h"
#include "braille/braille_tables.h"

// A key edited here, and what the settings form says of it.
struct EditableSetting {
    // 1 or 0; a text the configuration reader checks; a parity's number; an installed Braille
    // table's file; a number of cells or lines the paper holds; a sides keyword.
    enum class Kind { onOff, text, parity, brailleTable, cells, lines, sides };
    const char* key;
    const char* label;
    std::string hint;
    Kind kind;
};

// Whether the key is one of the translator's options rather than a tactform.ini key.
bool isTranslatorOption(const EditableSetting& setting);

// The keys edited here, in the order they are shown and written.
const std::vector<EditableSetting>& editableSettings();

// key -> value, as written in a settings file; a key left out takes its default.
using SettingValues = std::map<std::string, std::string>;

// Where pause between copies is on and no pause command is set, tactwrap sends a job's copies one
// right after the other, and warns only on its own console: the pages' words for it, beside the
// pause command (pauseCommandKey) and in the embosser's state. Nothing otherwise.
inline constexpr const char* pauseCommandKey = "pausecommand";
std::optional<std::string> copiesWithoutPause(const SettingValues& values);

struct BrailleInEffect {
    std::optional<BrailleChoice> choice;
    std::string problem;
};

// The settings of the printers, kept in the application's spool folder.
class PrinterSettings {
public:
    explicit PrinterSettings(BrailleTables& tables) : tables_(tables) {}

    // The folder the saved settings go to: the application's spool folder. Set once, before
    // the server runs.
    void setFolder(const std::string& folder);

    // The file a job reads its settings from: the printer's saved settings once there are any,
    // else configFile (the device URI's config=, empty for none).
    std::string fileInEffect(pappl_printer_t* printer, const std::string& configFile) const;

    // The editable keys of the settings in effect; a file that cannot be read gives none.
    SettingValues inEffect(pappl_printer_t* printer) const;

    // What is wrong with a value for key, as the configuration reader would say it; nothing
    // when the reader takes it as written. An empty value is always good: it leaves the key
    // out.
    std::optional<std::string> problem(const std::string& key, const std::string& value);

    // Saves values as the printer's settings, whole or not at all: the lines of the file in
    // effect that set no editable key are kept, the editable keys are written after them, and
    // the translator's options go to their own file. Once saved, the printer announces the
    // sides saved as its sides-default. Says what failed.
    std::optional<std::string> save(pappl_printer_t* printer, const SettingValues& values);

    // The printer announces the sides of its settings in effect as its sides-default: once it
    // is made, and after each save.
    void announceSides(pappl_printer_t* printer);

    // A sides-default an administrator set over IPP (Set-Printer-Attributes), one other than
    // announceSides last told the printer, is saved as the Sides setting, so that jobs that
    // name no sides follow it, now and after a restart; when it cannot be saved, the printer
    // announces the setting's sides again, as it does when no administrator changed them (the
    // settings may have become readable since it was told). Called when PAPPL saves its
    // configuration, outside its locks (its event callback may hold the printer's).
    void keepAnnouncedSides(pappl_printer_t* printer);

    // The choice of values (a key left out, empty, or not a count the paper takes, takes its
    // default).
    BrailleChoice brailleChoice(const SettingValues& values);

    // The printer's choice in effect; nothing, with why, when its file cannot be read or holds
    // a value no longer good (a table since removed).
    BrailleInEffect brailleInEffect(pappl_printer_t* printer);

private:
    std::optional<std::string> write(pappl_printer_t* printer, const SettingValues& values);
    std::string savedFile(pappl_printer_t* printer) const;
    std::string brailleFile(pappl_printer_t* printer) const;
    std::optional<SettingValues> readBraille(pappl_printer_t* printer) const;

    BrailleTables& tables_;
    std::string folder_;
    // Two saves at once would each read the file the other is replacing.
    RankedMutex saving{LockRank::settingsSave, "the save of a printer's settings"};
    // By printer id, the sides-default announceSides last told it: a setting saved on the web
    // page and not yet announced is no change made over IPP.
    std::map<int, pappl_sides_t> announced_;
    RankedMutex announcedGuard{LockRank::announcedSides, "the sides-default told the printers"};
};

