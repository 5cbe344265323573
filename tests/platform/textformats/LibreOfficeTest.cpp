// The LibreOffice converter as a child process: what it gives back, and what happens when it hangs,
// crashes, is cancelled or is missing.
#include "platform/textformats/LibreOffice.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/text/RtfWriter.h"
#include "platform/textformats/Docx.h"
#include "platform/textformats/LibreOfficeSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A stand-in converter: a shell script with the given body.
class FakeConverter {
public:
    explicit FakeConverter(const QByteArray& body)
    {
        m_path = m_dir.filePath(QStringLiteral("soffice"));
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        LibreOffice::setExecutableOverride(m_path);
        // Conversion folders go here, so the test can see that none is left behind.
        m_hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        m_oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_temp.path().toUtf8());
    }
    ~FakeConverter()
    {
        LibreOffice::setExecutableOverride(std::nullopt);
        if (m_hadTemp)
            qputenv("TMPDIR", m_oldTemp);
        else
            qunsetenv("TMPDIR");
    }
    QStringList leftovers() const
    {
        return QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_temp;
    QString m_path;
    QByteArray m_oldTemp;
    bool m_hadTemp = false;
};

} // namespace

TEST(LibreOfficeConverter, AHungCancelledCrashedOrLyingConverterEndsWithAnErrorAndNoFolderLeft)
{
    Error error;
    {
        FakeConverter hung("sleep 30");
        QElapsedTimer timer;
        timer.start();
        int waits = 0;
        LibreOffice::Progress progress;
        progress.wait = [&] { ++waits; };
        progress.cancelled = [&] { return waits >= 3; };
        EXPECT_FALSE(LibreOffice::convert("x", QStringLiteral("doc"), QStringLiteral("docx"),
                                          QStringLiteral("docx"), progress, &error));
        EXPECT_EQ(error.code(), kUserCancelledError);
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(hung.leftovers().isEmpty()) << hung.leftovers().join(u' ').toStdString();

        progress.cancelled = {};
        progress.timeoutMilliseconds = 300;
        timer.restart();
        EXPECT_FALSE(LibreOffice::convert("x", QStringLiteral("doc"), QStringLiteral("docx"),
                                          QStringLiteral("docx"), progress, &error));
        EXPECT_TRUE(error.localizedFailureReason().contains(QStringLiteral("did not finish")));
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(hung.leftovers().isEmpty());
    }
    {
        FakeConverter crashing("kill -SEGV $$");
        EXPECT_FALSE(LibreOffice::convert("x", QStringLiteral("doc"), QStringLiteral("docx"),
                                          QStringLiteral("docx"), {}, &error));
        EXPECT_TRUE(crashing.leftovers().isEmpty());
    }
    {
        // Output that is a link to a file elsewhere is not taken.
        FakeConverter linking(
            "for a; do out=$a; done; d=$(dirname \"$out\")/out; ln -s /etc/passwd \"$d/script.docx\"");
        EXPECT_FALSE(LibreOffice::convert("x", QStringLiteral("doc"), QStringLiteral("docx"),
                                          QStringLiteral("docx"), {}, &error));
    }
    {
        // What it leaves in its temporary folder goes with the conversion's own folder.
        FakeConverter working("for a; do out=$a; done; d=$(dirname \"$out\")/out; cp \"$out\" "
                              "\"$d/script.docx\"; touch \"$TMPDIR/lu-left-behind.tmp\"");
        const auto bytes = LibreOffice::convert("hello", QStringLiteral("doc"), QStringLiteral("docx"),
                                                QStringLiteral("docx"), {}, &error);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, QByteArray("hello"));
        EXPECT_TRUE(working.leftovers().isEmpty());
    }
    LibreOffice::setExecutableOverride(QString());
    EXPECT_FALSE(LibreOffice::isAvailable());
    EXPECT_FALSE(LibreOffice::convert("x", QStringLiteral("doc"), QStringLiteral("docx"),
                                      QStringLiteral("docx"), {}, &error));
    EXPECT_TRUE(error.localizedFailureReason().contains(QLatin1String(LibreOffice::kPackage)));
    LibreOffice::setExecutableOverride(std::nullopt);
}

// Word 97 both ways through the real LibreOffice; skipped where it is not installed.
TEST(LibreOfficeConverter, OurRtfAndOurWordDocumentComeBackFromWord97)
{
    if (!LibreOffice::isAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    MutableAttributedString script;
    script.append(QStringLiteral(u"Good evening \u2014 caf\u00E9.\nSecond line\n"),
                  {{kFontAttributeName,
                    Font{QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Serif"), 20, true}}});
    Error error;
    const auto doc =
        LibreOffice::convert(RtfWriter::write(script, {}), QStringLiteral("rtf"),
                             QStringLiteral("doc:MS Word 97"), QStringLiteral("doc"), {}, &error);
    ASSERT_TRUE(doc) << qPrintable(error.localizedFailureReason());
    EXPECT_TRUE(doc->startsWith("\xD0\xCF\x11\xE0")) << "a compound file";
    const auto docx = LibreOffice::convert(*doc, QStringLiteral("doc"), QStringLiteral("docx"),
                                           QStringLiteral("docx"), {}, &error);
    ASSERT_TRUE(docx);
    MutableAttributedString text;
    ASSERT_TRUE(Docx::read(*docx, text, nullptr, &error));
    // LibreOffice reads the RTF's empty last paragraph as none; the newline our reader adds stands for it.
    EXPECT_EQ(text.string().toStdString(), script.string().toStdString());
    const AttributeValue value = text.attribute(kFontAttributeName, 0);
    const Font* font = value.font();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->familyName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font->pointSize, 20);
    EXPECT_TRUE(font->bold);
}

namespace {

// A picture of one green pixel, standing for a file of the user's that no document should bring along.
const QByteArray kPicture =
    QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415478"
                        "9c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082");

// Every file system call of this process and its children, from when it is attached until stopped.
class FileCallTrace {
public:
    explicit FileCallTrace(const QString& log) : m_log(log)
    {
        m_strace.setProcessChannelMode(QProcess::MergedChannels);
        m_strace.start(QStandardPaths::findExecutable(QStringLiteral("strace")),
                       {QStringLiteral("-f"), QStringLiteral("-e"), QStringLiteral("trace=%file"),
                        QStringLiteral("-o"), log, QStringLiteral("-p"),
                        QString::number(QCoreApplication::applicationPid())});
        QByteArray said;
        while (m_strace.waitForReadyRead(10000)) {
            said += m_strace.readAll();
            if (said.contains("attached"))
                return;
        }
        m_failure = QString::fromLocal8Bit(said + m_strace.readAll());
    }
    ~FileCallTrace() { stop(); }
    bool attached() const { return m_failure.isNull(); }
    QString failure() const { return m_failure; }
    // Every call traced, once the trace is stopped.
    QStringList calls()
    {
        stop();
        QFile log(m_log);
        QStringList lines;
        if (log.open(QIODevice::ReadOnly))
            lines = QString::fromLocal8Bit(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        return lines;
    }

private:
    void stop()
    {
        if (m_strace.state() == QProcess::NotRunning)
            return;
        m_strace.terminate();
        m_strace.waitForFinished(30000);
    }
    QString m_log;
    QProcess m_strace;
    QString m_failure;
};

} // namespace

// A Word 97 file that shows a picture by its file's address, made by LibreOffice itself: converting
// it reads the document and never the linked file.
TEST(LibreOfficeConverter, APictureAWordFileLinksToIsNeverRead)
{
    if (!LibreOffice::isAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        GTEST_SKIP() << "strace is not installed";
    QTemporaryDir folder;
    const QString secret = folder.filePath(QStringLiteral("private/secret.png"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("private"))));
    QFile picture(secret);
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(kPicture);
    picture.close();

    // The document, made as anyone would: a page showing the picture, saved as Word 97.
    const QString page = folder.filePath(QStringLiteral("made/Bulletin.html"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("made"))));
    QFile html(page);
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<html><body><p>Evening bulletin</p><p><img src=\"" + QUrl::fromLocalFile(secret).toEncoded() +
               "\" width=\"20\" height=\"20\"></p></body></html>");
    html.close();
    QProcess maker;
    maker.setWorkingDirectory(folder.filePath(QStringLiteral("made")));
    maker.start(LibreOffice::executable(),
                {QStringLiteral("-env:UserInstallation=") +
                     QUrl::fromLocalFile(folder.filePath(QStringLiteral("made/profile"))).toString(),
                 QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                 QStringLiteral("doc:MS Word 97"), QStringLiteral("--outdir"),
                 folder.filePath(QStringLiteral("made")), page});
    ASSERT_TRUE(maker.waitForFinished(120000));
    QFile made(folder.filePath(QStringLiteral("made/Bulletin.doc")));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly)) << maker.readAll().constData();
    const QByteArray doc = made.readAll();
    ASSERT_TRUE(doc.contains(QUrl::fromLocalFile(secret).toEncoded())) << "the document links the picture";

    FileCallTrace trace(folder.filePath(QStringLiteral("trace.txt")));
    if (!trace.attached())
        GTEST_SKIP() << "strace cannot trace this process: " << trace.failure().toStdString();
    Error error;
    const auto docx = LibreOffice::convert(doc, QStringLiteral("doc"), QStringLiteral("docx"),
                                           QStringLiteral("docx"), {}, &error);
    const QStringList traced = trace.calls();
    // The trace saw the converter at work on the document.
    EXPECT_FALSE(traced.filter(QStringLiteral("script.doc")).isEmpty());
    QStringList calls;
    for (const QString& call : traced.filter(secret))
        if (!call.contains(QLatin1String("= -1 ")))
            calls << call;
    ASSERT_TRUE(docx) << qPrintable(error.localizedFailureReason());
    MutableAttributedString text;
    ASSERT_TRUE(Docx::read(*docx, text, nullptr, &error));
    EXPECT_TRUE(text.string().contains(QStringLiteral("Evening bulletin")));
    if (LibreOfficeSandbox::command(LibreOffice::executable(), {}, folder.path()).sandboxed) {
        // Hidden: the converter cannot so much as see that the file is there.
        EXPECT_TRUE(calls.isEmpty()) << calls.join(u'\n').toStdString();
    } else {
        // Without a sandbox it may look for the file, but never opens it.
        for (const QString& call : calls)
            EXPECT_FALSE(call.contains(QLatin1String("open"))) << call.toStdString();
    }
}
