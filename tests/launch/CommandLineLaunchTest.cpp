// The built program's command line and its start without a display, as a shell user meets them:
// the exit status and what it prints, with no display server in the environment at all, so that
// nothing here can open a window.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
    // What the program wrote to its log.
    QString log;
};

// Runs the program in an environment without any display server; extra is added to it.
Outcome run(const QStringList& arguments, const QStringList& extra = {}, const QString& folder = {})
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    for (const QString& setting : extra)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        program.setWorkingDirectory(folder);
    program.start(QStringLiteral(ORVANE_BINARY), arguments);
    Outcome outcome;
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        outcome.err = QStringLiteral("(still running after a minute)");
        return outcome;
    }
    outcome.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(program.readAllStandardError());
    if (program.exitStatus() == QProcess::NormalExit)
        outcome.status = program.exitCode();
    const QDir logs(home.filePath(QStringLiteral("data/Orvane/Logs")));
    for (const QString& name : logs.entryList(QDir::Files)) {
        QFile log(logs.filePath(name));
        if (log.open(QIODevice::ReadOnly))
            outcome.log += QString::fromUtf8(log.readAll());
    }
    return outcome;
}

// A display number no X server holds, so that DISPLAY names nothing that runs.
QString vacantDisplay()
{
    for (int number = 9100;; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
}

std::string said(const Outcome& outcome)
{
    return QStringLiteral("status %1\nstdout: %2\nstderr: %3")
        .arg(outcome.status)
        .arg(outcome.out, outcome.err)
        .toStdString();
}

TEST(CommandLine, HelpPrintsTheUsageToStandardOutputAndSucceeds)
{
    for (const char* option : {"--help", "-h"}) {
        const Outcome outcome = run({QString::fromLatin1(option), QStringLiteral("Script.ovdocument")});
        EXPECT_EQ(outcome.status, 0) << option << said(outcome);
        EXPECT_TRUE(outcome.err.isEmpty()) << option << said(outcome);
        for (const char* part : {"Usage: orvane", "FILE", "--new-document", "--version", "-platform",
                                 "-display", "Orvane/Orvane.plist", "Logs"})
            EXPECT_TRUE(outcome.out.contains(QString::fromLatin1(part))) << part << said(outcome);
    }
}

TEST(CommandLine, AnUnknownOptionIsNamedOnOneLineAndEndsWithStatusTwo)
{
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--frobnicate")},
          QStringList{QStringLiteral("Script.ovdocument"), QStringLiteral("-x")},
          QStringList{QStringLiteral("-platform")}}) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, 2) << said(outcome);
        EXPECT_TRUE(outcome.out.isEmpty()) << said(outcome);
        EXPECT_EQ(outcome.err.count(u'\n'), 1) << said(outcome);
        EXPECT_TRUE(outcome.err.contains(arguments.last())) << said(outcome);
    }
}

TEST(CommandLine, VersionStillAnswers)
{
    const Outcome outcome = run({QStringLiteral("--version")});
    EXPECT_EQ(outcome.status, 0) << said(outcome);
    EXPECT_TRUE(outcome.out.startsWith(QStringLiteral("Orvane "))) << said(outcome);
}

// Qt's own options still reach Qt, and after "--" a file named like an option is a file.
TEST(CommandLine, QtOptionsPassAndFilesAfterDoubleDashOpenWhateverTheirName)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("--help.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("A script whose name starts with dashes.\n");
    file.close();
    const Outcome outcome = run({QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                 QStringLiteral("-style"), QStringLiteral("Fusion"),
                                 QStringLiteral("--reverse"), QStringLiteral("--"), QStringLiteral("--help.txt")},
                                {QStringLiteral("ORVANE_QUIT_AFTER_LAUNCH=1")}, folder.path());
    EXPECT_EQ(outcome.status, 0) << said(outcome);
    EXPECT_TRUE(outcome.log.contains(QStringLiteral("launched"))) << said(outcome);
    EXPECT_FALSE(outcome.log.contains(QStringLiteral("Dismissed an alert"))) << outcome.log.toStdString();
}

TEST(StartWithoutDisplay, EachChosenPlatformSaysWhatIsMissingAndEndsWithStatusOne)
{
    const QString vacant = vacantDisplay();
    struct Case {
        QStringList arguments;
        QStringList environment;
        QStringList named;
    };
    const std::vector<Case> cases = {
        {{}, {QStringLiteral("QT_QPA_PLATFORM=xcb")}, {QStringLiteral("DISPLAY")}},
        {{QStringLiteral("-platform"), QStringLiteral("xcb")}, {}, {QStringLiteral("DISPLAY")}},
        {{}, {QStringLiteral("DISPLAY=") + vacant}, {vacant}},
        {{}, {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + vacant}, {vacant}},
        {{QStringLiteral("-display"), vacant}, {QStringLiteral("QT_QPA_PLATFORM=xcb")}, {vacant}},
        {{}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}, {QStringLiteral("WAYLAND_DISPLAY")}},
        {{},
         {QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=wayland-7")},
         {QStringLiteral("wayland-7")}},
        {{},
         {QStringLiteral("QT_QPA_PLATFORM=wayland;xcb")},
         {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("DISPLAY")}},
    };
    for (const Case& each : cases) {
        const Outcome outcome =
            run(each.arguments + QStringList{QStringLiteral("Script.ovdocument")}, each.environment);
        const std::string context = (each.arguments + each.environment).join(u' ').toStdString();
        EXPECT_EQ(outcome.status, 1) << context << "\n" << said(outcome);
        for (const QString& name : each.named)
            EXPECT_TRUE(outcome.err.contains(name)) << context << "\n" << said(outcome);
        EXPECT_FALSE(outcome.err.contains(QStringLiteral("einstalling"))) << context << "\n" << said(outcome);
    }
}

} // namespace
