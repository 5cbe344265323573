#include "platform/hvkit/HVGPUInfo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const HVGPUInfo::Facts* g_facts = nullptr;
const QString kUnknown = QStringLiteral("unknown");
// Set when the program answers kOpenGLInfoOption itself, so that a child of it can be asked.
bool g_programAnswersOption = false;
// How long a child is waited for: a driver that hangs must not hold up Prompt mode.
constexpr int kChildTimeoutMilliseconds = 5000;

QString glString(QOpenGLFunctions* functions, GLenum name)
{
    const auto* value = reinterpret_cast<const char*>(functions->glGetString(name));
    return value ? QString::fromUtf8(value) : QString();
}

// One short-lived context is enough: the strings do not change while the program runs, but a
// display change may bring another driver, so the caller decides when to ask again.
HVGPUInfo openGLInfo()
{
    HVGPUInfo info;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return info;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return info;
    QOpenGLFunctions* functions = context.functions();
    info.renderer = glString(functions, GL_RENDERER);
    info.openGLVendor = glString(functions, GL_VENDOR);
    info.openGLVersion = glString(functions, GL_VERSION);
    context.doneCurrent();
    return info;
}

// What a child told, kept until the displays change: asking costs a process start.
std::optional<HVGPUInfo>& childAnswer()
{
    static std::optional<HVGPUInfo> answer;
    return answer;
}

// The strings from a child process: making a context here would load the graphics driver (with
// Mesa, its compiler: some fifty megabytes) into this process for good, to read three strings.
HVGPUInfo openGLInfoFromChild()
{
    if (childAnswer())
        return *childAnswer();
    HVGPUInfo info;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(HVGPUInfo::kOpenGLInfoOption)});
    if (!child.waitForFinished(kChildTimeoutMilliseconds)) {
        child.kill();
        child.waitForFinished(kChildTimeoutMilliseconds);
        return info;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return info;
    // Three lines; anything else is not an answer.
    const QList<QByteArray> lines = child.readAllStandardOutput().left(4096).split('\n');
    if (lines.size() < 3)
        return info;
    info.renderer = QString::fromUtf8(lines[0]).trimmed();
    info.openGLVendor = QString::fromUtf8(lines[1]).trimmed();
    info.openGLVersion = QString::fromUtf8(lines[2]).trimmed();
    childAnswer() = info;
    return info;
}

const QRegularExpression& cardName()
{
    static const QRegularExpression pattern(QStringLiteral("^card[0-9]+$"));
    return pattern;
}

} // namespace

QStringList HVGPUInfo::names() const
{
    return renderer.isEmpty() ? QStringList() : QStringList{renderer};
}

HVGPUInfo HVGPUInfo::infoWithScreen(const Screen*)
{
    if (g_facts && g_facts->info)
        return g_facts->info();
    HVGPUInfo info = g_programAnswersOption ? openGLInfoFromChild() : openGLInfo();
    info.videoMemoryMB = videoMemoryMBFromDrm(QStringLiteral("/sys/class/drm"));
    return info;
}

int HVGPUInfo::numberOfGPUs()
{
    if (g_facts && g_facts->gpuCount)
        return g_facts->gpuCount();
    return countDrmCards(QStringLiteral("/sys/class/drm"));
}

QString HVGPUInfo::hardwareModelName()
{
    if (g_facts && g_facts->modelName)
        return g_facts->modelName();
    return modelNameFromDmi(QStringLiteral("/sys/class/dmi/id/product_name"));
}

std::optional<int> HVGPUInfo::answerOpenGLInfoIfAsked(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], kOpenGLInfoOption) != 0) {
        g_programAnswersOption = true;
        return std::nullopt;
    }
    QGuiApplication application(argc, argv);
    const HVGPUInfo info = openGLInfo();
    // One string a line: a driver's string never holds a line break worth keeping.
    const auto line = [](const QString& text) {
        QString flat = text;
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return flat.toUtf8();
    };
    std::printf("%s\n%s\n%s\n", line(info.renderer).constData(), line(info.openGLVendor).constData(),
                line(info.openGLVersion).constData());
    std::fflush(stdout);
    return 0;
}

void HVGPUInfo::displaysChanged()
{
    childAnswer().reset();
}

void HVGPUInfo::setFacts(const Facts* facts)
{
    g_facts = facts;
}

int HVGPUInfo::countDrmCards(const QString& drmClassPath)
{
    // Connectors ("card0-HDMI-A-1") and render nodes are not devices of their own.
    int count = 0;
    for (const QString& entry :
         QDir(drmClassPath).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        if (cardName().match(entry).hasMatch())
            ++count;
    }
    return count;
}

qint64 HVGPUInfo::videoMemoryMBFromDrm(const QString& drmClassPath)
{
    // The amdgpu driver tells its dedicated memory in bytes; other drivers tell nothing that means it.
    for (const QString& entry :
         QDir(drmClassPath).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        if (!cardName().match(entry).hasMatch())
            continue;
        QFile file(drmClassPath + QLatin1Char('/') + entry + QStringLiteral("/device/mem_info_vram_total"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const qint64 bytes = file.read(64).trimmed().toLongLong(&ok);
        if (ok && bytes > 0)
            return bytes / (1024 * 1024);
    }
    return 0;
}

QString HVGPUInfo::modelNameFromDmi(const QString& dmiProductNamePath)
{
    QFile file(dmiProductNamePath);
    if (!file.open(QIODevice::ReadOnly))
        return kUnknown;
    const QString name = QString::fromUtf8(file.read(256)).trimmed();
    return name.isEmpty() ? kUnknown : name;
}
