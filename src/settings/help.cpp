/*
 * Holds the help screen as a fixed table of lines and prints it in one piece. The table is plain
 * text with no tie to the option parser, so an option added or changed there has to be edited here
 * by hand. Its entries are views of string literals, which live as long as the program, so nothing
 * has to own or free them. The header has to be included before the definition: a const object at
 * namespace scope is private to its source file unless an extern declaration comes first.
 */
#include "settings/help.h"

#include <string>

// The screen documents the translator's options as well as ours, since everything we do not
// interpret is handed on to it (/V, /DS4, /LPTn, /INI and the rest are the translator's).
const std::array<std::string_view, 50> helpLines = {
    "tactwrap, print utility for the VARNOK D2 double sided Braille embosser.",
    "------------------------------------------------------------------------",
    "Syntax:",
    "",
    "tactwrap [filename(s)] /? /H /V  /VERSO /RECTO /DS /DS4:n /FOLD:n /RAW",
    "                   /INI /LM:n /RM:n /TM:n /CPL:n /LPP:n /TAB:filename /MIR",
    "                   /COMn:baud,word,stop,parity /LPTn /FILE:filename /X:n /SL:n",
    "                   /PAUSE:n /DIS:n /SKIP:n,m /VSHIFT:n /BIND:n,o,w /VNK12:n",
    "                   @file.ini",
    "",
    "  [filename(s)]    : Filename, use complete path names, wild cards allowed",
    "  /? /H            : this help screen",
    "  /V               : Verbose: give detailed information",
    "  /VERSO           : Single sided, verso",
    "  /RECTO           : Single sided, recto",
    "  /DS              : Double sided, single pages",
    "  /DS4             : Double sided, quires (magazine style)",
    "  /DS4:n           : Double sided, quires with n pages (book style)",
    "  /FOLD(:n)        : Adds fold (dots) in middle of double sided pages",
    "                     (/FOLD = On, /FOLD:0 = Off)",
    "  /PAUSE(:n)       : Pause embosser between multiple copies",
    "                     (/PAUSE = On /PAUSE:0 = Off) when PAUSE is enabled,",
    "                     the pausecommand of the current INI file is used",
    "  /RAW             : Send directly to output port",
    "  /INI             : Save settings in TACTFORM.INI",
    "  /LM:n            : Left margin, n characters wide",
    "  /RM:n            : Right margin, n characters wide",
    "  /TM:n            : Top margin, n characters wide",
    "  /CPL:n           : n characters per line",
    "  /LPP:n           : n lines per page",
    "  /TAB:filename    : Conversion table. (use full path names)",
    "  /MIR(:n)         : Mirror margins (only applies for DS4) (/MIR:0 = Off)",
    "  /COMn:b,w,s,p    : Print to serial port (E.g.: /COM1:19200,8,1,N)",
    "  /LPTn            : Print to parallel port (E.g.: LPT3)",
    "  /FILE:filename   : Print to file (use full path names)",
    "  /X:n             : Number of copies",
    "  /DIS(:n)         : Disable embosser between multiple texts (/DIS:0 = Off)",
    "  /SL:n            : Screen lines (E.g.: /SL:25, /SL:43, /SL:50)",
    "  /SKIP:n,m        : Insert m empty text lines at line n.",
    "                     Can be used to fold the text.",
    "  /VSHIFT:n        : Shift page vertically by n dot rows",
    "                     (default 0, maximum 3)",
    "  /BIND:n,o,w      : Add binding relief: offset from left margin=o dot cols",
    "                                         width=w dot cols",
    "                     (/BIND:1,0,3 = On, Offset:0, width:3, /BIND:0 = Off)",
    "  /VNK12(:n)       : Interprete input text as VNK12 embosser data",
    "                     (/VNK12 = On, /VNK12:0 = Off)",
    "  @name            : Use alternate ini file to load/save initial values",
    "                     By default Tactform.ini will be used.",
    "                     File must reside in tactform directory.",
};

// Follows the table's size by itself, but the table's size is written out in its type: a line more
// than 50 does not compile, while a line fewer leaves an empty view at the end, which would print
// as a blank line.
void showHelp(Console& console) {
    std::string screen;
    for (std::string_view line : helpLines) {
        screen.append(line);
        // The entries carry no line ends, so each gets its own here, the last one too; an empty
        // entry becomes a blank line.
        screen.push_back('\n');
    }
    // One call for the whole screen, after the loop, rather than one for each line.
    console.out(screen);
}
