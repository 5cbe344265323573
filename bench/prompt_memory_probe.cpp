// Preloaded into the program (LD_PRELOAD) to report, as the user pays for it, the resident memory
// of Prompt mode: in Edit mode with the script shown, while prompting, and after Esc. It types the
// keys a user would (Ctrl+Return, Space, Space, Esc) into the focused window, several sessions in a
// row, and prints one line per reading on the standard error, then ends the process. It uses
// nothing of the program, so an older build is measured the same way as the new one.
//
//   LD_PRELOAD=build/bench/libprompt_memory_probe.so orvane SCRIPT
//
// PROBE_TITLE     part of the script window's title to wait for (default: any exposed window)
// PROBE_SETTLE    seconds to let the script window settle before the Edit-mode reading (default 5)
// PROBE_PROMPT    seconds of prompting before the Prompt-mode reading (default 10)
// PROBE_AFTER     seconds after Esc before the Edit-mode reading (default 10)
// PROBE_SESSIONS  Prompt sessions in a row (default 3)
// PROBE_DETAIL    set: also the resident memory by kind of mapping
// PROBE_SMAPS     a path: copies of /proc/self/smaps at each reading, named PATH.SESSION.WHAT
#include "ProcessMemory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

double setting(const char* name, double fallback)
{
    bool ok = false;
    const double value = qEnvironmentVariable(name).toDouble(&ok);
    return ok && value >= 0 ? value : fallback;
}

double residentMiB()
{
    return bench::residentBytes() / (1024.0 * 1024.0);
}

// Resident memory by kind of mapping, from /proc/self/smaps: the main heap, other anonymous memory
// (other threads' heaps, large allocations), memory shared with the display server, and files.
QString residentByKind()
{
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return {};
    double heap = 0, anonymous = 0, shared = 0, files = 0;
    double* current = &anonymous;
    char line[512];
    while (std::fgets(line, sizeof line, smaps)) {
        const QByteArray text(line);
        if (text.contains('-') && !text.endsWith(" kB\n") && !text.startsWith("VmFlags")) {
            const QList<QByteArray> fields = text.simplified().split(' ');
            const QByteArray path = fields.size() > 5 ? fields.mid(5).join(' ') : QByteArray();
            if (path == "[heap]")
                current = &heap;
            else if (path.isEmpty() || path.startsWith('['))
                current = &anonymous;
            else if (path.startsWith("/SYSV") || path.startsWith("/memfd:") || path.startsWith("/dev/shm"))
                current = &shared;
            else
                current = &files;
        } else if (text.startsWith("Rss:")) {
            *current += text.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    std::fclose(smaps);
    return QString::asprintf("(main heap %.1f, other anonymous %.1f, shared %.1f, files %.1f)", heap,
                             anonymous, shared, files);
}

void report(const char* what, int session)
{
    // The heap's own view tells memory in use from memory freed but kept by the allocator.
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr,
                 "probe: %-10s session %d  resident %7.1f MiB  heap in use %7.1f MiB  heap free %7.1f MiB\n",
                 what, session, residentMiB(), double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0),
                 double(heap.fordblks) / (1024.0 * 1024.0));
    if (qEnvironmentVariableIsSet("PROBE_DETAIL"))
        std::fprintf(stderr, "probe:   %s\n", qPrintable(residentByKind()));
    const QString copy = qEnvironmentVariable("PROBE_SMAPS");
    if (!copy.isEmpty()) {
        QFile from(QStringLiteral("/proc/self/smaps"));
        QFile to(QStringLiteral("%1.%2.%3")
                     .arg(copy)
                     .arg(session)
                     .arg(QString::fromLatin1(what).section(' ', 0, 0)));
        if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly))
            to.write(from.readAll());
    }
    std::fflush(stderr);
}

void typeKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* target = QGuiApplication::focusWindow();
    if (!target) {
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow* window : windows) {
            if (window->isExposed()) {
                target = window;
                break;
            }
        }
    }
    if (!target) {
        std::fprintf(stderr, "probe: no window to type into\n");
        return;
    }
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

class PromptMemoryProbe : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_started || event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* top = widget ? widget->window() : nullptr;
        if (!top || !top->windowHandle() || !top->windowHandle()->isExposed())
            return false;
        const QString title = qEnvironmentVariable("PROBE_TITLE");
        if (!title.isEmpty() && !top->windowTitle().contains(title))
            return false;
        m_started = true;
        top->activateWindow();
        after(setting("PROBE_SETTLE", 5), [this] {
            report("edit", 0);
            session(1);
        });
        return false;
    }

private:
    void after(double seconds, std::function<void()> then)
    {
        QTimer::singleShot(int(seconds * 1000), this, std::move(then));
    }

    void session(int number)
    {
        typeKey(Qt::Key_Return, Qt::ControlModifier);
        after(2, [this, number] {
            typeKey(Qt::Key_Space);
            after(setting("PROBE_PROMPT", 10), [this, number] {
                report("prompting", number);
                typeKey(Qt::Key_Space);
                typeKey(Qt::Key_Escape);
                after(setting("PROBE_AFTER", 10), [this, number] {
                    report("after Esc", number);
                    if (number < int(setting("PROBE_SESSIONS", 3))) {
                        session(number + 1);
                        return;
                    }
                    _exit(0);
                });
            });
        });
    }

    bool m_started = false;
};

void install()
{
    QCoreApplication::instance()->installEventFilter(new PromptMemoryProbe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
