// Whole-process time and peak memory of the program opening one script written two ways: its words
// as one paragraph, and the same words in short lines, as plain text, HTML and RTF. The program runs
// as a user starts it on the file (offscreen, an empty settings folder, the unattended start that
// quits once the script's window is shown); a long paragraph should cost what the same text in lines
// costs. The argument is the text's size in megabytes (20 unless run with another); compare
// Paragraph against Lines of the same format:
//   long_paragraph_open --benchmark_filter=Txt
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Format { Txt, Html, Rtf };

// The same words either way: lines of about sixty characters, or those lines joined by spaces.
QByteArray words(qint64 bytes, bool oneParagraph, Format format)
{
    static const char* const kWords[] = {"good", "evening", "this",    "is",      "the",
                                         "news", "at",      "ten",     "weather", "sport",
                                         "and",  "traffic", "tonight", "across",  "town"};
    const QByteArray separator = oneParagraph             ? QByteArray(" ")
                                 : format == Format::Rtf  ? QByteArray("\\par\n")
                                 : format == Format::Html ? QByteArray("</p>\n<p>")
                                                          : QByteArray("\n");
    QByteArray text;
    text.reserve(bytes + bytes / 8);
    unsigned seed = 1;
    qsizetype lineLength = 0;
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        const char* word = kWords[(seed >> 16) % (sizeof kWords / sizeof *kWords)];
        text += word;
        lineLength += qsizetype(qstrlen(word));
        if (lineLength > 60) {
            text += separator;
            lineLength = 0;
        } else {
            text += ' ';
        }
    }
    switch (format) {
    case Format::Txt:
        return text + '\n';
    case Format::Html:
        return "<html><body><p>" + text + "</p></body></html>\n";
    case Format::Rtf:
        return "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs48 " + text + "}\n";
    }
    return text;
}

struct Run {
    double seconds = -1;
    double peakMegabytes = -1;
};

// The program on path, to its own end, with a fresh settings folder; what /usr/bin/time -f '%e %M'
// would say of it.
Run runProgram(const QString& path)
{
    QTemporaryDir home;
    const QByteArray program = ORVANE_BINARY;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray config = QFile::encodeName(home.filePath(QStringLiteral("config")));
    const QByteArray data = QFile::encodeName(home.filePath(QStringLiteral("data")));
    const QByteArray cache = QFile::encodeName(home.filePath(QStringLiteral("cache")));
    QElapsedTimer elapsed;
    elapsed.start();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("ORVANE_QUIT_AFTER_LAUNCH", "1", 1);
        ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
        ::setenv("XDG_DATA_HOME", data.constData(), 1);
        ::setenv("XDG_CACHE_HOME", cache.constData(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(program.constData(), program.constData(), file.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    return {double(elapsed.nsecsElapsed()) / 1e9, double(usage.ru_maxrss) / 1024.0};
}

void openScript(benchmark::State& state, Format format, bool oneParagraph)
{
    static QTemporaryDir folder;
    const char* extension = format == Format::Txt ? "txt" : format == Format::Html ? "html" : "rtf";
    const QString path =
        folder.filePath(QStringLiteral("%1-%2.%3")
                            .arg(oneParagraph ? QStringLiteral("paragraph") : QStringLiteral("lines"))
                            .arg(state.range(0))
                            .arg(QLatin1String(extension)));
    if (!QFile::exists(path)) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(words(state.range(0) << 20, oneParagraph, format)) < 0) {
            state.SkipWithError("the script could not be written");
            return;
        }
    }
    Run run;
    for (auto _ : state) {
        run = runProgram(path);
        state.SetIterationTime(std::max(run.seconds, 0.0));
    }
    if (run.seconds < 0) {
        state.SkipWithError("the program failed");
        return;
    }
    state.counters["seconds"] = run.seconds;
    state.counters["peak_MB"] = run.peakMegabytes;
}

void BM_OpenTxtParagraph(benchmark::State& state)
{
    openScript(state, Format::Txt, true);
}
void BM_OpenTxtLines(benchmark::State& state)
{
    openScript(state, Format::Txt, false);
}
void BM_OpenHtmlParagraph(benchmark::State& state)
{
    openScript(state, Format::Html, true);
}
void BM_OpenHtmlLines(benchmark::State& state)
{
    openScript(state, Format::Html, false);
}
void BM_OpenRtfParagraph(benchmark::State& state)
{
    openScript(state, Format::Rtf, true);
}
void BM_OpenRtfLines(benchmark::State& state)
{
    openScript(state, Format::Rtf, false);
}

#define ORVANE_OPEN_CASE(name)                                                                               \
    BENCHMARK(name)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)
ORVANE_OPEN_CASE(BM_OpenTxtLines);
ORVANE_OPEN_CASE(BM_OpenTxtParagraph);
ORVANE_OPEN_CASE(BM_OpenHtmlLines);
ORVANE_OPEN_CASE(BM_OpenHtmlParagraph);
ORVANE_OPEN_CASE(BM_OpenRtfLines);
ORVANE_OPEN_CASE(BM_OpenRtfParagraph);

} // namespace
