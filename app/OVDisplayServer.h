#pragma once

#include <QString>

// Whether the platform Qt is about to start on can reach its display server. Qt aborts when its
// platform cannot open one, with advice about reinstalling it; asked first, the program says what is
// missing and ends with an ordinary failure instead.
class OVDisplayServer {
public:
    // What to tell a start none of whose platforms can show a window, empty when one can or when the
    // choice is a platform that needs no display server (offscreen, vnc). platformOption and
    // displayOption are Qt's -platform and -display options, empty when not given; otherwise the
    // platforms are those QT_QPA_PLATFORM lists ("wayland;xcb" tries each in turn) or, with none,
    // X11 or Wayland, whichever the environment names.
    static QString missingDisplayMessage(const QString& platformOption, const QString& displayOption);

    // Whether an X server accepts a connection on display (as DISPLAY names it).
    static bool xServerAnswers(const QString& display);
    // Whether a Wayland compositor listens on socket (WAYLAND_DISPLAY's name, or a path).
    static bool waylandCompositorAnswers(const QString& socket);
};
