// One prompting tick as a shown window takes it: the clip view moves by a whole pixel and the window
// paints what that asks for, by copying what is drawn and drawing the lines that come into view, or,
// for comparison, by drawing the whole view again; mirrored and not. Then the motion itself: the
// scroll engine under ticks that come unevenly, with the offsets of every tick recorded and the
// spread of its steps and speed reported. And the tick on two screens as the program takes it: the
// scroll engine's own steps, the operator's window and the talent's mirrored one together, beside the
// platform's copy of two windows' pixels alone.
#include "BenchCore.h"
#include "PromptedScript.h"

#include "platform/appkit/ClipView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "prompter_view/OVPrompterView.h"
#include "prompter_view/OVScrollView.h"
#include "prompting/OVCore.h"
#include "text/OVTextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr Size kOutput{1920, 1080};
// The program's tick rate on 60 Hz monitors (half the refresh rate) and the speed a new document
// starts at.
constexpr int kTicksPerSecond = 30;
constexpr double kDefaultSpeed = 3.0;

// The offscreen platform with two 1080p monitors side by side, the operator's and the talent's,
// unless the caller chose another platform. Every benchmark here asks for it, so whichever runs
// first makes the application with them.
QApplication& twoScreenApplication()
{
    if (!bench::applicationSlot()) {
        static QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("screens.json"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"synchronousWindowSystemEvents": true, "windowFrameMargins": false,
                "screens": [
                  {"name": "Operator", "x": 0, "y": 0, "width": 1920, "height": 1080, "dpr": 1},
                  {"name": "Talent", "x": 1920, "y": 0, "width": 1920, "height": 1080, "dpr": 1}]})");
            file.close();
            const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
            if (platform.isEmpty() || platform == "offscreen")
                qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
        }
    }
    return PromptedScript::application();
}

// args: copies on scroll (0 or 1), mirrored horizontally (0 or 1).
void BM_PromptingTick(benchmark::State& state)
{
    twoScreenApplication();
    Window window(Rect{{0, 0}, kOutput});
    window.setContentView(std::make_unique<View>(Rect{{0, 0}, kOutput}));
    window.setBackgroundColor(Qt::black);
    auto* prompter =
        window.contentView()->addSubview(std::make_unique<OVPrompterView>(Rect{{0, 0}, kOutput}));
    OVTextView* text = prompter->prompterTextView();
    text->textStorage().setAttributedString(PromptedScript::make());
    text->setBackgroundColor(Qt::black);
    prompter->setHorizontallyFlipped(state.range(1) != 0);
    prompter->tile();
    text->layoutManager()->ensureLayoutForTextContainer();
    ClipView* clip = prompter->prompterScrollView()->contentView();
    clip->setCopiesOnScroll(state.range(0) != 0);
    window.orderFront();
    QApplication::processEvents();
    double y = text->frame().size.height / 3;
    clip->scrollToPoint({0, y});
    QApplication::processEvents();
    for (auto _ : state) {
        y += 1;
        clip->scrollToPoint({0, y});
        // Paints what the move asked for, as the event loop does before the next tick.
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(clip->bounds());
}
BENCHMARK(BM_PromptingTick)
    ->ArgNames({"copies", "mirrored"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A window showing the script in a prompter view as large as it, laid out and ordered front.
struct ShownPrompter {
    ShownPrompter(const Rect& frame, bool mirrored) : window(frame)
    {
        window.setContentView(std::make_unique<View>(Rect{{0, 0}, frame.size}));
        window.setBackgroundColor(Qt::black);
        prompter =
            window.contentView()->addSubview(std::make_unique<OVPrompterView>(Rect{{0, 0}, frame.size}));
        OVTextView* text = prompter->prompterTextView();
        text->textStorage().setAttributedString(PromptedScript::make());
        text->setBackgroundColor(Qt::black);
        prompter->setHorizontallyFlipped(mirrored);
        prompter->tile();
        text->layoutManager()->ensureLayoutForTextContainer();
        clip = prompter->prompterScrollView()->contentView();
        window.orderFront();
    }
    Window window;
    OVPrompterView* prompter = nullptr;
    ClipView* clip = nullptr;
};

// One tick of Prompt mode on two 1080p monitors as the program takes it: the scroll engine moves the
// operator's clip view by its own whole-pixel step at the default speed and 30 ticks a second, the
// talent's mirrored view follows to the same line, and both windows paint what that asks for (copy
// what is drawn, draw the strip that comes into view from the prepared pictures, redraw what lies
// over the text), with the focus arrow and the time bar shown and the talent's blanking off or on.
// The steps taken are reported, as is how the time splits between moving (which holds the platform's
// copy of the window's pixels) and painting; BM_WindowCopyOnTwoScreens is the platform's copy alone.
void BM_PromptingTickOnTwoScreens(benchmark::State& state)
{
    twoScreenApplication();
    ManualClock clock;
    Clock::setShared(&clock);
    OVTextView::setPromptStateProvider([] { return OVTextView::PromptState{true, false, false}; });
    UserDefaults::shared().setInteger(1, QStringLiteral("updateTimingTag"));
    UserDefaults::shared().setInteger(1, QStringLiteral("speedScaleTypeTag"));
    {
        ShownPrompter operatorView(Rect{{0, 0}, kOutput}, false);
        ShownPrompter talent(Rect{{kOutput.width, 0}, kOutput}, true);
        operatorView.prompter->setupTextViewForMode(true, 0);
        talent.prompter->configureForPreviewOrTalent();
        // As a script open for a while has it: laid out completely at the width the overlays leave.
        for (ShownPrompter* shown : {&operatorView, &talent}) {
            shown->prompter->setFocusArrowVisible(true);
            shown->prompter->setTimeBarVisible(true);
            shown->prompter->prompterTextView()->layoutManager()->ensureLayoutForTextContainer();
        }
        // Blanking covers the talent's text while it goes on scrolling beneath.
        talent.prompter->setStandbyViewVisible(state.range(0) != 0);
        bench::CoreController controller(operatorView.prompter);
        bench::CoreInput input;
        OVCore core;
        core.setInputController(&input);
        core.configureCoreForController(&controller);
        controller.fixedSpeed = kDefaultSpeed;
        core.speedDidUpdate();
        operatorView.clip->scrollToPoint(
            {0, operatorView.prompter->prompterTextView()->frame().size.height / 3});
        core.startPrompter();
        // Starting from Edit mode changes the mode, which hides the windows that are not the
        // document's: here the prompters stand in for the document window and the talent window.
        operatorView.window.orderFront();
        talent.window.orderFront();
        const auto tick = [&] {
            clock.advance(1.0 / kTicksPerSecond);
            core._prompterTimerAction();
            // Position synchronisation puts the talent on the operator's line.
            talent.clip->scrollToPoint({0, operatorView.clip->bounds().origin.y});
        };
        // A second of prompting first: the pictures of the lines around the view are prepared.
        for (int i = 0; i < kTicksPerSecond; ++i) {
            tick();
            QApplication::processEvents();
        }
        double smallestStep = 1e9;
        double largestStep = 0;
        bool whole = true;
        qint64 moveNanoseconds = 0;
        qint64 paintNanoseconds = 0;
        QElapsedTimer elapsed;
        for (auto _ : state) {
            const double before = operatorView.clip->bounds().origin.y;
            elapsed.start();
            tick();
            moveNanoseconds += elapsed.nsecsElapsed();
            elapsed.start();
            QApplication::processEvents();
            paintNanoseconds += elapsed.nsecsElapsed();
            const double step = operatorView.clip->bounds().origin.y - before;
            smallestStep = std::min(smallestStep, step);
            largestStep = std::max(largestStep, step);
            whole = whole && step == std::round(step);
        }
        core.enterEditMode();
        state.counters["smallest_step_px"] = smallestStep;
        state.counters["largest_step_px"] = largestStep;
        state.counters["move_us"] =
            benchmark::Counter(double(moveNanoseconds) / 1e3, benchmark::Counter::kAvgIterations);
        state.counters["paint_us"] =
            benchmark::Counter(double(paintNanoseconds) / 1e3, benchmark::Counter::kAvgIterations);
        if (!whole || smallestStep < 2 || largestStep > 3)
            state.SkipWithError("the steps are not those of the default speed");
    }
    OVTextView::setPromptStateProvider({});
    Clock::setShared(nullptr);
}
BENCHMARK(BM_PromptingTickOnTwoScreens)->ArgName("blanking")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A plain widget that fills what it is asked to paint, as a window's host does, and draws nothing else.
class PlainWindow final : public QWidget {
public:
    PlainWindow() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (const QRect& rect : event->region())
            painter.fillRect(rect, Qt::black);
    }
};

// The platform's share of a tick on two screens: each of two 1080p windows moves its pixels up by
// two and paints the strip that comes into view with one fill.
void BM_WindowCopyOnTwoScreens(benchmark::State& state)
{
    twoScreenApplication();
    PlainWindow operatorWindow;
    PlainWindow talentWindow;
    operatorWindow.setGeometry(0, 0, int(kOutput.width), int(kOutput.height));
    talentWindow.setGeometry(int(kOutput.width), 0, int(kOutput.width), int(kOutput.height));
    operatorWindow.show();
    talentWindow.show();
    QApplication::processEvents();
    for (auto _ : state) {
        operatorWindow.scroll(0, -2);
        talentWindow.scroll(0, -2);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WindowCopyOnTwoScreens)->Unit(benchmark::kMicrosecond);

// Ten minutes of ticks at about 60 a second, each up to 40% early or late, at a speed of 150 points a
// second: every second's distance must be within 5% of the speed, and no step may go backwards.
void BM_TickMotion(benchmark::State& state)
{
    twoScreenApplication();
    ManualClock clock;
    Clock::setShared(&clock);
    UserDefaults::shared().setInteger(1, QStringLiteral("updateTimingTag"));
    UserDefaults::shared().setInteger(0, QStringLiteral("speedScaleTypeTag"));
    double worstSpeedError = 0;
    double smallestStep = 1e9;
    double largestStep = 0;
    int backwards = 0;
    {
        const std::unique_ptr<ScrollView> scroll = bench::scrollOverDocument(Rect{{0, 0}, kOutput}, 4e6);
        bench::PrompterView prompter(scroll.get());
        bench::CoreController controller(&prompter);
        bench::CoreInput input;
        OVCore core;
        core.setInputController(&input);
        core.configureCoreForController(&controller);
        // 150 points a second with the linear scale.
        controller.fixedSpeed = 150.0 / core.pixelsPerSecond();
        core.speedDidUpdate();
        core.startPrompter();
        std::mt19937 random(42);
        std::uniform_real_distribution<double> jitter(0.6, 1.4);
        for (auto _ : state) {
            std::vector<double> offsets;
            std::vector<double> times;
            double now = 0;
            for (int tick = 0; tick < 60 * 600; ++tick) {
                const double interval = jitter(random) / 60;
                clock.advance(interval);
                now += interval;
                core._prompterTimerAction();
                offsets.push_back(scroll->contentView()->bounds().origin.y);
                times.push_back(now);
            }
            for (std::size_t i = 1; i < offsets.size(); ++i) {
                const double step = offsets[i] - offsets[i - 1];
                backwards += step < 0 ? 1 : 0;
                smallestStep = std::min(smallestStep, step);
                largestStep = std::max(largestStep, step);
            }
            // Distance over each whole second against the speed.
            std::size_t from = 0;
            for (std::size_t i = 1; i < offsets.size(); ++i) {
                if (times[i] - times[from] < 1.0)
                    continue;
                const double speed = (offsets[i] - offsets[from]) / (times[i] - times[from]);
                worstSpeedError = std::max(worstSpeedError, std::abs(speed - 150) / 150);
                from = i;
            }
        }
        core.enterEditMode();
    }
    Clock::setShared(nullptr);
    state.counters["worst_speed_error_pct"] = worstSpeedError * 100;
    state.counters["smallest_step"] = smallestStep;
    state.counters["largest_step"] = largestStep;
    state.counters["backward_steps"] = backwards;
    if (worstSpeedError > 0.05 || backwards > 0)
        state.SkipWithError("the motion is not time-correct");
}
BENCHMARK(BM_TickMotion)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
