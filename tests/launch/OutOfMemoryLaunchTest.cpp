// The built program started as a user starts it, with its address space capped: a script whose
// copies for the talent do not fit is dropped from the talent with one warning, and the program
// goes on instead of aborting.
#include "services/OVCrashReportSender.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The cap: the program opens the script under it (its own window, its text laid out), and there is
// no room left for a second whole copy of it.
constexpr rlim_t kAddressSpaceLimit = rlim_t(500000) * 1024;

QString writeLongScript(const QTemporaryDir& folder)
{
    QFile file(folder.filePath(QStringLiteral("Evening.txt")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray line = "Good evening. This is the long script, read line after line until the end.\n";
    QByteArray block;
    for (int i = 0; i < 1000; ++i)
        block += line;
    while (file.size() < 20 * 1024 * 1024)
        file.write(block);
    return file.fileName();
}

TEST(LaunchedOutOfMemory, AScriptTooLongToCopyForTheTalentIsDroppedThereAndTheProgramGoesOn)
{
    if (qEnvironmentVariableIsSet("ASAN_OPTIONS") || qEnvironmentVariableIsSet("LSAN_OPTIONS"))
        GTEST_SKIP() << "the address sanitizer reserves more address space than any cap";
    QTemporaryDir folder;
    const QString script = writeLongScript(folder);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("ORVANE_QUIT_AFTER_LAUNCH"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setChildProcessModifier([] {
        const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    program.start(QStringLiteral(ORVANE_BINARY), {script});
    ASSERT_TRUE(program.waitForStarted());

    // Until the talent's copy was tried and given up, or the program ended.
    QByteArray output;
    const QDeadlineTimer deadline(120000);
    while (!output.contains("not enough memory to copy") && !output.contains("not enough memory to open") &&
           program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        program.waitForReadyRead(200);
        output += program.readAll();
    }
    output += program.readAll();
    const bool running = program.state() == QProcess::Running;
    if (running) {
        program.terminate();
        program.waitForFinished(30000);
    }
    ASSERT_TRUE(running) << "the program ended with exit code " << program.exitCode()
                         << (program.exitStatus() == QProcess::CrashExit ? " (by a signal)" : "")
                         << "; its output:\n"
                         << output.right(3000).constData();
    EXPECT_TRUE(output.contains("not enough memory to copy Evening for the talent")) << output.constData();
    // Nothing crashed on the way: no report was written.
    EXPECT_TRUE(OVCrashReportSender::pendingReports(OVCrashReportSender::defaultFolder()).empty());
}

} // namespace
