// A prompter view in a shown window moves what is drawn by copying it and draws only what comes into
// view; after many ticks, mirrored or not, the window shows exactly what drawing it whole shows.
#include "PrompterViewTestSupport.h"

#include "platform/appkit/ClipView.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/AttributeNames.h"
#include "prompter_view/OVPrompterView.h"
#include "prompter_view/OVScrollView.h"
#include "text/OVTextView.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr Size kViewSize{640, 360};

// How many pixels the host was asked to paint.
class PaintedArea : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                area += qint64(rect.width()) * rect.height();
        }
        return false;
    }
    qint64 area = 0;
};

QString script()
{
    QStringList paragraphs;
    for (int i = 0; i < 120; ++i)
        paragraphs
            << QStringLiteral("Line %1 of the evening's script, read aloud as it scrolls past").arg(i + 1);
    return paragraphs.join(QChar('\n'));
}

// What the window's backing store holds: the pixels shown, as drawn tick by tick.
QImage shown(Window& window)
{
    QWidget* host = window.hostWidget();
    return host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The same window drawn whole from its views.
QImage drawnWhole(Window& window)
{
    return window.hostWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The largest difference of one colour channel between two images of one size.
int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(rowA[x]) - qRed(rowB[x])),
                                std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                                std::abs(qBlue(rowA[x]) - qBlue(rowB[x]))});
        }
    }
    return largest;
}

class CopyScrollingTest : public PrompterViewTest,
                          public ::testing::WithParamInterface<std::pair<bool, bool>> {
protected:
    // A prompter filling a black window, showing the script (light on black in a large font where
    // styled), mirrored as the test's parameter says.
    OVPrompterView* addPrompter(HostWindow& host, bool styled = true)
    {
        const auto [horizontally, vertically] = GetParam();
        host.window->setBackgroundColor(Qt::black);
        auto* prompter = host.add(std::make_unique<OVPrompterView>(Rect{{0, 0}, kViewSize}));
        OVTextView* text = prompter->prompterTextView();
        text->setString(script());
        if (styled) {
            Font font;
            font.familyName = QStringLiteral("DejaVu Sans");
            font.fontName = QStringLiteral("DejaVuSans");
            font.pointSize = 28;
            text->textStorage().setAttributes(
                {{kFontAttributeName, font}, {kForegroundColorAttributeName, Color::gray(1)}},
                {0, text->textStorage().length()});
        }
        text->setBackgroundColor(Qt::black);
        prompter->setHorizontallyFlipped(horizontally);
        prompter->setVerticallyFlipped(vertically);
        return prompter;
    }
    // Ticks as a prompter takes them: the clip view moves by step(tick) and the window paints.
    template <typename Step> static void tick(ClipView* clip, int ticks, Step step)
    {
        double y = clip->bounds().origin.y;
        for (int tick = 0; tick < ticks; ++tick) {
            y += step(tick);
            clip->scrollToPoint({0, y});
            QApplication::processEvents();
        }
    }
};

TEST_P(CopyScrollingTest, TwoHundredTicksShowWhatDrawingTheViewWholeShows)
{
    HostWindow host(kViewSize);
    OVPrompterView* prompter = addPrompter(host);
    prompter->tile();
    host.window->orderFront();
    QApplication::processEvents();

    PaintedArea painted;
    host.window->hostWidget()->installEventFilter(&painted);
    ClipView* clip = prompter->prompterScrollView()->contentView();
    // Steps of one to three pixels as a prompter at several speeds takes them, and some back.
    tick(clip, 200, [](int tick) { return tick % 50 == 49 ? -7 : 1 + tick % 3; });
    host.window->hostWidget()->removeEventFilter(&painted);
    ASSERT_GT(clip->bounds().origin.y, 100) << "the text did not scroll";

    const QImage copied = shown(*host.window);
    const QImage whole = drawnWhole(*host.window);
    ASSERT_EQ(copied.size(), whole.size());
    EXPECT_TRUE(copied == whole) << "the copied frame differs from one drawn whole";
    // Drawing whole would paint every pixel at every tick. Copying paints the rows that come into
    // view (two on average) and the overlay scroller's knob where it was and where it is, not the
    // scroller's whole length over the text (twice the area): under six rows of the view a tick.
    const qint64 sixRows = qint64(kViewSize.width) * 6 * 200;
    EXPECT_LT(painted.area, sixRows);
}

// While prompting, frames are composed from pictures of the lines prepared ahead, a few of them
// under a tight budget, kept by where the scroll is heading and where frames drew from (the lines
// coming in, the text under the knob). After ticks of two and three pixels as the default speed
// takes them, and some back, the window shows what drawing the view whole from its layout shows.
TEST_P(CopyScrollingTest, TicksComposedFromPreparedPicturesShowWhatDrawingTheViewWholeShows)
{
    const bool horizontally = GetParam().first;
    OVTextView::setPromptStateProvider([] { return OVTextView::PromptState{true, false, false}; });
    UserDefaults::shared().setInteger(OVTextView::OverdrawMemoryLimit, OVTextView::kOverdrawOptionTagKey);
    UserDefaults::shared().setInteger(2, OVTextView::kCustomOverdrawMemoryLimitMBKey);
    OVTextView::updateCachedOverdrawDefaults();
    {
        HostWindow host(kViewSize);
        OVPrompterView* prompter = addPrompter(host);
        OVTextView* text = prompter->prompterTextView();
        text->configureForEditing(false);
        prompter->tile();
        text->layoutManager()->ensureLayoutForTextContainer();
        host.window->orderFront();
        QApplication::processEvents();

        ClipView* clip = prompter->prompterScrollView()->contentView();
        tick(clip, 600, [](int tick) { return tick % 150 == 149 ? -40 : 2 + tick % 2; });
        ASSERT_GT(clip->bounds().origin.y, 1000) << "the text did not scroll";
        ASSERT_TRUE(text->composesFromBands());
        ASSERT_FALSE(text->cachedBandIndexes().empty());

        const QImage copied = shown(*host.window);
        // Off, the view draws from its layout alone.
        text->setComposesFromBands(false);
        const QImage whole = drawnWhole(*host.window);
        ASSERT_EQ(copied.size(), whole.size());
        if (!horizontally) {
            EXPECT_TRUE(copied == whole) << "the frame composed tick by tick differs from one drawn whole";
        } else {
            // Glyphs drawn mirrored are rasterised apart from the mirrored picture of them: their edges
            // differ by a shade, never by the text's full contrast as a line out of place would.
            EXPECT_LE(largestChannelDifference(copied, whole), 96)
                << "the frame composed tick by tick differs from one drawn whole";
        }
    }
    OVTextView::setPromptStateProvider(nullptr);
    OVTextView::updateCachedOverdrawDefaults();
}

// Blanking covers the text while it goes on scrolling beneath: the ticks paint nothing at all, and
// when blanking ends the window shows the text where it scrolled to.
TEST_P(CopyScrollingTest, TicksUnderBlankingPaintNothingAndUnblankingShowsWhereTheTextIs)
{
    HostWindow host(kViewSize);
    OVPrompterView* prompter = addPrompter(host, false);
    prompter->tile();
    host.window->orderFront();
    prompter->setStandbyViewVisible(true);
    QApplication::processEvents();

    PaintedArea painted;
    host.window->hostWidget()->installEventFilter(&painted);
    ClipView* clip = prompter->prompterScrollView()->contentView();
    tick(clip, 100, [](int tick) { return 2 + tick % 2; });
    host.window->hostWidget()->removeEventFilter(&painted);
    ASSERT_GT(clip->bounds().origin.y, 200) << "the text did not scroll";
    EXPECT_EQ(painted.area, 0) << "a tick under blanking painted";

    prompter->setStandbyViewVisible(false);
    QApplication::processEvents();
    const QImage unblanked = shown(*host.window);
    EXPECT_TRUE(unblanked == drawnWhole(*host.window))
        << "unblanking shows another frame than drawing it whole";
}

INSTANTIATE_TEST_SUITE_P(Mirrors, CopyScrollingTest,
                         ::testing::Values(std::pair{false, false}, std::pair{true, false},
                                           std::pair{false, true}, std::pair{true, true}));

} // namespace
