#include "platform/appkit/OpeningDialogKeys.h"

#include <QAbstractItemView>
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

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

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
    // A table that starts editing its cell on any key is typed into as well.
    if (auto* table = qobject_cast<QAbstractItemView*>(focus))
        return table->editTriggers().testFlag(QAbstractItemView::AnyKeyPressed);
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// Qt sends every key to the window the X server says has the keyboard, and drops it there when a
// dialog blocks that window; so a key typed before the dialog has the keyboard is kept back here,
// and sent to the dialog again, in order, as soon as it has it.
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
        // Key presses and releases share one layout.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        const QWindow* target = windowWithId(key->event);
        if (!target || !blocks(*modal, *target))
            return false;
        if (m_keptFor != modal)
            m_kept.clear();
        m_keptFor = modal;
        m_kept.push_back(*key);
        return true;
    }

private:
    void hadKeyboard(QWindow* window)
    {
        std::erase_if(m_hadKeyboard, [](const QPointer<QWindow>& known) { return !known; });
        if (!window || hasHadKeyboard(*window))
            return;
        if (window == m_keptFor)
            sendKept(*window);
        m_hadKeyboard.emplace_back(window);
        // Shown again, the window opens anew.
        if (window->property(kWatchedProperty).toBool())
            return;
        window->setProperty(kWatchedProperty, true);
        QObject::connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
            if (visible)
                return;
            std::erase_if(m_hadKeyboard,
                          [window](const QPointer<QWindow>& known) { return known == window; });
            if (m_keptFor == window)
                m_kept.clear();
        });
    }

    // The X server hands the keys back as sent events, which Qt takes like typed ones.
    void sendKept(QWindow& window)
    {
        std::vector<xcb_key_press_event_t> kept = std::exchange(m_kept, {});
        m_keptFor = nullptr;
        xcb_connection_t* connection = x11Connection();
        if (!connection || kept.empty())
            return;
        const auto id = xcb_window_t(window.winId());
        for (xcb_key_press_event_t key : kept) {
            key.event = id;
            key.child = XCB_WINDOW_NONE;
            const bool press = (key.response_type & ~0x80) == XCB_KEY_PRESS;
            xcb_send_event(connection, false, id,
                           press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&key));
        }
        xcb_flush(connection);
    }

    bool hasHadKeyboard(const QWindow& window) const
    {
        return std::any_of(m_hadKeyboard.begin(), m_hadKeyboard.end(),
                           [&window](const QPointer<QWindow>& known) { return known == &window; });
    }

    static constexpr const char* kWatchedProperty = "orvaneOpeningKeysWatched";
    // Windows that had the keyboard since they were last shown.
    std::vector<QPointer<QWindow>> m_hadKeyboard;
    // Keys typed before the dialog had the keyboard, waiting for it.
    std::vector<xcb_key_press_event_t> m_kept;
    QPointer<QWindow> m_keptFor;
};

} // namespace

void deliverKeysToOpeningDialogs()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    new OpeningDialogKeysFilter(qGuiApp);
}
