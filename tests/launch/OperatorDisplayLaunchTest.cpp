// Windows stay where the operator looks, in the program as started on two displays: a script window
// left on the talent display comes over for its sheets, only as far as it must, and a windowed
// prompter the user moved while prompting stays where it was put.
#include "output/OVPreviewWindowController.h"
#include "output/OVTalentWindowController.h"
#include "platform/appkit/FakeScreenProvider.h"
#include "platform/appkit/RunLoop.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/GeometryStrings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/hvkit/HVAnalytics.h"
#include "platform/hvkit/HVAppServices.h"
#include "prompting/OVApplication.h"
#include "prompting/OVCore.h"
#include "text/OVBookmarkController.h"
#include "window/OVDocumentWindowController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "LaunchedScriptTest.h"

namespace {

class LaunchedOnTwoDisplays : public launchtest::LaunchedOnScreensTest {
protected:
    LaunchedOnTwoDisplays()
        : LaunchedOnScreensTest({FakeScreenProvider::makeScreen(0, operatorFrame),
                                 FakeScreenProvider::makeScreen(1, Rect{{1280, 0}, {1280, 720}})})
    {
    }

    // The talent output on the second display, as the operator chooses it in the preview.
    void useTheSecondDisplay()
    {
        OVPreviewWindowController* preview = OVPreviewWindowController::openPreviewWindowController();
        ASSERT_TRUE(preview);
        for (QComboBox* popUp : preview->window()->hostWidget()->findChildren<QComboBox*>()) {
            const int index = popUp->findText(QStringLiteral("Second Screen"));
            if (index < 0)
                continue;
            popUp->setCurrentIndex(index);
            emit popUp->activated(index);
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(OVTalentWindowController::isTalentWindowUtilized())
            << "dual-screen status " << OVApplication::shared().core().dualScreenStatus();
    }

    QDialog* shownSheet() const
    {
        for (QDialog* dialog : controller().window()->hostWidget()->findChildren<QDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // The mode change runs its steps through the run loop, as it would on screen.
    void settle()
    {
        for (int step = 0; step < 40; ++step) {
            RunLoop::main().advanceManualClock(clock, 0.05);
            QCoreApplication::processEvents();
        }
    }

    static constexpr Rect operatorFrame{{0, 0}, {1280, 800}};
};

TEST_F(LaunchedOnTwoDisplays, SheetsOfAWindowOnTheTalentDisplayBringItOverOnlyAsFarAsNeeded)
{
    // The talent output is not on the second display yet, so the window may stand there.
    Window* window = controller().window();
    const Rect onTalent{{1500, 120}, {600, 400}};
    const std::optional<Screen> operatorScreen = Screen::screens().front();
    const Rect visible = operatorScreen->visibleFrame();

    const auto opens = [&](const char* what, const std::function<void()>& open) {
        window->setFrame(onTalent, false);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->screen()->displayID(), Screen::screens().back().displayID())
            << "the window stands at " << stringFromRect(window->frame()).toStdString();
        open();
        QCoreApplication::processEvents();
        QDialog* sheet = shownSheet();
        ASSERT_NE(sheet, nullptr) << what << " did not open";
        const Rect frame = window->frame();
        EXPECT_EQ(window->screen()->displayID(), operatorScreen->displayID())
            << what << " left the window at " << stringFromRect(frame).toStdString();
        // Pulled in by its overhang, not centred: its right edge meets the display's, its height
        // and its vertical place stay.
        EXPECT_DOUBLE_EQ(frame.maxX(), visible.maxX()) << what << ": " << stringFromRect(frame).toStdString();
        EXPECT_EQ(frame.size, onTalent.size) << what;
        EXPECT_DOUBLE_EQ(frame.minY(), onTalent.minY()) << what;
        sheet->reject();
        QCoreApplication::processEvents();
    };
    opens("File > Properties", [] {
        Application::shared().sendAction(QStringLiteral("orderFrontPropertiesWindow:"), nullptr, {});
    });
    opens("the bookmark naming sheet",
          [] { OVBookmarkController::sharedBookmarkController().addBookmark(); });
}

TEST_F(LaunchedOnTwoDisplays, AWindowedPrompterMovedWhilePromptingKeepsItsPlaceAfterEsc)
{
    ASSERT_TRUE(UserDefaults::shared().boolForKey(QStringLiteral("useWindowedPrompting")));
    Window* window = controller().window();
    QWidget* host = window->hostWidget();
    QTest::keyClick(host, Qt::Key_Return, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(OVApplication::shared().core().isModePrompt());
    const Rect prompting = window->frame();
    // Dragged by its title bar to 400,150.
    window->setFrameOrigin(Point{400, 150});
    QCoreApplication::processEvents();

    QTest::keyClick(host, Qt::Key_Escape);
    settle();
    ASSERT_FALSE(OVApplication::shared().core().isModePrompt());
    EXPECT_EQ(window->frame().origin, (Point{400, 150}))
        << "prompting at " << stringFromRect(prompting).toStdString() << ", after Esc at "
        << stringFromRect(window->frame()).toStdString();
}

TEST_F(LaunchedOnTwoDisplays, PromptingOnBothDisplaysRecordsThemAtTheModeChange)
{
    useTheSecondDisplay();
    HVAnalytics& statistics = HVAppServices::shared().analytics();
    ASSERT_FALSE(
        statistics.objectForKeyPath(QStringLiteral("promptMode.screens.operator.resolution")).isValid());
    QTest::keyClick(controller().window()->hostWidget(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(OVApplication::shared().core().isModePrompt());
    EXPECT_EQ(
        statistics.objectForKeyPath(QStringLiteral("promptMode.screens.operator.resolution")).toString(),
        QStringLiteral("1280x800"));
    EXPECT_EQ(statistics.objectForKeyPath(QStringLiteral("promptMode.screens.talent.resolution")).toString(),
              QStringLiteral("1280x720"));
    EXPECT_EQ(
        statistics.objectForKeyPath(QStringLiteral("promptMode.screens.talent.refreshRate")).toLongLong(),
        60);
    EXPECT_TRUE(
        statistics.objectForKeyPath(QStringLiteral("promptMode.screens.lastUpdatedTogether")).toBool());
    QTest::keyClick(controller().window()->hostWidget(), Qt::Key_Escape);
    settle();
}

} // namespace
