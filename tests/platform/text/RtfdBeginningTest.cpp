// Reading only the beginning of a script's RTF: what a cut stream gives, and members that are not
// files of their own.
#include "platform/text/RtfdBeginning.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/text/Rtfd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString makeDirectory(const QTemporaryDir& folder, const QByteArray& rtf)
{
    const QString path = folder.filePath(QStringLiteral("Content.rtfd"));
    QDir().mkpath(path);
    QFile text(path + QStringLiteral("/TXT.rtf"));
    EXPECT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(rtf);
    return path;
}

TEST(RtfdBeginning, ALongScriptCutAfterItsFirstBytesReadsAsTheStartOfItsText)
{
    QTemporaryDir folder;
    const QByteArray line = "Good evening, this is the news.\\par\n";
    const QString path = makeDirectory(folder, "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs48 " +
                                                   line.repeated(100000) + "}");
    Error error;
    const auto directory = RtfdBeginning::read(path, 4096, {}, &error);
    ASSERT_TRUE(directory);
    const auto text = directory->fileWrappers().value(Rtfd::kTextFileName);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->regularFileContents().size(), 4096);
    MutableAttributedString read;
    ASSERT_TRUE(Rtfd::read(*directory, read, nullptr, &error));
    EXPECT_TRUE(read.string().startsWith(QStringLiteral("Good evening, this is the news.\nGood evening")));
    EXPECT_LT(read.length(), 4096);
}

TEST(RtfdBeginning, ATextThatIsALinkOrAPipeFailsWithoutBeingFollowedOrWaitedOn)
{
    QTemporaryDir folder;
    QFile secret(folder.filePath(QStringLiteral("secret.rtf")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("{\\rtf1 the secret line}");
    secret.close();
    const QString linked = folder.filePath(QStringLiteral("Linked.rtfd"));
    QDir().mkpath(linked);
    ASSERT_TRUE(QFile::link(secret.fileName(), linked + QStringLiteral("/TXT.rtf")));
    Error error;
    EXPECT_FALSE(RtfdBeginning::read(linked, 4096, {}, &error));

    const QString piped = folder.filePath(QStringLiteral("Piped.rtfd"));
    QDir().mkpath(piped);
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped + QStringLiteral("/TXT.rtf")).constData(), 0600), 0);
    EXPECT_FALSE(RtfdBeginning::read(piped, 4096, {}, &error));
    EXPECT_FALSE(error.localizedFailureReason().isEmpty());
}

} // namespace
