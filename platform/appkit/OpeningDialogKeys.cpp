#include "platform/appkit/OpeningDialogKeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace {

QWindow* windowWithId(xcb_window_t id)
{
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && xcb_window_t(window->winId()) == id)
            return window;
    return nullptr;
}

// Whether the modal window keeps input from the other: every window for an application-modal one,
// the windows it belongs to for a window-modal one.
bool blocks(const QWindow& modal, const QWindow& other)
{
    if (&other == &modal || other.type() == Qt::Popup || other.type() == Qt::ToolTip)
        return false;
    if (modal.modality() == Qt::ApplicationModal)
        return true;
    for (const QWindow* owner = modal.transientParent(); owner; owner = owner->transientParent())
        if (owner == &other)
            return true;
    return false;
}

// Only a field typed into takes the keys: a button that has the focus would take a Space or Return
// meant for the window below as an answer nobody gave.
bool takesTyping(QWindow& window)
{
    QObject* focus = window.focusObject();
    if (!focus)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

class OpeningDialogKeysFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit OpeningDialogKeysFilter(QObject* parent) : QObject(parent)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                         [this](QWindow* window) { hadKeyboard(window); });
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & ~0x80;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        QWindow* modal = QGuiApplication::modalWindow();
        if (!modal || !modal->isVisible() || !modal->handle() || hasHadKeyboard(*modal) ||
            !takesTyping(*modal))
            return false;
        // Key presses and releases share one layout; the window is all that changes.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        const QWindow* target = windowWithId(key->event);
        if (!target || !blocks(*modal, *target))
            return false;
        key->event = xcb_window_t(modal->winId());
        return false;
    }

private:
    void hadKeyboard(QWindow* window)
    {
        std::erase_if(m_hadKeyboard, [](const QPointer<QWindow>& known) { return !known; });
        if (!window || hasHadKeyboard(*window))
            return;
        m_hadKeyboard.emplace_back(window);
        // Shown again, the window opens anew.
        if (window->property(kWatchedProperty).toBool())
            return;
        window->setProperty(kWatchedProperty, true);
        QObject::connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
            if (!visible)
                std::erase_if(m_hadKeyboard,
                              [window](const QPointer<QWindow>& known) { return known == window; });
        });
    }

    bool hasHadKeyboard(const QWindow& window) const
    {
        return std::any_of(m_hadKeyboard.begin(), m_hadKeyboard.end(),
                           [&window](const QPointer<QWindow>& known) { return known == &window; });
    }

    static constexpr const char* kWatchedProperty = "orvaneOpeningKeysWatched";
    // Windows that had the keyboard since they were last shown.
    std::vector<QPointer<QWindow>> m_hadKeyboard;
};

} // namespace

void deliverKeysToOpeningDialogs()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    new OpeningDialogKeysFilter(qGuiApp);
}
