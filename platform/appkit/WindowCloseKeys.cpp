#include "platform/appkit/WindowCloseKeys.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

namespace {

class CloseKeysFilter final : public QObject {
public:
    explicit CloseKeysFilter(QWidget& window) : QObject(&window), m_window(&window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_window)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride && watched == m_window)
            closeKeyComing(*static_cast<QKeyEvent*>(event));
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        const bool close = key->matches(QKeySequence::Close);
        if (watched == m_closeKeyHolder) {
            m_closeKeyHolder->removeEventFilter(this);
            m_closeKeyHolder = nullptr;
            if (!close)
                return QObject::eventFilter(watched, event);
        } else if (!escape && !close) {
            return QObject::eventFilter(watched, event);
        }
        if (auto* dialog = qobject_cast<QDialog*>(m_window.data()))
            dialog->reject();
        else
            m_window->close();
        return true;
    }

private:
    // Ctrl+W is the window's whatever holds the keyboard: a part that wanted it would have claimed
    // it before it travelled up here, but a combo box takes it as a letter to search its items for
    // without claiming it, and the key never comes up. So the key goes to the window from the part
    // it is about to reach.
    void closeKeyComing(const QKeyEvent& key)
    {
        if (key.isAccepted() || !key.matches(QKeySequence::Close))
            return;
        QWidget* holder = m_window->focusWidget();
        if (!holder || holder == m_window || m_closeKeyHolder == holder)
            return;
        if (m_closeKeyHolder)
            m_closeKeyHolder->removeEventFilter(this);
        m_closeKeyHolder = holder;
        holder->installEventFilter(this);
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_closeKeyHolder;
};

} // namespace

void closeWithStandardKeys(QWidget& window)
{
    auto* filter = new CloseKeysFilter(window);
    // Keys no part of the window took travel up to it and reach the filter there.
    window.installEventFilter(filter);
    for (QDialog* part : window.findChildren<QDialog*>()) {
        if (!part->isWindow())
            part->installEventFilter(filter);
    }
}
