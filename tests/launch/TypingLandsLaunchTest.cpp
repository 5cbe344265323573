// What the user types lands where the caret shows, in the program as launched: the real start on an
// empty settings folder, driven by mouse clicks and key events into the widget that has the keyboard.
#include "app/OVAppDelegate.h"
#include "app/OVDocumentSession.h"
#include "document/OVDocument.h"
#include "document/OVDocumentPropertiesWindowController.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"
#include "platform/text/TextAttachment.h"
#include "text/OVTextView.h"
#include "window/OVDocumentWindowController.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "LaunchedScriptTest.h"

namespace {

// Bookmarks shown as '#', so that a failure prints the text readably.
std::string withoutAttachments(QString text)
{
    return text.remove(QChar(kAttachmentCharacter)).toStdString();
}

std::string readable(QString text)
{
    return text.replace(QChar(kAttachmentCharacter), u'#').toStdString();
}

class LaunchedTyping : public launchtest::LaunchedScriptTest {
protected:
    void SetUp() override
    {
        LaunchedScriptTest::SetUp();
        if (HasFatalFailure())
            return;
        Window& window = *controller().window();
        window.makeKeyAndOrderFront();
        QApplication::setActiveWindow(window.hostWidget());
        window.makeFirstResponder(&text());
        QCoreApplication::processEvents();
    }

    OVTextView& text() const { return *dynamic_cast<OVTextView*>(controller().textView()); }
    QWidget* host() const { return controller().window()->hostWidget(); }
    QString script() const { return text().textStorage().string(); }

    // Where a key typed now goes: an open menu, else the widget with the keyboard.
    static QWidget* keyboard()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    }
    static void type(Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = keyboard();
        ASSERT_NE(target, nullptr) << "no widget has the keyboard";
        QTest::keyClick(target, which, modifiers);
        QCoreApplication::processEvents();
    }
    static void type(const QString& keys)
    {
        for (const QChar c : keys) {
            QWidget* target = keyboard();
            ASSERT_NE(target, nullptr) << "no widget has the keyboard";
            QTest::keyClicks(target, QString(c));
            QCoreApplication::processEvents();
        }
    }
    QToolButton* toolbarButton(const char* name) const
    {
        QWidget* bar = controller().window()->toolBar();
        return bar ? bar->findChild<QToolButton*>(QString::fromLatin1(name)) : nullptr;
    }
    // A paragraph with words and no bookmark, as a range without its line break.
    Range plainLineFrom(qsizetype from) const
    {
        const TextStorage& storage = text().textStorage();
        for (qsizetype at = from; at < storage.length();) {
            const Range paragraph = storage.paragraphRange({at, 0});
            const QString words = storage.substring(paragraph).trimmed();
            if (words.size() > 3 && !words.contains(QChar(kAttachmentCharacter)))
                return {paragraph.location, storage.substring(paragraph).trimmed().size()};
            at = paragraph.end();
        }
        return {kNotFound, 0};
    }
};

TEST_F(LaunchedTyping, TheCaretStaysOnItsTextAsBookmarksComeAndGo)
{
    const TextStorage& storage = text().textStorage();
    const Range line = plainLineFrom(0);
    ASSERT_NE(line.location, kNotFound);
    const QString words = storage.substring(line);
    text().setSelectedRange({line.end(), 0});

    // The toolbar's "+" puts a bookmark at the line's start; the next key types after the words.
    QToolButton* add = toolbarButton("addBookmark");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (QApplication::activeModalWidget())
        type(Qt::Key_Return);
    ASSERT_EQ(storage.characterAtIndex(line.location), kAttachmentCharacter) << "no bookmark was added";
    text().window()->makeFirstResponder(&text());
    type(QStringLiteral("Z"));
    EXPECT_EQ(readable(storage.substring({line.location + 1, words.size() + 1})), readable(words + u'Z'));

    // Quick bookmarks over seven lines keep the selection on the text it held.
    const Range later = plainLineFrom(line.location + words.size() + 2);
    ASSERT_NE(later.location, kNotFound);
    qsizetype end = later.location;
    for (int lines = 0; lines < 7 && end < storage.length(); ++lines)
        end = storage.paragraphRange({end, 0}).end();
    end = std::max(later.end(), end - 1);
    text().setSelectedRange({later.location, end - later.location});
    const std::string selected = withoutAttachments(storage.substring(text().selectedRange()));
    const QString tail = storage.substring({end, storage.length() - end});
    ASSERT_TRUE(Application::shared().sendAction(QStringLiteral("addQuickBookmark:"), nullptr, {}));
    QCoreApplication::processEvents();
    EXPECT_GT(storage.length() - tail.size(), end) << "no quick bookmarks were added";
    // An empty line takes a blank along with its bookmark; every other character is the same.
    const auto unblanked = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    EXPECT_EQ(unblanked(withoutAttachments(storage.substring(text().selectedRange()))), unblanked(selected));
    EXPECT_EQ(readable(storage.substring({text().selectedRange().end(), tail.size()})), readable(tail));

    // Removing them gives the same text back, still selected.
    ASSERT_TRUE(Application::shared().sendAction(QStringLiteral("removeBookmark:"), nullptr, {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(readable(storage.substring(text().selectedRange())), selected);
    EXPECT_EQ(readable(storage.substring({text().selectedRange().end(), tail.size()})), readable(tail));

    // So does removing the first one with the caret after its line's words.
    text().setSelectedRange({line.location + 1 + words.size() + 1, 0});
    ASSERT_TRUE(Application::shared().sendAction(QStringLiteral("removeBookmark:"), nullptr, {}));
    QCoreApplication::processEvents();
    type(QStringLiteral("Y"));
    EXPECT_EQ(readable(storage.substring({line.location, words.size() + 2})), readable(words + u'Z' + u'Y'));
}

TEST_F(LaunchedTyping, KeysAfterAMenuClosedWithEscReachTheScriptWhole)
{
    QMenuBar* bar = controller().window()->menuBar();
    ASSERT_NE(bar, nullptr);
    QAction* edit = nullptr;
    for (QAction* action : bar->actions())
        if (action->text().remove(u'&') == QLatin1String("Edit"))
            edit = action;
    ASSERT_NE(edit, nullptr);
    const qsizetype end = text().textStorage().length();
    QString expected = script();

    struct Opening {
        const char* what;
        std::function<void()> open;
    };
    const std::vector<Opening> menus{
        {"the Edit menu",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center()); }},
        {"the text's context menu",
         [&] {
             QTest::mouseClick(host(), Qt::RightButton, {},
                               QPoint(host()->width() / 2, host()->height() - 40));
         }},
        {"the bookmarks pop-up", [&] { QTest::mouseClick(toolbarButton("bookmarksMenu"), Qt::LeftButton); }},
    };
    for (const Opening& menu : menus) {
        text().setSelectedRange({text().textStorage().length(), 0});
        QCoreApplication::processEvents();
        menu.open();
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << menu.what << " did not open";
        type(Qt::Key_Escape);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "Esc left " << menu.what << " open";
        EXPECT_TRUE(text().window()->hostWidget()->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == text().window()->hostWidget())
            << "the keyboard is in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing")
            << " after " << menu.what;
        type(QStringLiteral(" a b c"));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr)
            << "typing after " << menu.what << " opened a menu";
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
        expected += QStringLiteral(" a b c");
        EXPECT_EQ(readable(script().right(40)), readable(expected.right(40))) << "after " << menu.what;
        expected = script();
    }
    EXPECT_GT(text().textStorage().length(), end);
}

TEST_F(LaunchedTyping, CtrlWClosesTheSettingsWindowAfterAChoiceFromAnyPopUp)
{
    QTest::keyClick(host(), Qt::Key_Comma, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QWidget* settings = session->appDelegate().settingsWindow();
    ASSERT_TRUE(settings && settings->isVisible());
    auto* panes = settings->findChild<QToolBar*>();
    ASSERT_NE(panes, nullptr);
    int tried = 0;
    for (QAction* pane : panes->actions()) {
        if (pane->objectName().isEmpty())
            continue;
        const auto open = [&] {
            QTest::keyClick(host(), Qt::Key_Comma, Qt::ControlModifier);
            QCoreApplication::processEvents();
            QApplication::setActiveWindow(settings);
            QTest::mouseClick(panes->widgetForAction(pane), Qt::LeftButton);
            QCoreApplication::processEvents();
        };
        open();
        std::vector<QPointer<QComboBox>> popUps;
        for (QComboBox* popUp : settings->findChildren<QComboBox*>())
            if (popUp->isVisible() && popUp->isEnabled() && popUp->count() > 1)
                popUps.emplace_back(popUp);
        for (const QPointer<QComboBox>& popUp : popUps) {
            if (!popUp || !popUp->isVisible()) {
                open();
                if (!popUp || !popUp->isVisible() || !popUp->isEnabled())
                    continue;
            }
            const QString name = pane->objectName() + u'/' + popUp->objectName();
            // Chosen the way a user does: the pop-up opened, another item taken with the keys.
            popUp->setFocus(Qt::MouseFocusReason);
            popUp->showPopup();
            QCoreApplication::processEvents();
            type(popUp->currentIndex() + 1 < popUp->count() ? Qt::Key_Down : Qt::Key_Up);
            type(Qt::Key_Return);
            ASSERT_TRUE(popUp && settings->focusWidget() == popUp)
                << name.toStdString() << " let go of the keyboard";
            // The window the pop-up closed back into has the keyboard again, as on a desktop.
            settings->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
            type(Qt::Key_W, Qt::ControlModifier);
            EXPECT_FALSE(settings->isVisible())
                << "Ctrl+W left the settings window open after " << name.toStdString();
            ++tried;
            if (settings->isVisible())
                settings->close();
            open();
        }
    }
    EXPECT_GT(tried, 3) << "too few pop-ups were found to try";
    // Esc closes it from a pop-up too.
    ASSERT_TRUE(settings->isVisible());
    for (QComboBox* popUp : settings->findChildren<QComboBox*>()) {
        if (!popUp->isVisible() || !popUp->isEnabled())
            continue;
        popUp->setFocus(Qt::MouseFocusReason);
        type(Qt::Key_Escape);
        EXPECT_FALSE(settings->isVisible());
        break;
    }
}

TEST_F(LaunchedTyping, PropertiesOpensForTypingIntoItsFirstValue)
{
    ASSERT_TRUE(Application::shared().sendAction(QStringLiteral("orderFrontPropertiesWindow:"), nullptr, {}));
    QCoreApplication::processEvents();
    OVDocumentPropertiesWindowController* sheet = controller().documentPropertiesWindowController();
    ASSERT_NE(sheet, nullptr);
    QApplication::setActiveWindow(sheet->window());
    QCoreApplication::processEvents();
    type(QStringLiteral("Jane Doe"));
    type(Qt::Key_Return);
    type(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller().documentPropertiesWindowController(), nullptr) << "the sheet stayed open";
    const OVDocument& script = dynamic_cast<const OVDocument&>(document());
    EXPECT_EQ(script.documentProperties().value(QStringLiteral("author")).toString(),
              QStringLiteral("Jane Doe"));
}

} // namespace
