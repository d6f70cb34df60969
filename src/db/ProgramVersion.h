#pragma once
// Which program runs at a workstation: the version it shows (the main window, the about
// box, the run-time parameters, the refusal of a file of another structure) and sends (the
// update check, the error report).

#include <QString>

namespace gabrolix::db {

// Four numbers: the structure version's two, so that a program of another structure shows
// another version; the build number (the commits of the source's history, 0 where it is not
// known); 1 for a build holding changes not committed, else 0.
QString ProgramVersion();

// The source commit the program was built from, ", módosítva" after it for changes not
// committed; "ismeretlen" where the source was no git checkout.
QString ProgramSource();

// A version with this build's source beside it: "1.24.530.0 (forrás: 109a3b0)", so that two
// builds of one version number are told apart.
QString WithProgramSource(const QString& version);
QString ProgramVersionText();  // of ProgramVersion()

}  // namespace gabrolix::db
