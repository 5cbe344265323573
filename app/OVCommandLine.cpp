#include "app/OVCommandLine.h"

#include "app/OVProgramStart.h"
#include "platform/foundation/DataFolder.h"
#include "platform/foundation/UserDefaults.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <string_view>

namespace {

// The options Qt's application objects and its X11 platform read, by their one-dash name. Qt
// takes each with one dash or two.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {"-platform",      "-platformpluginpath",
                                                                  "-platformtheme", "-plugin",
                                                                  "-display",       "-name",
                                                                  "-visual",        "-qwindowgeometry",
                                                                  "-geometry",      "-qwindowtitle",
                                                                  "-title",         "-qwindowicon",
                                                                  "-icon",          "-session",
                                                                  "-style",         "-stylesheet"};
constexpr std::array<std::string_view, 6> kQtFlags = {"-reverse", "-testability", "-widgetcount",
                                                      "-nograb",  "-dograb",      "-sync"};
// Options Qt also accepts as -option=value.
constexpr std::array<std::string_view, 3> kQtJoinedOptions = {"-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N> bool isOneOf(std::string_view option, const std::array<std::string_view, N>& names)
{
    for (std::string_view name : names) {
        if (option == name)
            return true;
    }
    return false;
}

template <std::size_t N>
bool startsWithOneOf(std::string_view option, const std::array<std::string_view, N>& prefixes)
{
    for (std::string_view prefix : prefixes) {
        if (option.starts_with(prefix))
            return true;
    }
    return false;
}

QString fileArgument(const char* argument)
{
    const QString file = QFile::decodeName(argument);
    return file.startsWith(u'-') ? QFileInfo(file).absoluteFilePath() : file;
}

} // namespace

void OVCommandLine::fail(const QString& message)
{
    m_request = Request::Error;
    m_error = QStringLiteral("orvane: %1 (orvane --help lists the options)").arg(message);
}

OVCommandLine OVCommandLine::parse(int argc, char** argv)
{
    OVCommandLine line;
    if (argc > 0)
        line.m_qtArguments.push_back(argv[0]);
    bool optionsEnded = false;
    for (int i = 1; i < argc && line.m_request == Request::Run; ++i) {
        const std::string_view argument(argv[i]);
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.m_files << fileArgument(argv[i]);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.m_request = Request::Help;
        } else if (argument == "--version") {
            line.m_request = Request::Version;
        } else if (argument == OVProgramStart::kNewDocumentOption) {
            line.m_newDocument = true;
        } else {
            const std::string_view qtOption = argument.starts_with("--") ? argument.substr(1) : argument;
            if (isOneOf(qtOption, kQtFlags) || startsWithOneOf(qtOption, kQtJoinedOptions)) {
                line.m_qtArguments.push_back(argv[i]);
            } else if (isOneOf(qtOption, kQtOptionsWithValue)) {
                if (i + 1 >= argc) {
                    line.fail(
                        QStringLiteral("the option '%1' needs a value").arg(QString::fromLocal8Bit(argv[i])));
                    break;
                }
                line.m_qtArguments.push_back(argv[i]);
                line.m_qtArguments.push_back(argv[++i]);
                if (qtOption == "-platform")
                    line.m_platform = QString::fromLocal8Bit(argv[i]);
                else if (qtOption == "-display")
                    line.m_display = QString::fromLocal8Bit(argv[i]);
            } else {
                line.fail(QStringLiteral("unknown option '%1'").arg(QString::fromLocal8Bit(argv[i])));
            }
        }
    }
    return line;
}

QString OVCommandLine::usage()
{
    const QString settings = UserDefaults::defaultFilePath();
    const QString data = DataFolder::path();
    return QStringLiteral(
               "Usage: orvane [OPTION...] [FILE...]\n"
               "Opens each FILE in a window of its own: Orvane scripts (.ovdocument), plain text, RTF,\n"
               "RTFD, HTML, web archives, Word (.docx, .doc) and OpenDocument (.odt) files. Without a FILE\n"
               "it opens a new script. While Orvane runs, a second start hands its files to it.\n"
               "\n"
               "Options:\n"
               "  --new-document  open a new script (in the running Orvane, if there is one)\n"
               "  --version       print the version and exit\n"
               "  -h, --help      print this help and exit\n"
               "  --              end of options: every argument after it is a FILE\n"
               "\n"
               "Qt's options are passed on to Qt, among them:\n"
               "  -platform NAME[:OPTIONS]  xcb (X11), wayland or offscreen; as QT_QPA_PLATFORM\n"
               "  -display DISPLAY          the X display, as DISPLAY\n"
               "  -style STYLE, -stylesheet FILE, -reverse, -qwindowgeometry GEOMETRY,\n"
               "  -qwindowtitle TITLE, -platformtheme NAME, -session ID\n"
               "\n"
               "Orvane needs a display: an X server (DISPLAY) or a Wayland compositor (WAYLAND_DISPLAY).\n"
               "Without one, run it on a virtual display: xvfb-run -a orvane FILE\n"
               "\n"
               "Settings: %1\n"
               "Logs, statistics, autosaves and crash reports: %2/\n")
        .arg(settings.isEmpty() ? QStringLiteral("$XDG_CONFIG_HOME/Orvane/Orvane.plist") : settings,
             data.isEmpty() ? QStringLiteral("$XDG_DATA_HOME/Orvane") : data);
}
