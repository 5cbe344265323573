// Unsaved work outlives a run that ends without closing it, as a user meets it: typed into the
// program as launched on an empty settings folder, autosaved after the delay, and back at the next
// start in a window of its own.
#include "app/OVAppDelegate.h"
#include "app/OVDocumentSession.h"
#include "app/OVProgramStart.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Document.h"
#include "platform/appkit/DocumentController.h"
#include "platform/appkit/RunLoop.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/textview/TextView.h"
#include "window/OVDocumentWindowController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "LaunchTestSupport.h"

namespace {

using launchtest::copyFolder;

class ReopenedAutosaves : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setShared(&clock);
        Application::shared().setErrorPresenter([this](const Error& error) {
            presented.push_back(error);
            return true;
        });
    }

    void TearDown() override
    {
        end(Alert::kThirdButtonReturn);
        Application::shared().setErrorPresenter({});
        Clock::setShared(nullptr);
    }

    void launch(const QStringList& paths = {}, bool newDocumentAsked = false)
    {
        session = OVProgramStart::launch(paths, newDocumentAsked);
        QCoreApplication::processEvents();
    }
    // Ends the run; an alert asking to save hears answer ("Don't Save" is the third button).
    void end(int answer)
    {
        AlertPresenterScope answering([answer, this](Alert& alert) {
            alerts << alert.messageText();
            return answer;
        });
        session.reset();
        QCoreApplication::processEvents();
    }
    std::vector<Document*> documents() const { return session->documentController().documents(); }
    OVDocumentWindowController& windowController(Document* document) const
    {
        return *dynamic_cast<OVDocumentWindowController*>(document->primaryWindowController());
    }
    TextView& textView(Document* document) const { return *windowController(document).textView(); }
    void type(Document* document, const QString& text)
    {
        QTest::keyClicks(windowController(document).window()->hostWidget(), text);
        QCoreApplication::processEvents();
    }
    void key(Document* document, Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(windowController(document).window()->hostWidget(), which, modifiers);
        QCoreApplication::processEvents();
    }
    void waitForAutosave() { RunLoop::main().advanceManualClock(clock, autosaveDelay() + 1); }
    double autosaveDelay() const { return session->documentController().autosavingDelay(); }
    QString autosaveFolder() const { return session->documentController().autosaveDirectory(); }
    QStringList autosaves() const
    {
        return QDir(autosaveFolder()).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    }
    QString scriptText(Document* document) const { return textView(document).textStorage().string(); }

    ManualClock clock;
    QTemporaryDir folder;
    std::vector<Error> presented;
    QStringList alerts;
    std::unique_ptr<OVDocumentSession> session;
};

TEST_F(ReopenedAutosaves, WordsTypedIntoUntitledComeBackAtTheNextStartAfterTheRunDied)
{
    launch();
    ASSERT_EQ(documents().size(), 1u);
    Document* untitled = documents().front();
    type(untitled, QStringLiteral("Words that must not be lost"));
    for (int i = 0; i < 4; ++i)
        key(untitled, Qt::Key_Left, Qt::ShiftModifier);
    windowController(untitled).setPrompterSpeed(3.5);
    const Range selected = textView(untitled).selectedRange();
    waitForAutosave();
    ASSERT_FALSE(untitled->autosavedContentsFileURL().isEmpty());
    const QString autosave = untitled->autosavedContentsFileURL().toLocalFile();
    ASSERT_TRUE(QFileInfo(autosave).isDir()) << autosave.toStdString();
    EXPECT_EQ(QFileInfo(autosave).absolutePath(), autosaveFolder());

    // The run dies: what it leaves on disk is the autosave as it stands now. (Ending this run in the
    // test closes its window, and "Don't Save" takes the copy away, which is what that answer means.)
    const QString leftBehind = folder.filePath(QStringLiteral("left"));
    ASSERT_TRUE(copyFolder(autosave, leftBehind));
    end(Alert::kThirdButtonReturn);
    EXPECT_FALSE(QFileInfo::exists(autosave));
    ASSERT_TRUE(copyFolder(leftBehind, autosave));

    // A start that asks for a new script (the desktop entry's "New Document") gets one beside the
    // work that comes back.
    OVProgramStart::startAfresh();
    launch({}, true);
    ASSERT_EQ(documents().size(), 2u);
    int empty = 0;
    for (Document* document : documents())
        empty += scriptText(document).isEmpty() ? 1 : 0;
    EXPECT_EQ(empty, 1);
    end(Alert::kThirdButtonReturn);
    ASSERT_TRUE(copyFolder(leftBehind, autosave));

    OVProgramStart::startAfresh();
    launch();
    ASSERT_EQ(documents().size(), 1u) << "the autosave and no empty Untitled beside it";
    Document* reopened = documents().front();
    EXPECT_EQ(scriptText(reopened), QStringLiteral("Words that must not be lost"));
    EXPECT_EQ(textView(reopened).selectedRange(), selected);
    EXPECT_EQ(windowController(reopened).prompterSpeed(), 3.5);
    EXPECT_TRUE(reopened->isDocumentEdited());
    EXPECT_EQ(reopened->displayName(), QStringLiteral("Untitled"));
    EXPECT_TRUE(reopened->fileURL().isEmpty());
    EXPECT_TRUE(session->appDelegate().didOpenDocumentsOnLaunch());
    EXPECT_TRUE(windowController(reopened).window()->isVisible());
    EXPECT_EQ(Application::shared().mainWindow(), windowController(reopened).window());
    EXPECT_TRUE(presented.empty());

    // Typing goes on in it, and its copy is kept up to date in the same place.
    key(reopened, Qt::Key_End);
    type(reopened, QStringLiteral(" again"));
    waitForAutosave();
    EXPECT_EQ(reopened->autosavedContentsFileURL().toLocalFile(), autosave);
    EXPECT_EQ(autosaves(), QStringList{QFileInfo(autosave).fileName()});

    // Saving writes where the user chooses and the autosave goes.
    const QString chosen = folder.filePath(QStringLiteral("Kept.ovdocument"));
    Error error;
    ASSERT_TRUE(reopened->saveToURL(QUrl::fromLocalFile(chosen), reopened->fileType(),
                                    Document::SaveOperation::SaveAs, &error))
        << error.localizedDescription().toStdString();
    EXPECT_FALSE(QFileInfo::exists(autosave));
    EXPECT_TRUE(autosaves().isEmpty());
    alerts.clear();
    end(Alert::kThirdButtonReturn);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();

    OVProgramStart::startAfresh();
    launch();
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_TRUE(scriptText(documents().front()).isEmpty()) << "nothing is reopened twice";
}

TEST_F(ReopenedAutosaves, EditsToANamedScriptAreWrittenInPlaceAfterTheDelay)
{
    const QString script = folder.filePath(QStringLiteral("Script.ovdocument"));
    ASSERT_TRUE(copyFolder(launchtest::kSample, script));
    launch({script});
    ASSERT_EQ(documents().size(), 1u);
    Document* named = documents().front();
    key(named, Qt::Key_Home, Qt::ControlModifier);
    type(named, QStringLiteral("Edited after the last save. "));
    EXPECT_TRUE(named->isDocumentEdited());
    EXPECT_EQ(autosaveDelay(), 30.0);
    waitForAutosave();
    // No copy elsewhere: the script itself holds the words, so a run that dies now loses none.
    EXPECT_TRUE(autosaves().isEmpty());
    EXPECT_FALSE(named->isDocumentEdited());
    const QString leftBehind = folder.filePath(QStringLiteral("left.ovdocument"));
    ASSERT_TRUE(copyFolder(script, leftBehind));
    end(Alert::kThirdButtonReturn);

    OVProgramStart::startAfresh();
    launch({leftBehind});
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_TRUE(scriptText(documents().front()).startsWith(QStringLiteral("Edited after the last save. ")));
}

TEST_F(ReopenedAutosaves, ADamagedAutosaveIsSetAsideWithOneAlertAndTheStartGoesOn)
{
    launch();
    const QString folderPath = autosaveFolder();
    end(Alert::kThirdButtonReturn);
    QDir().mkpath(folderPath + QStringLiteral("/Untitled (Autosaved 3).ovdocument"));
    QFile damaged(folderPath + QStringLiteral("/Untitled (Autosaved 3).ovdocument/Info.plist"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<?xml version=\"1.0\"?><plist><dict><key>content");
    damaged.close();
    // A package that lost its folder on the way.
    QFile flat(folderPath + QStringLiteral("/Notes (Autosaved).ovdocument"));
    ASSERT_TRUE(flat.open(QIODevice::WriteOnly));
    flat.write(QByteArray(4096, '\xff'));
    flat.close();

    std::vector<QString> sheets;
    AlertPresenterScope watching([&sheets](Alert& alert) {
        sheets.push_back(alert.messageText() + u'\n' + alert.informativeText());
        return Alert::kFirstButtonReturn;
    });
    OVProgramStart::startAfresh();
    launch();
    QCoreApplication::processEvents();
    // The start goes on to its empty Untitled.
    ASSERT_EQ(documents().size(), 1u);
    EXPECT_TRUE(scriptText(documents().front()).isEmpty());
    EXPECT_FALSE(documents().front()->isDocumentEdited());
    EXPECT_EQ(autosaves(), QStringList{QStringLiteral("Unreadable")});
    const QString kept = session->documentController().unreadableAutosaveDirectory() +
                         QStringLiteral("/Untitled (Autosaved 3).ovdocument");
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/Info.plist")));
    EXPECT_FALSE(QFileInfo::exists(folderPath + QStringLiteral("/Untitled (Autosaved 3).ovdocument")));
    const QString keptFlat = session->documentController().unreadableAutosaveDirectory() +
                             QStringLiteral("/Notes (Autosaved).ovdocument");
    EXPECT_EQ(QFileInfo(keptFlat).size(), 4096);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_TRUE(sheets.front().contains(kept)) << sheets.front().toStdString();
    EXPECT_TRUE(sheets.front().contains(keptFlat)) << sheets.front().toStdString();
}

} // namespace
