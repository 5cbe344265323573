#include "app/OVDisplayServer.h"

#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>

namespace {

// Why one platform cannot show a window; empty when it can.
QString xProblem(const QString& displayOption)
{
    const bool fromOption = !displayOption.isEmpty();
    const QString display = fromOption ? displayOption : qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("X11 (xcb) needs an X server, but DISPLAY is not set");
    if (!OVDisplayServer::xServerAnswers(display))
        return QStringLiteral("no X server answers on the display \"%1\" that %2 names")
            .arg(display, fromOption ? QStringLiteral("-display") : QStringLiteral("DISPLAY"));
    return {};
}

QString waylandProblem()
{
    // A compositor that starts its client hands it a connected socket instead of a name.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return {};
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return QStringLiteral("Wayland needs a compositor, but WAYLAND_DISPLAY is not set");
    if (!OVDisplayServer::waylandCompositorAnswers(name))
        return QStringLiteral("no Wayland compositor answers on \"%1\" that WAYLAND_DISPLAY names").arg(name);
    return {};
}

QString message(const QString& reasons)
{
    return QStringLiteral("orvane: there is no display to show Orvane on: %1.\n"
                          "Start it from a desktop session, or on a virtual display:\n"
                          "  xvfb-run -a orvane FILE\n"
                          "(Debian: apt-get install xvfb)\n")
        .arg(reasons);
}

} // namespace

bool OVDisplayServer::xServerAnswers(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    int screen = 0;
    // Always a connection object, one in an error state when the server cannot be reached.
    xcb_connection_t* connection = xcb_connect(name.constData(), &screen);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool OVDisplayServer::waylandCompositorAnswers(const QString& socketName)
{
    QByteArray path = socketName.toLocal8Bit();
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + path;
    }
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answers;
}

QString OVDisplayServer::missingDisplayMessage(const QString& platformOption, const QString& displayOption)
{
    const QString platforms =
        platformOption.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : platformOption;
    QStringList reasons;
    if (platforms.trimmed().isEmpty()) {
        // Qt's own choice: X11, or Wayland where the session is one. Only what the environment names
        // is looked at.
        const bool x = !displayOption.isEmpty() || !qEnvironmentVariableIsEmpty("DISPLAY");
        const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        if (!x && !wayland)
            return message(QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set"));
        if (x) {
            const QString problem = xProblem(displayOption);
            if (problem.isEmpty())
                return {};
            reasons << problem;
        }
        if (wayland) {
            const QString problem = waylandProblem();
            if (problem.isEmpty())
                return {};
            reasons << problem;
        }
        return message(reasons.join(QStringLiteral("; ")));
    }
    // Qt tries the listed platforms in turn and starts on the first that opens.
    for (const QString& entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        QString problem;
        if (name == QLatin1String("xcb"))
            problem = xProblem(displayOption);
        else if (name.startsWith(QLatin1String("wayland")))
            problem = waylandProblem();
        else
            return {}; // offscreen, vnc, eglfs and the like: no display server to look for
        if (problem.isEmpty())
            return {};
        reasons << problem;
    }
    if (reasons.isEmpty())
        return {};
    return message(reasons.join(QStringLiteral("; ")));
}
