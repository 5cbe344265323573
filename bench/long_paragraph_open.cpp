// Whole-process time and peak memory of the program opening one script written two ways: its words
// as one paragraph, and the same words in short lines, as plain text, HTML, RTF and a web archive. The
// program runs as a user starts it on the file (offscreen, an empty settings folder), either in the
// unattended start that quits once the script's window is shown, or in a normal start timed to the
// first frame of the script's window on screen (the first_frame_exit module preloaded), or prompted:
// shown, prompted for a few seconds and back in Edit mode (the prompt_memory_probe module preloaded
// types the keys), where the figure is the processor time it took rather than the time it ran. A long
// paragraph should cost what the same text in lines costs. The argument is the text's size in
// megabytes (20 unless run with another); compare Paragraph against Lines of the same format and start:
//   long_paragraph_open --benchmark_filter=Txt
// ORVANE_PROGRAM names another build of the program to time the same way.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Format { Txt, Html, Rtf, WebArchive };
enum class Start { Unattended, Normal, Prompting };

// The same words either way: lines of about sixty characters, or those lines joined by spaces.
QByteArray words(qint64 bytes, bool oneParagraph, Format format)
{
    static const char* const kWords[] = {"good", "evening", "this",    "is",      "the",
                                         "news", "at",      "ten",     "weather", "sport",
                                         "and",  "traffic", "tonight", "across",  "town"};
    const bool html = format == Format::Html || format == Format::WebArchive;
    const QByteArray separator = oneParagraph            ? QByteArray(" ")
                                 : format == Format::Rtf ? QByteArray("\\par\n")
                                 : html                  ? QByteArray("</p>\n<p>")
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
    case Format::WebArchive:
        // The same page as the HTML, as the main resource of an archive a browser saved.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>WebMainResource</key><dict>"
               "<key>WebResourceData</key><data>" +
               ("<html><body><p>" + text + "</p></body></html>\n").toBase64() +
               "</data><key>WebResourceFrameName</key><string></string>"
               "<key>WebResourceMIMEType</key><string>text/html</string>"
               "<key>WebResourceTextEncodingName</key><string>UTF-8</string>"
               "<key>WebResourceURL</key><string>file:///script.html</string>"
               "</dict></dict></plist>\n";
    }
    return text;
}

struct Run {
    double seconds = -1;
    double peakMegabytes = -1;
};

// The program on path, to its own end, with a fresh settings folder; what /usr/bin/time -f '%e %M'
// would say of it.
Run runProgram(const QString& path, Start start)
{
    QTemporaryDir home;
    const QByteArray program =
        qEnvironmentVariableIsEmpty("ORVANE_PROGRAM") ? QByteArray(ORVANE_BINARY) : qgetenv("ORVANE_PROGRAM");
    const QByteArray title = QFile::encodeName(QFileInfo(path).completeBaseName());
    const QByteArray file = QFile::encodeName(path);
    const QByteArray config = QFile::encodeName(home.filePath(QStringLiteral("config")));
    const QByteArray data = QFile::encodeName(home.filePath(QStringLiteral("data")));
    const QByteArray cache = QFile::encodeName(home.filePath(QStringLiteral("cache")));
    QElapsedTimer elapsed;
    elapsed.start();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (start == Start::Unattended) {
            ::setenv("ORVANE_QUIT_AFTER_LAUNCH", "1", 1);
        } else if (start == Start::Normal) {
            ::unsetenv("ORVANE_QUIT_AFTER_LAUNCH");
            ::setenv("LD_PRELOAD", FIRST_FRAME_EXIT, 1);
            ::setenv("FIRST_FRAME_TITLE", title.constData(), 1);
        } else {
            ::unsetenv("ORVANE_QUIT_AFTER_LAUNCH");
            ::setenv("LD_PRELOAD", PROMPT_MEMORY_PROBE, 1);
            ::setenv("PROBE_TITLE", title.constData(), 1);
            ::setenv("PROBE_SESSIONS", "1", 1);
            ::setenv("PROBE_SETTLE", "2", 1);
            ::setenv("PROBE_PROMPT", "5", 1);
            ::setenv("PROBE_AFTER", "2", 1);
        }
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
    // Prompting runs for as long as the probe waits: what it cost is the processor's time.
    const double seconds = start == Start::Prompting
                               ? double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6
                               : double(elapsed.nsecsElapsed()) / 1e9;
    return {seconds, double(usage.ru_maxrss) / 1024.0};
}

void openScript(benchmark::State& state, Format format, bool oneParagraph, Start start)
{
    static QTemporaryDir folder;
    const char* extension = format == Format::Txt    ? "txt"
                            : format == Format::Html ? "html"
                            : format == Format::Rtf  ? "rtf"
                                                     : "webarchive";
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
        run = runProgram(path, start);
        state.SetIterationTime(std::max(run.seconds, 0.0));
    }
    if (run.seconds < 0) {
        state.SkipWithError("the program failed");
        return;
    }
    state.counters["seconds"] = run.seconds;
    state.counters["peak_MB"] = run.peakMegabytes;
}

// The program opens the script: (Format, one paragraph, Start) as the arguments of each case.
#define ORVANE_OPEN_CASE(name, format, paragraph, start)                                                     \
    void BM_##name(benchmark::State& state)                                                                  \
    {                                                                                                        \
        openScript(state, Format::format, paragraph, Start::start);                                          \
    }                                                                                                        \
    BENCHMARK(BM_##name)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)
ORVANE_OPEN_CASE(OpenTxtLines, Txt, false, Unattended);
ORVANE_OPEN_CASE(OpenTxtParagraph, Txt, true, Unattended);
ORVANE_OPEN_CASE(OpenHtmlLines, Html, false, Unattended);
ORVANE_OPEN_CASE(OpenHtmlParagraph, Html, true, Unattended);
ORVANE_OPEN_CASE(OpenRtfLines, Rtf, false, Unattended);
ORVANE_OPEN_CASE(OpenRtfParagraph, Rtf, true, Unattended);
ORVANE_OPEN_CASE(OpenWebArchiveLines, WebArchive, false, Unattended);
ORVANE_OPEN_CASE(OpenWebArchiveParagraph, WebArchive, true, Unattended);
ORVANE_OPEN_CASE(FirstFrameTxtLines, Txt, false, Normal);
ORVANE_OPEN_CASE(FirstFrameTxtParagraph, Txt, true, Normal);
ORVANE_OPEN_CASE(FirstFrameHtmlLines, Html, false, Normal);
ORVANE_OPEN_CASE(FirstFrameHtmlParagraph, Html, true, Normal);
ORVANE_OPEN_CASE(FirstFrameRtfLines, Rtf, false, Normal);
ORVANE_OPEN_CASE(FirstFrameRtfParagraph, Rtf, true, Normal);
ORVANE_OPEN_CASE(FirstFrameWebArchiveLines, WebArchive, false, Normal);
ORVANE_OPEN_CASE(FirstFrameWebArchiveParagraph, WebArchive, true, Normal);
ORVANE_OPEN_CASE(PromptTxtLines, Txt, false, Prompting);
ORVANE_OPEN_CASE(PromptTxtParagraph, Txt, true, Prompting);
ORVANE_OPEN_CASE(PromptHtmlLines, Html, false, Prompting);
ORVANE_OPEN_CASE(PromptHtmlParagraph, Html, true, Prompting);

} // namespace
