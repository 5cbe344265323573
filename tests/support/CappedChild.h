#pragma once

// For tests of what the program does when its address space is full: the test's body runs in a child
// process of the same test binary, started afresh (no threads or pools inherited), whose address
// space it caps. A body that waits forever fails the test instead of holding the suite.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <pthread.h>
#include <sys/resource.h>

namespace capped_child {

inline constexpr const char* kVariable = "ORVANE_CAPPED_CHILD";
// Printed by a body that got to its end.
inline constexpr const char* kDoneMark = "the capped child got to its end";

// True in the child: the body runs. Elsewhere its test is skipped.
inline bool isChild()
{
    return qEnvironmentVariableIsSet(kVariable);
}

// The address sanitizer reserves more address space than any cap.
inline bool sanitized()
{
    return qEnvironmentVariableIsSet("ASAN_OPTIONS") || qEnvironmentVariableIsSet("LSAN_OPTIONS");
}

// What the process has mapped, as the address-space limit counts it; 0 where it cannot be read.
inline rlim_t mappedBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    }
    return 0;
}

// Leaves room for room more bytes than are mapped now; the limit can be raised again.
inline bool capAddressSpace(rlim_t room)
{
    const rlim_t mapped = mappedBytes();
    const rlimit limit{mapped + room, RLIM_INFINITY};
    return mapped > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}

inline bool liftCap()
{
    const rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// Whether a thread with this stack (0: the system's default) can be started now.
inline bool threadStarts(std::size_t stackSize)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize)
        pthread_attr_setstacksize(&attributes, stackSize);
    pthread_t thread;
    const int code = pthread_create(
        &thread, &attributes, [](void*) -> void* { return nullptr; }, nullptr);
    pthread_attr_destroy(&attributes);
    if (code == 0)
        pthread_join(thread, nullptr);
    return code == 0;
}

// Runs the tests matching filter in a child process and fails unless they ran to their end within
// two minutes: seconds where nothing waits, the bound only ends a body that waits forever.
inline void runInChild(const QString& filter)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(child.waitForStarted());
    const bool finished = child.waitForFinished(120000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    ASSERT_TRUE(finished) << "the child still waited after two minutes:\n" << output.constData();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains(kDoneMark)) << output.constData();
}

} // namespace capped_child

// A test whose body runs in a capped child: test runs the child and fails unless it got to its end;
// the body, written after the macro as a function's, runs only in the child (the suite's "Capped"
// test, skipped elsewhere).
#define CAPPED_CHILD_TEST(suite, test, body)                                                                 \
    TEST(suite, test)                                                                                        \
    {                                                                                                        \
        capped_child::runInChild(QStringLiteral(#suite "Capped.*"));                                         \
    }                                                                                                        \
    static void suite##Capped##body();                                                                       \
    TEST(suite##Capped, body)                                                                                \
    {                                                                                                        \
        if (!capped_child::isChild())                                                                        \
            GTEST_SKIP() << "the child process of " #suite "." #test;                                        \
        if (capped_child::sanitized())                                                                       \
            GTEST_SKIP() << "the address sanitizer reserves more address space than any cap";                \
        suite##Capped##body();                                                                               \
    }                                                                                                        \
    static void suite##Capped##body()
