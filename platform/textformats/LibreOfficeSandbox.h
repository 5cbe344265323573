#pragma once

#include <QString>
#include <QStringList>

// What the converter may reach. Its private profile never updates or loads what a document links
// to, and where bubblewrap can make a sandbox the converter sees only the system's programs and
// libraries, its own folder and the conversion folder: the user's files are not there to follow.
namespace LibreOfficeSandbox {

// Writes the settings of a fresh profile folder (the UserInstallation); false when it cannot.
bool writeProfile(const QString& profileFolder);

// The program and arguments that run program with arguments inside a sandbox where only
// conversionFolder is writable and nothing else of the user's is visible; program and arguments
// as they stand where no sandbox can be made here (bubblewrap missing, or namespaces refused).
struct Command {
    QString program;
    QStringList arguments;
    bool sandboxed = false;
};
Command command(const QString& program, const QStringList& arguments, const QString& conversionFolder);
// The same command run as it stands, outside any sandbox.
Command unsandboxed(const QString& program, const QStringList& arguments, const QString& conversionFolder);

// The bubblewrap program found on the search path, or empty.
QString bubblewrap();

} // namespace LibreOfficeSandbox
