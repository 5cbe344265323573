// Whole-process times of the companions on a package with 1 MB of text, 100 bookmarks and a
// picture, as a file manager or an indexer would start them: orvane-thumbnail -s 256,
// orvane-mdimport and orvane-preview --png; and their peak memory on a 100 MB script. The programs
// are those installed under $ORVANE_COMPANIONS_BIN (for example a staging prefix's bin), else the
// build tree's.
#include "document/OVDocumentPackageWriter.h"
#include "platform/foundation/FileWrapper.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/text/TextAttachment.h"
#include "text/OVBookmark.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype kTextBytes = 1 << 20;
constexpr int kBookmarks = 100;

QString program(const QString& name, const char* buildPath)
{
    const QByteArray bin = qgetenv("ORVANE_COMPANIONS_BIN");
    return bin.isEmpty() ? QString::fromUtf8(buildPath) : QDir(QString::fromLocal8Bit(bin)).filePath(name);
}

const QString& package()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString target = dir.filePath(QStringLiteral("Long.ovdocument"));
        const AttributeDictionary attributes{
            {kFontAttributeName, Font{QStringLiteral("Helvetica"), QStringLiteral("Helvetica"), 48}},
            {kForegroundColorAttributeName, Color::rgb(1, 1, 1)}};
        const QString paragraph =
            QStringLiteral("The quick brown fox jumps over the lazy dog and keeps on running.\n");
        MutableAttributedString text(paragraph.repeated(int(kTextBytes / paragraph.size())), attributes);
        for (int i = kBookmarks - 1; i >= 0; --i) {
            auto bookmark = std::make_shared<OVBookmark>(QStringLiteral("Mark %1").arg(i));
            AttributeDictionary marked = attributes;
            marked.insert(kAttachmentAttributeName, AttributeValue(bookmark->textAttachment()));
            text.insert(AttributedString(QString(QChar(0xFFFC)), marked),
                        qsizetype(i) * text.length() / kBookmarks);
        }
        auto picture = FileWrapper::makeRegularFile(QByteArray(40 * 1024, 'p'));
        picture->setPreferredFilename(QStringLiteral("picture.png"));
        AttributeDictionary pictured = attributes;
        pictured.insert(kAttachmentAttributeName, AttributeValue(std::make_shared<TextAttachment>(picture)));
        text.append(AttributedString(QString(QChar(0xFFFC)), pictured));
        OVDocumentPackageWriter::Input input;
        input.text = &text;
        input.backgroundColor = Color::rgb(0, 0, 0);
        OVDocumentPackageWriter::writeToURL(QUrl::fromLocalFile(target), QUrl(), input, nullptr);
        return target;
    }();
    return path;
}

void runProcess(benchmark::State& state, const QString& path, const QStringList& arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.start(path, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the program failed");
            return;
        }
    }
}

void BM_ThumbnailProcess(benchmark::State& state)
{
    static QTemporaryDir out;
    runProcess(
        state, program(QStringLiteral("orvane-thumbnail"), ORVANE_THUMBNAIL),
        {QStringLiteral("-s"), QStringLiteral("256"), package(), out.filePath(QStringLiteral("t.png"))});
}
BENCHMARK(BM_ThumbnailProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_MdimportProcess(benchmark::State& state)
{
    runProcess(state, program(QStringLiteral("orvane-mdimport"), ORVANE_MDIMPORT), {package()});
}
BENCHMARK(BM_MdimportProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PreviewPngProcess(benchmark::State& state)
{
    static QTemporaryDir out;
    runProcess(state, program(QStringLiteral("orvane-preview"), ORVANE_PREVIEW),
               {QStringLiteral("--png"), out.filePath(QStringLiteral("p.png")), package()});
}
BENCHMARK(BM_PreviewPngProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A package holding 100 MB of RTF text, written straight as RTF: building it as a script first would
// take more memory than the companions are allowed.
const QString& hundredMegabytePackage()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString target = dir.filePath(QStringLiteral("Hundred.ovdocument"));
        QDir().mkpath(target + QStringLiteral("/Content.rtfd"));
        QFile::copy(QStringLiteral(ORVANE_SAMPLE_SCRIPT "/Properties.plist"),
                    target + QStringLiteral("/Properties.plist"));
        QFile rtf(target + QStringLiteral("/Content.rtfd/TXT.rtf"));
        if (!rtf.open(QIODevice::WriteOnly))
            return QString();
        rtf.write("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n\\f0\\fs96 ");
        const QByteArray line = "Good evening. This is the long script, read line after line until the end "
                                "of the evening.\\par\n";
        const QByteArray block = line.repeated(10000);
        while (rtf.size() < (qint64(100) << 20))
            rtf.write(block);
        rtf.write("}\n");
        return target;
    }();
    return path;
}

// The child's peak resident memory in megabytes, as /usr/bin/time -f %M reports it, or -1.
double peakMegabytes(const QString& path, const QStringList& arguments)
{
    std::vector<QByteArray> owned{QFile::encodeName(path)};
    for (const QString& argument : arguments)
        owned.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) / 1024.0;
}

// Peak memory of each companion on a 100 MB script, which the desktop may hand any of them: each
// stays under 256 MB.
void peakOnHundredMegabytes(benchmark::State& state, const QString& path, const QStringList& arguments)
{
    if (hundredMegabytePackage().isEmpty()) {
        state.SkipWithError("the package could not be written");
        return;
    }
    double peak = 0;
    for (auto _ : state)
        peak = peakMegabytes(path, arguments);
    state.counters["peak_MB"] = peak;
    if (peak < 0)
        state.SkipWithError("the program failed");
    else if (peak > 256)
        state.SkipWithError("the program took more than 256 MB");
}

void BM_ThumbnailPeakOn100MB(benchmark::State& state)
{
    static QTemporaryDir out;
    peakOnHundredMegabytes(state, program(QStringLiteral("orvane-thumbnail"), ORVANE_THUMBNAIL),
                           {QStringLiteral("-s"), QStringLiteral("256"), hundredMegabytePackage(),
                            out.filePath(QStringLiteral("t.png"))});
}
BENCHMARK(BM_ThumbnailPeakOn100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MdimportPeakOn100MB(benchmark::State& state)
{
    peakOnHundredMegabytes(state, program(QStringLiteral("orvane-mdimport"), ORVANE_MDIMPORT),
                           {hundredMegabytePackage()});
}
BENCHMARK(BM_MdimportPeakOn100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PreviewPeakOn100MB(benchmark::State& state)
{
    static QTemporaryDir out;
    peakOnHundredMegabytes(
        state, program(QStringLiteral("orvane-preview"), ORVANE_PREVIEW),
        {QStringLiteral("--png"), out.filePath(QStringLiteral("p.png")), hundredMegabytePackage()});
}
BENCHMARK(BM_PreviewPeakOn100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
