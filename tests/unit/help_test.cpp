/*
 * Runs showHelp against a recording console and compares the whole output with one long literal.
 * The compiler joins the quoted pieces into a single string, so each piece has to carry its own
 * line end; leaving one out would run two screen lines together. A wanted change to the help text
 * has to be made both here and where showHelp takes its text from, or the comparison fails.
 */
#include <gtest/gtest.h>

#include "recording_console.h"
#include "settings/help.h"

namespace {

// The screen as users and their scripts know it, written out here rather than taken from the
// table it is printed from, so a changed character on any line fails.
const char* const expectedScreen =
    "tactwrap, print utility for the VARNOK D2 double sided Braille embosser.\n"
    "------------------------------------------------------------------------\n"
    "Syntax:\n"
    "\n"
    "tactwrap [filename(s)] /? /H /V  /VERSO /RECTO /DS /DS4:n /FOLD:n /RAW\n"
    "                   /INI /LM:n /RM:n /TM:n /CPL:n /LPP:n /TAB:filename /MIR\n"
    "                   /COMn:baud,word,stop,parity /LPTn /FILE:filename /X:n /SL:n\n"
    "                   /PAUSE:n /DIS:n /SKIP:n,m /VSHIFT:n /BIND:n,o,w /VNK12:n\n"
    "                   @file.ini\n"
    "\n"
    "  [filename(s)]    : Filename, use complete path names, wild cards allowed\n"
    "  /? /H            : this help screen\n"
    "  /V               : Verbose: give detailed information\n"
    "  /VERSO           : Single sided, verso\n"
    "  /RECTO           : Single sided, recto\n"
    "  /DS              : Double sided, single pages\n"
    "  /DS4             : Double sided, quires (magazine style)\n"
    "  /DS4:n           : Double sided, quires with n pages (book style)\n"
    "  /FOLD(:n)        : Adds fold (dots) in middle of double sided pages\n"
    "                     (/FOLD = On, /FOLD:0 = Off)\n"
    "  /PAUSE(:n)       : Pause embosser between multiple copies\n"
    "                     (/PAUSE = On /PAUSE:0 = Off) when PAUSE is enabled,\n"
    "                     the pausecommand of the current INI file is used\n"
    "  /RAW             : Send directly to output port\n"
    "  /INI             : Save settings in TACTFORM.INI\n"
    "  /LM:n            : Left margin, n characters wide\n"
    "  /RM:n            : Right margin, n characters wide\n"
    "  /TM:n            : Top margin, n characters wide\n"
    "  /CPL:n           : n characters per line\n"
    "  /LPP:n           : n lines per page\n"
    "  /TAB:filename    : Conversion table. (use full path names)\n"
    "  /MIR(:n)         : Mirror margins (only applies for DS4) (/MIR:0 = Off)\n"
    "  /COMn:b,w,s,p    : Print to serial port (E.g.: /COM1:19200,8,1,N)\n"
    "  /LPTn            : Print to parallel port (E.g.: LPT3)\n"
    "  /FILE:filename   : Print to file (use full path names)\n"
    "  /X:n             : Number of copies\n"
    "  /DIS(:n)         : Disable embosser between multiple texts (/DIS:0 = Off)\n"
    "  /SL:n            : Screen lines (E.g.: /SL:25, /SL:43, /SL:50)\n"
    "  /SKIP:n,m        : Insert m empty text lines at line n.\n"
    "                     Can be used to fold the text.\n"
    "  /VSHIFT:n        : Shift page vertically by n dot rows\n"
    "                     (default 0, maximum 3)\n"
    "  /BIND:n,o,w      : Add binding relief: offset from left margin=o dot cols\n"
    "                                         width=w dot cols\n"
    "                     (/BIND:1,0,3 = On, Offset:0, width:3, /BIND:0 = Off)\n"
    "  /VNK12(:n)       : Interprete input text as VNK12 embosser data\n"
    "                     (/VNK12 = On, /VNK12:0 = Off)\n"
    "  @name            : Use alternate ini file to load/save initial values\n"
    "                     By default Tactform.ini will be used.\n"
    "                     File must reside in tactform directory.\n";

// The fifty lines include the blank ones and the continuation lines that explain an option
// further. A line added to the screen makes the number in this name wrong as well.
TEST(Help, TheFiftyLinesExactly) {
    RecordingConsole console;
    showHelp(console);
    // This compares contents and not addresses, since the recorded side is a string object. Blanks
    // used for alignment, the order of the lines and the line end after the last one all count,
    // and on a mismatch the failure report shows both texts.
    EXPECT_EQ(console.stdoutText, expectedScreen);
    // Help is normal output: a user who redirects standard output to a file or a pager gets the
    // whole screen, with nothing left on the error stream.
    EXPECT_EQ(console.stderrText, "");
}

}  // namespace
