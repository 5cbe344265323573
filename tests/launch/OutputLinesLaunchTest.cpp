// The operator's window, the talent output and the preview panel as the program starts them on two
// monitors, on a script of numbered paragraphs that re-wrap with every change of width: each change
// of the output settings leaves all three on the lines they showed, an output change never leaves
// the preview past the script's end, Prompt mode brings the preview back to the operator, and the
// strips beside and below an inverted page are inverted with it.
#include "app/OVDocumentSession.h"
#include "app/OVProgramStart.h"
#include "output/OVPreviewWindowController.h"
#include "output/OVTalentWindowController.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/ClipView.h"
#include "platform/appkit/Document.h"
#include "platform/appkit/DocumentController.h"
#include "platform/appkit/FakeScreenProvider.h"
#include "platform/appkit/RunLoop.h"
#include "platform/appkit/ScrollView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/textlayout/LayoutManager.h"
#include "platform/textview/TextView.h"
#include "prompter_view/OVFocusArrowView.h"
#include "prompter_view/OVPrompterView.h"
#include "prompter_view/OVTimeBar.h"
#include "prompting/OVApplication.h"
#include "prompting/OVCore.h"
#include "text/OVTextView.h"
#include "window/OVDocumentPrompterView.h"
#include "window/OVDocumentWindowController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "LaunchTestSupport.h"

namespace {

// 150 paragraphs "NNN" and words of many widths, black on a white page: long enough to wrap, so a
// change of width moves every paragraph but the first.
bool writeNumberedScript(const QString& package, int paragraphs = 150)
{
    if (!QDir().mkpath(package + QStringLiteral("/Content.rtfd")))
        return false;
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2761\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
        "{\\colortbl;\\red0\\green0\\blue0;}\n\\pard\\f0\\fs40\\cf1 ";
    for (int i = 0; i < paragraphs; ++i) {
        rtf += QByteArray::number(i).rightJustified(3, '0');
        for (int word = 0; word < (i * 7) % 23 + 3; ++word)
            rtf += word % 3 ? " words" : " wrapping";
        rtf += i + 1 < paragraphs ? "\\\n" : "}\n";
    }
    QFile text(package + QStringLiteral("/Content.rtfd/TXT.rtf"));
    QFile properties(package + QStringLiteral("/Properties.plist"));
    if (!text.open(QIODevice::WriteOnly) || !properties.open(QIODevice::WriteOnly))
        return false;
    text.write(rtf);
    properties.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>selectedRanges</key><array><string>{0, 0}</string></array>"
                     "<key>windowFrame</key><string>{{60, 60}, {1000, 640}}</string>"
                     "<key>fileFormatNumber</key><integer>5</integer></dict></plist>\n");
    return true;
}

// The number of the paragraph at y of a text view.
int paragraphAt(const TextView& text, double y)
{
    const QString string = text.string();
    if (string.isEmpty())
        return -1;
    const Point origin = text.textContainerOrigin();
    qsizetype character = text.layoutManager()->characterIndexForPoint({1, y - origin.y});
    character = std::clamp<qsizetype>(character, 0, string.size() - 1);
    const qsizetype start = character > 0 ? string.lastIndexOf(u'\n', character - 1) + 1 : 0;
    bool ok = false;
    const int number = string.mid(start, 3).toInt(&ok);
    return ok ? number : -1;
}

// The first paragraph a view shows: at its top, or drawn upside down at its bottom.
int firstShownParagraph(const TextView& text)
{
    const Rect visible = text.visibleRect();
    const bool upsideDown = text.layerTransform().m22() < 0;
    const double y =
        upsideDown ? text.bounds().minY() + text.bounds().maxY() - visible.maxY() : visible.minY();
    return paragraphAt(text, y + 2);
}

// The paragraph at a prompter view's reading arrow, where the arrow is drawn in its strip (or
// would be when hidden): not the strip's middle unless the arrow stands half-way down.
int paragraphAtArrow(const OVPrompterView& view)
{
    const TextView& text = *view.prompterTextView();
    const OVFocusArrowView& strip = *view.focusArrowView();
    // Drawn upside down, the text is mirrored about its own middle, and the arrow about the strip's.
    const bool upsideDown = text.layerTransform().m22() < 0;
    // The strip counts y upwards; its arrow's centre is told from the strip's top.
    const Rect bounds = strip.bounds();
    const double fromTop = std::abs(strip.arrowCenterFromOrigin());
    const Point center = text.convertPointFromView(
        {bounds.midX(), upsideDown ? bounds.minY() + fromTop : bounds.maxY() - fromTop}, &strip);
    const double y = upsideDown ? text.bounds().minY() + text.bounds().maxY() - center.y : center.y;
    return paragraphAt(text, y);
}

struct Shown {
    int operatorLine;
    int preview;
    int talent;
    std::string describe() const
    {
        std::ostringstream out;
        out << "operator " << operatorLine << ", preview " << preview << ", talent " << talent;
        return out.str();
    }
};

class LaunchedOutputLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")))
                        .entryList(QDir::NoDotAndDotDot)
                        .isEmpty());
        ScreenProvider::setShared(&screens);
        launchtest::announceScreenChange();
        Clock::setShared(&clock);
        script = folder.filePath(QStringLiteral("Numbered.ovdocument"));
        ASSERT_TRUE(writeNumberedScript(script));
        session = OVProgramStart::launch({script});
        ASSERT_EQ(session->documentController().documents().size(), 1u);
        settle();
        preview = OVPreviewWindowController::openPreviewWindowController();
        ASSERT_TRUE(preview);
        UserDefaults::shared().setBool(true, QStringLiteral("enableTalentContentAdjustments"));
        settle();
        preview->magnificationSlider()->setValue(21);
        choose(QStringLiteral("Second Screen"));
        ASSERT_TRUE(OVTalentWindowController::isTalentWindowUtilized());
        // The operator clicks into paragraph 41: the outputs follow the caret there.
        TextView& text = operatorText();
        const qsizetype at = text.string().indexOf(QStringLiteral("\n041")) + 1;
        ASSERT_GT(at, 0);
        text.setSelectedRange({at, 0});
        text.scrollRangeToVisible({at, 0});
        settle();
    }
    void TearDown() override
    {
        AlertPresenterScope discard([](Alert&) { return Alert::kThirdButtonReturn; });
        session.reset();
        Clock::setShared(nullptr);
        ScreenProvider::setShared(nullptr);
        launchtest::announceScreenChange();
    }

    OVDocumentWindowController& controller() const
    {
        Document* document = session->documentController().documents().front();
        return *dynamic_cast<OVDocumentWindowController*>(document->primaryWindowController());
    }
    TextView& operatorText() const { return *controller().textView(); }
    OVTalentWindowController& talent() const { return preview->talentWindowController(); }
    OVCore& core() const { return OVApplication::shared().core(); }

    // Every animation and every pass the program asked for runs to its end.
    void settle()
    {
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::processEvents();
            RunLoop::main().advanceManualClock(clock, 1.0);
        }
        QCoreApplication::processEvents();
    }
    void key(Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(controller().window()->hostWidget(), which, modifiers);
        settle();
    }
    void choose(const QString& title)
    {
        for (QComboBox* popUp : preview->window()->hostWidget()->findChildren<QComboBox*>()) {
            const int index = popUp->findText(title);
            if (index < 0)
                continue;
            popUp->setCurrentIndex(index);
            emit popUp->activated(index);
            settle();
            return;
        }
        ADD_FAILURE() << "no pop-up offers " << title.toStdString();
    }
    void toggle(const QString& title)
    {
        for (QCheckBox* box : preview->window()->hostWidget()->findChildren<QCheckBox*>())
            if (box->text() == title) {
                box->click();
                settle();
                return;
            }
        ADD_FAILURE() << "no check box " << title.toStdString();
    }
    // A margin slider dragged as the mouse drags it: pressed, moved, released.
    void drag(QSlider* slider, int value)
    {
        emit slider->sliderPressed();
        slider->setValue(value);
        emit slider->sliderReleased();
        settle();
    }

    Shown shown() const
    {
        return {paragraphAtArrow(*controller().documentPrompterView()),
                paragraphAtArrow(*preview->prompterView()), paragraphAtArrow(*talent().prompterView())};
    }

    // The change leaves the operator where it was, the preview on its line, and the talent on the
    // preview's.
    // An output of another size may instead bring the preview to the operator's reading line.
    void expectKeptThrough(const char* change, const std::function<void()>& act, bool newSize = false)
    {
        const Shown before = shown();
        act();
        const Shown after = shown();
        EXPECT_LE(std::abs(after.operatorLine - before.operatorLine), 1)
            << change << ": before " << before.describe() << "; after " << after.describe();
        const bool atOperator = newSize && std::abs(after.preview - after.operatorLine) <= 1;
        EXPECT_TRUE(std::abs(after.preview - before.preview) <= 1 || atOperator)
            << change << ": before " << before.describe() << "; after " << after.describe();
        if (OVTalentWindowController::isTalentWindowUtilized()) {
            EXPECT_LE(std::abs(after.talent - after.preview), 1)
                << change << ": before " << before.describe() << "; after " << after.describe();
        }
    }

    FakeScreenProvider screens{{FakeScreenProvider::makeScreen(0, Rect{{0, 0}, {1280, 800}}),
                                FakeScreenProvider::makeScreen(1, Rect{{1280, 0}, {1280, 800}})}};
    ManualClock clock;
    QTemporaryDir folder;
    QString script;
    std::unique_ptr<OVDocumentSession> session;
    OVPreviewWindowController* preview = nullptr;
};

} // namespace

TEST_F(LaunchedOutputLines, EveryOutputSettingKeepsTheThreeViewsOnTheirLinesInEditMode)
{
    const Shown start = shown();
    ASSERT_GT(start.operatorLine, 20) << start.describe();
    ASSERT_LE(std::abs(start.talent - start.preview), 1) << start.describe();

    expectKeptThrough("horizontal margin 11%", [&] { drag(preview->horizontalMarginSlider(), 110); });
    expectKeptThrough("horizontal margin 20%", [&] { drag(preview->horizontalMarginSlider(), 200); });
    expectKeptThrough("vertical margin 10%", [&] { drag(preview->verticalMarginSlider(), 100); });
    expectKeptThrough("alignment left", [&] {
        preview->setMarginAlignment(3);
        settle();
    });
    expectKeptThrough("magnification 2.6", [&] {
        preview->magnificationSlider()->setValue(26);
        settle();
    });
    expectKeptThrough("invert", [&] { toggle(QStringLiteral("Invert Text and Background")); });
    expectKeptThrough("flip horizontally", [&] { toggle(QStringLiteral("Flip Horizontally")); });
    expectKeptThrough("flip vertically", [&] { toggle(QStringLiteral("Flip Vertically")); });
    expectKeptThrough("time bar", [&] {
        preview->setUseTimeBar(!preview->useTimeBar());
        settle();
    });
    expectKeptThrough("focus arrow", [&] {
        preview->setUseFocusArrow(!preview->useFocusArrow());
        settle();
    });
    expectKeptThrough(
        "single screen", [&] { choose(QStringLiteral("Single Screen")); }, true);
    expectKeptThrough(
        "second screen", [&] { choose(QStringLiteral("Second Screen")); }, true);
}

TEST_F(LaunchedOutputLines, AMarginChangeWhilePromptingKeepsTheTalentOnTheOperatorsLine)
{
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(core().isModePrompt());
    OVPrompterView& operatorView = *controller().documentPrompterView();
    const int operatorLine = paragraphAtArrow(operatorView);
    const int talentLine = paragraphAtArrow(*talent().prompterView());
    EXPECT_LE(std::abs(talentLine - operatorLine), 1)
        << "operator " << operatorLine << ", talent " << talentLine;
    drag(preview->horizontalMarginSlider(), 150);
    EXPECT_LE(std::abs(paragraphAtArrow(operatorView) - operatorLine), 1);
    EXPECT_LE(std::abs(paragraphAtArrow(*talent().prompterView()) - operatorLine), 1)
        << "operator " << operatorLine << ", talent " << paragraphAtArrow(*talent().prompterView());
    key(Qt::Key_Escape);
    ASSERT_TRUE(core().isModeEdit());
}

TEST_F(LaunchedOutputLines, AfterPromptModeThePreviewStandsWhereTheOperatorStands)
{
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(core().isModePrompt());
    // Further down the script while prompting.
    ClipView* clip = operatorText().enclosingScrollView()->contentView();
    clip->scrollToPoint({0, clip->bounds().origin.y + 2000});
    operatorText().enclosingScrollView()->reflectScrolledClipView(clip);
    settle();
    key(Qt::Key_Escape);
    ASSERT_TRUE(core().isModeEdit());
    const Shown after = shown();
    EXPECT_LE(std::abs(after.preview - after.operatorLine), 1) << after.describe();
    EXPECT_LE(std::abs(after.talent - after.preview), 1) << after.describe();
}

TEST_F(LaunchedOutputLines, AnOutputChangeAtTheScriptsEndLeavesThePreviewOnTheScript)
{
    preview->magnificationSlider()->setValue(26);
    settle();
    TextView& text = operatorText();
    text.setSelectedRange({text.string().size(), 0});
    text.scrollRangeToVisible({text.string().size(), 0});
    settle();
    for (int round = 0; round < 2; ++round) {
        choose(QStringLiteral("Single Screen"));
        choose(QStringLiteral("Second Screen"));
        OVTextView& shownText = *preview->prompterView()->prompterTextView();
        ClipView* clip = dynamic_cast<ClipView*>(shownText.superview());
        ASSERT_TRUE(clip);
        // Some of the script shows: the view's top lies above the script's end.
        EXPECT_LT(clip->bounds().minY(), clip->documentRect().maxY() - 1)
            << "round " << round << ": the preview shows " << clip->bounds().minY() << " of a script "
            << clip->documentRect().maxY() << " tall";
        EXPECT_GE(firstShownParagraph(shownText), 100) << "round " << round;
        EXPECT_LE(std::abs(firstShownParagraph(*talent().textView()) - firstShownParagraph(shownText)), 1)
            << "round " << round;
    }
}

TEST_F(LaunchedOutputLines, InvertedPromptingTurnsTheOperatorsArrowStripAndTimeBarWithThePage)
{
    toggle(QStringLiteral("Invert Text and Background"));
    UserDefaults::shared().setBool(true, QStringLiteral("useTimeBar"));
    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(core().isModePrompt());
    OVDocumentPrompterView& prompter = *controller().documentPrompterView();
    const QColor page = prompter.prompterTextView()->backgroundColor();
    EXPECT_LT(page.lightness(), 60) << "the page is not inverted: " << page.name().toStdString();
    QWidget* host = controller().window()->hostWidget();
    const QImage image = host->grab().toImage();
    // A pixel of a view's strip, far from anything it draws, in the window's pixels.
    const auto pixelOf = [&](const View& view, double fx, double fy) {
        const Rect frame = view.convertRectToView(view.bounds(), nullptr);
        const double scale = double(image.width()) / host->width();
        const double x = frame.minX() + frame.width() * fx;
        const double y = frame.minY() + frame.height() * fy;
        // Windows count y upwards from their bottom edge.
        return image.pixelColor(int(x * scale), int((host->height() - y) * scale));
    };
    ASSERT_TRUE(prompter.isFocusArrowVisible());
    const QColor strip = pixelOf(*prompter.focusArrowView(), 0.1, 0.1);
    EXPECT_LT(strip.lightness(), 60) << "the arrow strip is " << strip.name().toStdString();
    if (prompter.isTimeBarVisible()) {
        const QColor bar = pixelOf(*prompter.timeBar(), 0.5, 0.5);
        EXPECT_LT(bar.lightness(), 60) << "the time bar is " << bar.name().toStdString();
    }
    key(Qt::Key_Escape);
    ASSERT_TRUE(core().isModeEdit());
}
