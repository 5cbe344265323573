#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Screen;

// What this machine tells about its graphics hardware. Linux has no per-display GPU query, so every
// screen gets the same record: the renderer, vendor and version strings of an OpenGL context made
// through Qt (empty when none can be made), the GPU count from the DRM devices, the video memory
// from the driver's sysfs entry where the driver has one (0, unknown, elsewhere) and the machine's
// model from its DMI product name. What cannot be found out reads "unknown".
class HVGPUInfo {
public:
    QString renderer;
    QString openGLVendor;
    QString openGLVersion;
    qint64 videoMemoryMB = 0;

    // The GPU names a profile's "VideoCardName" is looked for in.
    QStringList names() const;

    static HVGPUInfo infoWithScreen(const Screen* screen);
    static int numberOfGPUs();
    static QString hardwareModelName();

    // The OpenGL strings are read by a child of the program started with this option, so that the
    // graphics driver is never loaded into the program itself. The program's main calls
    // answerOpenGLInfoIfAsked first: it answers the exit status when it was asked (the child), and
    // otherwise nothing, having noted that the program can be asked. Elsewhere (tests, tools) the
    // strings are read in the process.
    static constexpr const char* kOpenGLInfoOption = "--opengl-info";
    static std::optional<int> answerOpenGLInfoIfAsked(int argc, char** argv);
    // The child's answer is kept until then: another display may bring another driver.
    static void displaysChanged();

    // Where the facts come from: the machine unless a test installs its own (null: the machine).
    struct Facts {
        std::function<HVGPUInfo()> info;
        std::function<int()> gpuCount;
        std::function<QString()> modelName;
    };
    static void setFacts(const Facts* facts);

    // The parts that read the system, apart so they can be checked against a fake sysfs tree.
    static int countDrmCards(const QString& drmClassPath);
    static qint64 videoMemoryMBFromDrm(const QString& drmClassPath);
    static QString modelNameFromDmi(const QString& dmiProductNamePath);
};
