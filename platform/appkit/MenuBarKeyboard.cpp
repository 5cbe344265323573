#include "platform/appkit/MenuBarKeyboard.h"

#include <QAction>
#include <QActionEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

class MouseMenusKeyboard final : public QObject {
public:
    explicit MouseMenusKeyboard(QMenuBar& bar) : QObject(&bar), m_bar(&bar)
    {
        bar.installEventFilter(this);
        for (QAction* action : bar.actions())
            watchMenu(action->menu());
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_bar) {
            barEvent(*event);
            return QObject::eventFilter(watched, event);
        }
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_openedByMouse && m_bar &&
            m_bar->activeAction() == menu->menuAction())
            return escapeMenu(*menu, *event);
        return QObject::eventFilter(watched, event);
    }

private:
    void watchMenu(QMenu* menu)
    {
        if (menu)
            menu->installEventFilter(this);
    }

    void barEvent(QEvent& event)
    {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
            m_openedByMouse = true;
            break;
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            m_openedByMouse = false;
            break;
        case QEvent::ActionAdded:
            watchMenu(static_cast<QActionEvent&>(event).action()->menu());
            break;
        default:
            break;
        }
    }

    // The menu closes as Qt closes it on Esc, which moves the keyboard into the bar; then the bar
    // lets go as on a second Esc, and the keyboard is back where it was before the menu opened, also
    // when the window gets it back only later.
    bool escapeMenu(QMenu& menu, QEvent& escape)
    {
        QWidget* window = m_bar->window();
        const QPointer<QWidget> before = window->focusWidget();
        static_cast<QObject&>(menu).event(&escape);
        if (!m_bar)
            return true;
        m_openedByMouse = false;
        // Straight to the bar: the program's key monitors heard the user's Esc already and must not
        // take this one for a second (in Prompt mode Esc leaves it).
        QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        static_cast<QObject*>(m_bar.data())->event(&leave);
        if (before && before != m_bar && window->focusWidget() == m_bar)
            before->setFocus(Qt::PopupFocusReason);
        return true;
    }

    QPointer<QMenuBar> m_bar;
    bool m_openedByMouse = false;
};

} // namespace

void releaseKeyboardAfterMouseMenus(QMenuBar& bar)
{
    new MouseMenusKeyboard(bar);
}
