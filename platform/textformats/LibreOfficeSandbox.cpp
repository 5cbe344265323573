#include "platform/textformats/LibreOfficeSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>

namespace {

// Writer never updates a link when it loads a document (0: never), and a document that is not in a
// trusted place (none is trusted here) loads nothing it links to: a picture field naming a file of
// the user's stays a field and the file is not read.
constexpr const char* kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Field" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)";

// The system's own folders, read-only: programs, libraries, fonts and the system's settings.
const char* const kSystemFolders[] = {"/usr", "/etc", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};

// Where the converter lives, when it is not among the system's folders: its whole installation
// (a program/ folder holds only the launcher), read-only.
QString installationFolder(const QString& program)
{
    const QString canonical = QFileInfo(program).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    QDir folder = QFileInfo(canonical).dir();
    if (folder.dirName() == QLatin1String("program"))
        folder.cdUp();
    return folder.absolutePath();
}

bool insideSystemFolders(const QString& path)
{
    for (const char* system : kSystemFolders) {
        const QString root = QString::fromLatin1(system);
        if (path == root || path.startsWith(root + u'/'))
            return true;
    }
    return false;
}

QStringList sandboxArguments(const QString& program, const QString& conversionFolder)
{
    QStringList arguments;
    for (const char* system : kSystemFolders) {
        const QString path = QString::fromLatin1(system);
        const QFileInfo info(path);
        if (info.isSymLink())
            // A merged /usr's links stay links.
            arguments << QStringLiteral("--symlink") << info.symLinkTarget() << path;
        else if (info.isDir())
            arguments << QStringLiteral("--ro-bind") << path << path;
    }
    // An empty /tmp first: the folders bound after it are the only ones there.
    arguments << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev")
              << QStringLiteral("/dev") << QStringLiteral("--tmpfs") << QStringLiteral("/tmp");
    const QString installation = installationFolder(program);
    if (!installation.isEmpty() && !insideSystemFolders(installation))
        arguments << QStringLiteral("--ro-bind") << installation << installation;
    arguments << QStringLiteral("--bind") << conversionFolder
              << conversionFolder
              // No network, no other processes, no way back to the terminal; gone with its caller.
              << QStringLiteral("--unshare-all") << QStringLiteral("--die-with-parent")
              << QStringLiteral("--new-session") << QStringLiteral("--setenv") << QStringLiteral("HOME")
              << conversionFolder << QStringLiteral("--chdir") << conversionFolder << QStringLiteral("--");
    return arguments;
}

// Whether bubblewrap can make the sandbox here, asked once per installation: user namespaces may be
// switched off, or the program run where no new ones are allowed.
bool sandboxWorks(const QString& bwrap, const QString& program)
{
    static QMutex mutex;
    static std::map<QString, bool> answers;
    const QMutexLocker lock(&mutex);
    const QString key = bwrap + u'\n' + installationFolder(program);
    if (const auto found = answers.find(key); found != answers.end())
        return found->second;
    const QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("orvane-sandbox-XXXXXX")));
    QStringList arguments = sandboxArguments(program, folder.path());
    arguments << QStringLiteral("true");
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start(bwrap, arguments);
    const bool works =
        probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    if (!works) {
        probe.kill();
        probe.waitForFinished(1000);
        qWarning().noquote() << QStringLiteral("LibreOffice: no sandbox for the converter (%1): %2")
                                    .arg(bwrap, QString::fromLocal8Bit(probe.readAll()).trimmed());
    }
    answers[key] = works;
    return works;
}

} // namespace

bool LibreOfficeSandbox::writeProfile(const QString& profileFolder)
{
    const QString user = QDir(profileFolder).filePath(QStringLiteral("user"));
    if (!QDir().mkpath(user))
        return false;
    QFile file(QDir(user).filePath(QStringLiteral("registrymodifications.xcu")));
    const QByteArray settings(kProfileSettings);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(settings) == settings.size();
}

QString LibreOfficeSandbox::bubblewrap()
{
    return QStandardPaths::findExecutable(QStringLiteral("bwrap"));
}

LibreOfficeSandbox::Command LibreOfficeSandbox::command(const QString& program, const QStringList& arguments,
                                                        const QString& conversionFolder)
{
    const QString bwrap = bubblewrap();
    if (bwrap.isEmpty() || !sandboxWorks(bwrap, program))
        return {program, arguments, false};
    QStringList wrapped = sandboxArguments(program, conversionFolder);
    wrapped << program << arguments;
    return {bwrap, wrapped, true};
}

LibreOfficeSandbox::Command LibreOfficeSandbox::unsandboxed(const QString& program,
                                                            const QStringList& arguments, const QString&)
{
    return {program, arguments, false};
}
