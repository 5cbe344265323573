// Spelling checked while typing, in the program as launched: red dotted underlines under misspelled
// words of a new script, none while prompting and none in a zoomed script unless asked for,
// corrections from the word's menu, and marks that stay out of every copy saved, exported or printed.
#include "platform/appkit/Application.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuItem.h"
#include "platform/appkit/RunLoop.h"
#include "platform/appkit/UndoManager.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/DataFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/textview/SpellChecker.h"
#include "prompting/OVApplication.h"
#include "prompting/OVCore.h"
#include "text/OVLayoutManager.h"
#include "text/OVTextView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>

#include <cmath>

#include "LaunchedScriptTest.h"

namespace {

const QString kTyped = QStringLiteral("Teh quikc wrold is Orvane.");
const Range kMisspelled[] = {{0, 3}, {4, 5}, {10, 5}};
const Range kCorrect[] = {{16, 2}, {19, 6}};

class SpellingLaunch : public launchtest::LaunchedScriptTest {
protected:
    void SetUp() override
    {
        LaunchedScriptTest::SetUp();
        if (!SpellChecker::shared().isAvailable())
            GTEST_SKIP() << "no Hunspell dictionary installed";
        // A fresh script, as Ctrl+N makes it.
        key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(documents().size(), 2u);
    }
    OVDocumentWindowController& script() const
    {
        return *dynamic_cast<OVDocumentWindowController*>(documents().back()->primaryWindowController());
    }
    OVTextView& text() const { return *dynamic_cast<OVTextView*>(script().textView()); }
    QWidget* host() const { return script().window()->hostWidget(); }
    OVCore& core() const { return OVApplication::shared().core(); }
    void key(Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(host(), which, modifiers);
        settle();
    }
    // The pass that judges what shows runs on the event loop's turn after an edit or a scroll; the
    // first one has the dictionary read on another thread a moment later, and runs again once it is.
    void settle()
    {
        const auto turns = [] {
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::processEvents();
                RunLoop::main().fireDueTimers();
            }
        };
        turns();
        if (!SpellChecker::shared().isLoaded())
            RunLoop::main().advanceManualClock(clock, 1.0);
        QElapsedTimer waited;
        waited.start();
        while (SpellChecker::shared().isLoading() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        turns();
    }
    // Red pixels in the window under a word: its line's box and a little below it.
    int redUnder(const QImage& image, const Range& word) const
    {
        int count = 0;
        const double height = script().window()->frame().size.height;
        for (const Rect& box : text().layoutManager()->rectsForCharacterRange(word)) {
            const Point origin = text().textContainerOrigin();
            const Rect inWindow = text().convertRectToView(box.offsetBy(origin.x, origin.y), nullptr);
            const QRect area(int(inWindow.minX()) + 1, int(height - inWindow.maxY()),
                             int(inWindow.width()) - 2, int(inWindow.height()) + 4);
            const QRect clipped = area & image.rect();
            for (int y = clipped.top(); y <= clipped.bottom(); ++y)
                for (int x = clipped.left(); x <= clipped.right(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    count += qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
                }
        }
        return count;
    }
    // What the window shows under each misspelled and each correct word.
    QString seen()
    {
        settle();
        const QImage image = host()->grab().toImage();
        QStringList counts;
        for (const Range& word : kMisspelled)
            counts << QString::number(redUnder(image, word));
        counts << QStringLiteral("|");
        for (const Range& word : kCorrect)
            counts << QString::number(redUnder(image, word));
        return counts.join(u' ');
    }
    bool allMarked(const QString& counts) const
    {
        const QStringList parts = counts.split(u' ');
        return parts.size() == 6 && parts[0].toInt() > 2 && parts[1].toInt() > 2 && parts[2].toInt() > 2 &&
               parts[4] == QStringLiteral("0") && parts[5] == QStringLiteral("0");
    }
    MenuItem& checkWhileTyping() const
    {
        return *Menu::mainMenu()->itemWithAction(QStringLiteral("toggleContinuousSpellChecking:"));
    }
    Event rightClickOn(const Range& word) const
    {
        const Rect box = text().layoutManager()->rectsForCharacterRange(word).front();
        const Point origin = text().textContainerOrigin();
        Event click;
        click.type = Event::Type::RightMouseDown;
        click.buttonNumber = 1;
        click.clickCount = 1;
        click.window = script().window();
        click.locationInWindow = text().convertPointToView(
            {box.origin.x + origin.x + box.width() / 2, box.origin.y + origin.y + box.height() / 2}, nullptr);
        return click;
    }
};

const QString kNone = QStringLiteral("0 0 0 | 0 0");

TEST_F(SpellingLaunch, TypedMisspellingsAreUnderlinedInEditModeOnlyAndTheMenuSwitchesItOff)
{
    QTest::keyClicks(host(), kTyped);
    settle();
    ASSERT_EQ(text().string(), kTyped);
    checkWhileTyping().menu()->update();
    EXPECT_EQ(checkWhileTyping().state(), MenuItem::On);
    const QString typed = seen();
    EXPECT_TRUE(allMarked(typed)) << "red pixels under misspelled | correct words: " << typed.toStdString();

    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(core().isModePrompt());
    EXPECT_EQ(seen(), kNone);
    key(Qt::Key_Escape);
    ASSERT_TRUE(core().isModeEdit());
    const QString back = seen();
    EXPECT_TRUE(allMarked(back)) << "red pixels back in Edit mode: " << back.toStdString();

    ASSERT_TRUE(checkWhileTyping().menu()->performActionForItem(&checkWhileTyping()));
    EXPECT_EQ(seen(), kNone);
    checkWhileTyping().menu()->update();
    EXPECT_EQ(checkWhileTyping().state(), MenuItem::Off);
    EXPECT_FALSE(UserDefaults::shared().boolForKey(QStringLiteral("checkSpellingWhileTyping")));
}

TEST_F(SpellingLaunch, AZoomedScriptShowsMarksOnlyWithTheZoomedSpellingSetting)
{
    QTest::keyClicks(host(), kTyped);
    settle();
    ASSERT_TRUE(Application::shared().sendAction(QStringLiteral("toggleQuickZoomContent:"), nullptr, {}));
    settle();
    ASSERT_TRUE(std::abs(OVLayoutManager::prompterScaleFactor(text()) - 1.0) > 0.01)
        << "the script is zoomed";
    EXPECT_EQ(seen(), kNone);
    OVLayoutManager::_setQuickZoomUseSpellCheckEnhancement(true);
    text().setNeedsDisplay(true);
    const QString zoomed = seen();
    OVLayoutManager::_setQuickZoomUseSpellCheckEnhancement(false);
    EXPECT_TRUE(allMarked(zoomed)) << "red pixels under the zoomed words: " << zoomed.toStdString();
}

TEST_F(SpellingLaunch, ASuggestionReplacesTheWordAsOneUndoStepAndALearnedWordIsKept)
{
    QTest::keyClicks(host(), kTyped);
    settle();
    Menu* menu = text().menuForEvent(rightClickOn(kMisspelled[0]));
    ASSERT_NE(menu, nullptr);
    // The suggestions come first, at most five of them.
    int suggestions = 0;
    while (menu->itemAtIndex(suggestions)->action() == QLatin1String("changeSpelling:"))
        ++suggestions;
    EXPECT_GE(suggestions, 1);
    EXPECT_LE(suggestions, 5);
    MenuItem* the = menu->itemAtIndex(0);
    EXPECT_EQ(the->title(), QStringLiteral("The"));
    EXPECT_NE(menu->itemWithTitle(QStringLiteral("Ignore Spelling")), nullptr);
    EXPECT_NE(menu->itemWithTitle(QStringLiteral("Learn Spelling")), nullptr);
    ASSERT_TRUE(menu->performActionForItem(the));
    settle();
    EXPECT_EQ(text().string(), QStringLiteral("The quikc wrold is Orvane."));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text().string(), kTyped) << "one undo takes the correction back, and only it";
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text().string(), QStringLiteral("The quikc wrold is Orvane."));

    menu = text().menuForEvent(rightClickOn(kMisspelled[1]));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->performActionForItem(menu->itemWithTitle(QStringLiteral("Learn Spelling"))));
    settle();
    EXPECT_FALSE(text().misspelledWordRangeAtIndex(kMisspelled[1].location));
    EXPECT_TRUE(text().misspelledWordRangeAtIndex(kMisspelled[2].location));
    QFile list(DataFolder::path() + QStringLiteral("/Spelling/Learned Words.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly)) << "the personal word list is in the data folder";
    EXPECT_TRUE(list.readAll().split('\n').contains("quikc"));
}

TEST_F(SpellingLaunch, MarksStayOutOfSavedExportedAndPrintedCopies)
{
    QTest::keyClicks(host(), kTyped);
    settle();
    ASSERT_TRUE(text().misspelledWordRangeAtIndex(0));
    Document& document = *documents().back();
    const auto files = [&] {
        QStringList written;
        for (const QString& type : {QStringLiteral("public.rtf"), QStringLiteral("public.html")}) {
            Error error;
            const std::optional<QByteArray> data = document.dataOfType(type, &error);
            written << (data ? QString::fromUtf8(*data) : QStringLiteral("none"));
        }
        return written;
    };
    const QStringList withMarks = files();
    for (const QString& file : withMarks)
        EXPECT_FALSE(file.contains(QStringLiteral("SpellingState"))) << file.toStdString();
    std::unique_ptr<OVTextView> printable = script().printableTextView();
    ASSERT_TRUE(printable);
    EXPECT_TRUE(printable->layoutManager()
                    ->temporaryAttribute(kSpellingStateAttributeName, 0, nullptr,
                                         {0, printable->textStorage().length()})
                    .isNull());

    ASSERT_TRUE(checkWhileTyping().menu()->performActionForItem(&checkWhileTyping()));
    settle();
    ASSERT_FALSE(text().misspelledWordRangeAtIndex(0));
    EXPECT_EQ(files(), withMarks) << "the files are the same with and without marks on screen";
}

} // namespace
