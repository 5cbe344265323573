// The talent's own text: the shared controller, the script it follows as the front document
// changes, the whole copy of that script (after its window's first frame for a long one, dropped
// when memory runs short) and the preview that shares the copy's layout.
#include "output/OVTalentWindowController.h"

#include "document/OVDocument.h"
#include "output/NSWindowOVAdditions.h"
#include "output/OVBoxView.h"
#include "output/OVScreen.h"
#include "output/OVTalentWindow.h"
#include "output/OVTalentWindowControllerPrivate.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/AppKitNotifications.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/ClipView.h"
#include "platform/appkit/DocumentController.h"
#include "platform/appkit/GlobalCoordinates.h"
#include "platform/appkit/NSViewHVAdditions.h"
#include "platform/appkit/RunLoop.h"
#include "platform/appkit/WindowController.h"
#include "platform/foundation/MemoryReserve.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/hvkit/NSColorHVAdditions.h"
#include "platform/text/AttributeNames.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/textlayout/LayoutConversions.h"
#include "prompter_view/OVPrompterShownLine.h"
#include "prompter_view/OVPrompterView.h"
#include "prompter_view/OVScrollView.h"
#include "prompter_view/OVTimeBar.h"
#include "prompter_view/OVViewDrawing.h"
#include "prompting/OVCore.h"
#include "prompting/OVCoreController.h"
#include "settings/OVSharedPreferencesAccess.h"
#include "text/NSAttributedStringOVBookmarkAdditions.h"
#include "text/NSMutableAttributedStringOVBookmarkAdditions.h"
#include "text/OVTextView.h"
#include "textutil/NSMutableAttributedStringOVColorInversion.h"

#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

using namespace talentwindowcontroller;

namespace {

const QString kFullCopySelector = QStringLiteral("_configureForTextView:");

const QString kRestoreBackgroundSelector = QStringLiteral("_restoreDefaultBackgroundColor");

const QString kDeferredContentInsetSelector = QStringLiteral("_deferredUpdateContentInsetFromNotification:");

OVTalentWindowController*& sharedInstance()
{
    static OVTalentWindowController* instance = nullptr;
    return instance;
}

// Below this many characters a script is copied at once: copying and laying out the copy takes a
// few milliseconds.
constexpr qsizetype kLongestScriptCopiedBeforeItsFirstFrame = 1 << 16;

// A window that is shown but never drawn (on a workspace nobody looks at) does not hold the copy
// back for longer than this.
constexpr double kLongestWaitForFirstFrame = 1.0;

// Calls back when its window is exposed: the window draws that frame as the expose is handled, so
// work the callback puts on the run loop comes after the frame.
class FirstFrameWatcher final : public QObject {
public:
    FirstFrameWatcher(QWindow* window, std::function<void()> drawn)
        : QObject(window), m_drawn(std::move(drawn))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed() && m_drawn) {
            std::exchange(m_drawn, {})();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_drawn;
};

} // namespace

OVTalentWindowController& OVTalentWindowController::sharedTalentWindowController()
{
    // Never freed, like the core: its window must not outlive the Qt application at exit.
    static auto* instance = new OVTalentWindowController(OVCore::sharedCore());
    return *instance;
}

bool OVTalentWindowController::sharedTalentWindowControllerExists()
{
    return sharedInstance() != nullptr;
}

bool OVTalentWindowController::isTalentWindowUtilized()
{
    const OVTalentWindowController* instance = sharedInstance();
    return instance && instance->m_window->isVisible();
}

OVTalentWindowController::OVTalentWindowController(OVCore& core) : m_core(core)
{
    const std::optional<Screen> talent = OVScreen::talentScreen();
    Rect frame{{0, 0}, {1, 1}};
    if (talent && !talent->frame().isEmpty())
        frame = talent->frame();
    m_window = std::make_unique<OVTalentWindow>(frame);
    auto prompter = std::make_unique<OVPrompterView>(Rect{{0, 0}, frame.size});
    prompter->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    m_prompterView = prompter.get();
    m_window->contentView()->addSubview(std::move(prompter));
    disableAnimation();
    m_prompterView->configureForPreviewOrTalent();
    // Its text container's width around animations is kept here, with the preview's.
    m_prompterView->setKeepsTextContainerWidthDuringArrowAnimation(false);
    talentTextStorage().deleteCharacters({0, talentTextStorage().length()});

    const bool adjustments = boolDefault(QStringLiteral("enableTalentContentAdjustments"));
    if (adjustments) {
        m_contentInvert = m_lastContentInvert =
            boolDefault(QStringLiteral("contentInvertTextAndBackgroundColor"));
        if (m_contentInvert)
            m_prompterView->invertColors();
        m_contentTextMagnificationFactor = m_lastContentTextMagnificationFactor = adjustedFactor();
    }
    m_prompterView->setUsesAnimation(false);
    m_prompterView->setTracksVerticalInset(false);
    textView()->setAllowsUndo(false);

    if (!sharedInstance())
        sharedInstance() = this;
    observeNotifications();
    m_core._updateDualScreenStatusIfNecessary();
    _updateTalentWindowSettings();
    _updateBoxColors();
    updateContentInset();
    RunLoop::main().performAfterDelay(0, this, QStringLiteral("beginInitialDocumentWatching"),
                                      [this] { beginInitialDocumentWatching(); });
    enableAnimation();
    m_core.setTalentWindowController(this);
}

OVTalentWindowController::~OVTalentWindowController()
{
    delete m_firstFrameWatcher;
    if (m_core.talentWindowController() == this)
        m_core.setTalentWindowController(nullptr);
    RunLoop::main().cancelPreviousPerformRequests(this);
    UserDefaults::shared().removeObserver(m_toolbarStateObserver);
    m_observers.clear();
    m_documentObservers.clear();
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

OVScrollView* OVTalentWindowController::scrollView() const
{
    return m_prompterView->prompterScrollView();
}

OVTextView* OVTalentWindowController::textView() const
{
    return m_prompterView->prompterTextView();
}

TextStorage& OVTalentWindowController::talentTextStorage() const
{
    return textView()->textStorage();
}

bool OVTalentWindowController::isTalentWindowInUse() const
{
    return m_window->isVisible();
}

OVCorePrompterView* OVTalentWindowController::talentPrompterView() const
{
    return m_prompterView;
}

Window* OVTalentWindowController::talentWindow() const
{
    return m_window.get();
}

double OVTalentWindowController::adjustedFactor() const
{
    // Every scaling rule assumes magnification only enlarges; a stored factor below 1 (or not a
    // number) would make them disagree about what the copy holds.
    const double factor =
        UserDefaults::shared().doubleForKey(QStringLiteral("contentTextMagnificationFactor"));
    return std::isfinite(factor) ? std::max(1.0, factor) : 1.0;
}

bool OVTalentWindowController::tracksEdits() const
{
    return m_trackingOverride || boolDefault(QStringLiteral("enableTalentScreenTracksEdits"));
}

void OVTalentWindowController::observeNotifications()
{
    NotificationCenter& center = NotificationCenter::shared();
    m_observers.emplace_back(center, OVDocumentControllerDidChangeFrontMostDocumentNotification, nullptr,
                             [this](const Notification& n) { frontMostDocumentDidChange(n); });
    m_observers.emplace_back(center, kTextStorageDidProcessEditingNotification, nullptr,
                             [this](const Notification& n) {
                                 if (m_documentTextStorage && n.object == m_documentTextStorage.get())
                                     replayEdit(*m_documentTextStorage);
                             });
    m_observers.emplace_back(center, kTextViewDidChangeSelectionNotification, nullptr,
                             [this](const Notification& n) {
                                 if (m_documentTextView && n.object == m_documentTextView)
                                     documentSelectionDidChange();
                             });
    m_observers.emplace_back(center, OVTextViewDidChangeBackgroundColorNotification, nullptr,
                             [this](const Notification& n) {
                                 if (m_documentTextView && n.object == m_documentTextView)
                                     documentBackgroundDidChange();
                                 else if (n.object == textView())
                                     _updateBoxColors();
                             });
    m_observers.emplace_back(
        center, OVTextViewDidChangeAllowsHighlightColorPassthroughNotification, nullptr,
        [this](const Notification& n) {
            if (m_documentTextView && n.object == m_documentTextView)
                _updateSelectionColor(
                    selectedTextBackgroundColorForBackgroundColor(textView()->backgroundColor()), {});
        });
    // A text-size change kept the document's shown text in view: the outputs show it too.
    m_observers.emplace_back(
        center, OVTextViewDidScrollForTextSizeChangeNotification, nullptr, [this](const Notification& n) {
            const bool fromDocument = m_documentTextView && n.object == m_documentTextView;
            if (!fromDocument || !tracksEdits() || !m_previewPrompterView)
                return;
            const QVariantList shown = n.userInfo.value(OVTextViewDisplayRange).toList();
            if (shown.size() != 2 || shown[0].toLongLong() == kNotFound)
                return;
            const Range range = Range{shown[0].toLongLong(), shown[1].toLongLong()}.intersection(
                {0, talentTextStorage().length()});
            if (range.isEmpty())
                return;
            m_previewPrompterView->prompterTextView()->scrollRangeToVisible(range);
            m_core.synchronizeTalentLocationToPreviewLocation();
        });
    // While the talent's arrow or time bar slides in or out (the preview's go with it), both outputs
    // keep their text's line breaks; once over, each takes its view's width and is laid out again.
    m_observers.emplace_back(center, kViewDidBeginAnimationNotification, nullptr,
                             [this](const Notification&) {
                                 if (m_prompterView->isAnimating())
                                     setTextContainerWidthTracksTextView(false);
                             });
    m_observers.emplace_back(center, kViewDidEndAnimationNotification, nullptr,
                             [this](const Notification&) { _restoreTextContainerWidthAfterAnimation(); });
    m_observers.emplace_back(center, OVPreferencesGeneralDidChangeSecondDisplayTracksEditsNotification,
                             nullptr, [this](const Notification&) { trackingDidChange(); });
    m_observers.emplace_back(center, OVCoreDidChangeDualScreenConfigurationNotification, nullptr,
                             [this](const Notification&) { _updateTalentWindowSettings(); });
    m_observers.emplace_back(center, OVCoreBlankingDidChangeNotification, nullptr,
                             [this](const Notification&) { _updateBoxColors(); });
    // The preview lays out in the background while editing only: prompting, every pass is the tick's.
    m_observers.emplace_back(center, OVCoreWillChangeModeNotification, nullptr, [this](const Notification&) {
        if (m_previewPrompterView)
            m_previewPrompterView->prompterTextView()->layoutManager()->setBackgroundLayoutEnabled(
                m_core.isModePrompt());
    });
    m_observers.emplace_back(center, OVCoreDidChangeModeNotification, nullptr, [this](const Notification&) {
        if (m_core.isModeEdit())
            m_window->contentView()->setNeedsDisplay(true);
    });
    m_observers.emplace_back(
        center, OVPreferencesGeneralDidChangeDefaultStyleNotification, nullptr,
        [this](const Notification&) { restoreDefaultBackgroundColorIfNoScriptIsOpen(); });
    m_observers.emplace_back(center, kApplicationDidChangeScreenParametersNotification, nullptr,
                             [this](const Notification&) {
                                 _updateTalentWindowFrameIfNecessary();
                                 updateContentInset();
                             });
    // Whether the operator's window shows its toolbar while prompting, and how tall it is, moves
    // the operator's reading line: the talent's follows.
    m_toolbarStateObserver = UserDefaults::shared().addObserver(
        kPromptModeToolbarStateKey, [this](const QString&) { updateContentInset(); });
    m_observers.emplace_back(center, kWindowDidResizeNotification, nullptr, [this](const Notification& n) {
        // Prompt mode sizes the operator's window itself; the inset was settled before it began.
        if (!m_core.isModeEdit())
            return;
        const auto& windows = Application::shared().windows();
        const auto found = std::find(windows.begin(), windows.end(), n.object);
        Window* window = found != windows.end() ? *found : nullptr;
        if (!window || !dynamic_cast<OVCoreController*>(window->windowController()) ||
            !(window->isKeyWindow() || window->isMainWindow()))
            return;
        RunLoop::main().cancelPreviousPerformRequests(this, kDeferredContentInsetSelector);
        RunLoop::main().performAfterDelay(0, this, kDeferredContentInsetSelector,
                                          [this] { updateContentInset(); });
    });
    m_observers.emplace_back(
        center, kWindowDidChangeScreenNotification, nullptr, [this](const Notification& n) {
            Window* window = nullptr;
            for (Window* candidate : Application::shared().windows()) {
                if (candidate == n.object)
                    window = candidate;
            }
            if (!window || window == m_window.get() || !(window->styleMask() & Window::Titled) ||
                !window->isMovable())
                return;
            const QString selector =
                QStringLiteral("_moveWindowAwayFromTalentScreen:%1").arg(quintptr(window));
            RunLoop::main().cancelPreviousPerformRequests(this, selector);
            RunLoop::main().performAfterDelay(0, this, selector, [this, window] {
                const auto& windows = Application::shared().windows();
                if (std::find(windows.begin(), windows.end(), window) != windows.end())
                    _moveWindowAwayFromTalentScreen(window);
            });
        });
}

void OVTalentWindowController::beginInitialDocumentWatching()
{
    if (isDocumentWatching() || m_didBeginInitialWatching)
        return;
    m_didBeginInitialWatching = true;
    m_documentWatchCount = 0;
    updateContent();
    m_core.autoBlankToHideEditsIfNecessary();
}

void OVTalentWindowController::setFrontMostDocumentProvider(std::function<const void*()> provider)
{
    m_frontMostDocumentProvider = std::move(provider);
}

void OVTalentWindowController::updateContent()
{
    const void* document = nullptr;
    if (m_frontMostDocumentProvider)
        document = m_frontMostDocumentProvider();
    else if (OVDocumentController::sharedControllerExists())
        document = static_cast<const Document*>(OVDocumentController::shared().frontMostDocument());
    frontMostDocumentDidChange({OVDocumentControllerDidChangeFrontMostDocumentNotification, document, {}});
}

void OVTalentWindowController::frontMostDocumentDidChange(const Notification& notification)
{
    if (!isDocumentWatching())
        return;
    // The poster's contract: the object is the front document, a Document.
    const auto* document = static_cast<const Document*>(notification.object);
    const auto* script = dynamic_cast<const OVDocument*>(document);
    const bool lastScriptLeft =
        !document &&
        notification.userInfo.value(OVDocumentControllerPreviousFrontMostDocumentClassNameKey).toString() ==
            QLatin1String("OVDocument");
    if (!script && !lastScriptLeft && document)
        return;
    OVTextView* watched = nullptr;
    OVTimeInfo* timeInfo = nullptr;
    if (script) {
        for (WindowController* controller : script->windowControllers()) {
            auto* coreController = dynamic_cast<OVCoreController*>(controller);
            if (!coreController || !coreController->prompterView())
                continue;
            watched = dynamic_cast<OVTextView*>(coreController->prompterView()->textView());
            timeInfo = coreController->timeInfo();
            break;
        }
    }
    // The talent's and the preview's time bars count with the front script's.
    _setTimeInfo(timeInfo);
    _setDocumentTextView(watched);
    updateContentInset();
    RunLoop::main().cancelPreviousPerformRequests(this, kRestoreBackgroundSelector);
    if (!document) {
        RunLoop::main().performAfterDelay(0, this, kRestoreBackgroundSelector,
                                          [this] { restoreDefaultBackgroundColorIfNoScriptIsOpen(); });
    }
}

void OVTalentWindowController::restoreDefaultBackgroundColorIfNoScriptIsOpen()
{
    for (Document* document : DocumentController::shared().documents()) {
        for (WindowController* controller : document->windowControllers()) {
            if (dynamic_cast<OVCoreController*>(controller))
                return;
        }
    }
    const std::optional<AttributeDictionary> style =
        OVSharedPreferencesAccess::defaultStyleAttributesWithDocumentAttributes();
    const AttributeValue* value = style ? style->find(NSBackgroundColorDocumentAttribute) : nullptr;
    if (!value || !value->color())
        return;
    const QColor background = textlayout::qtColor(*value->color());
    std::vector<TextView*> views{textView()};
    if (m_previewPrompterView)
        views.push_back(m_previewPrompterView->prompterTextView());
    for (TextView* view : views) {
        if (view->backgroundColor() != background)
            view->setBackgroundColor(background);
    }
}

void OVTalentWindowController::_setDocumentTextView(OVTextView* view)
{
    if (view == m_documentTextView)
        return;
    m_documentTextView = view;
    m_documentTextStorage = view ? view->layoutManager()->textStorage() : nullptr;
    delete m_firstFrameWatcher;
    if (!_copyAfterFirstFrame(view))
        _configureForTextView(view);
}

bool OVTalentWindowController::_copyAfterFirstFrame(OVTextView* view)
{
    if (!view || view->textStorage().length() <= kLongestScriptCopiedBeforeItsFirstFrame)
        return false;
    Window* shown = view->window();
    QWidget* host = shown ? shown->hostWidget() : nullptr;
    QWindow* handle = host ? host->windowHandle() : nullptr;
    if (!handle || !handle->isVisible() || handle->isExposed())
        return false;
    // The talent and the preview, where they show, show the script a frame later than its window.
    // Until the copy, the talent storage holds what it held: an edit replayed on it is found not to
    // fit and asks for the same copy (scheduleRepairingCopy).
    RunLoop::main().cancelPreviousPerformRequests(this, kFullCopySelector);
    const auto copy = [this] { _configureForTextView(m_documentTextView); };
    RunLoop::main().performAfterDelay(kLongestWaitForFirstFrame, this, kFullCopySelector, copy);
    m_firstFrameWatcher = new FirstFrameWatcher(handle, [this, copy] {
        RunLoop::main().cancelPreviousPerformRequests(this, kFullCopySelector);
        RunLoop::main().performAfterDelay(0, this, kFullCopySelector, copy);
    });
    return true;
}

void OVTalentWindowController::_configureForTextView(OVTextView* view)
{
    RunLoop::main().cancelPreviousPerformRequests(this, kFullCopySelector);
    if (view && view == m_copyDroppedFor)
        return;
    m_copyDroppedFor = nullptr;
    try {
        MemoryReserve::hold();
        _copyTextView(view);
        // A copy that got through only on the reserve may be missing what Qt could not allocate.
        if (MemoryReserve::isSpent())
            throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        _dropCopy(view);
    }
}

void OVTalentWindowController::_dropCopy(OVTextView* view)
{
    // Half a copy is worse than none: the talent would read a different text than the operator.
    try {
        talentTextStorage().setAttributedString(AttributedString());
    } catch (const std::bad_alloc&) {
    }
    MemoryReserve::hold();
    if (!view)
        return;
    // Edits replayed on the empty copy do not fit and would ask for it again, and fail again: the
    // copy waits for another script to come to the front.
    m_copyDroppedFor = view;
    QString name;
    if (const Window* window = view->window()) {
        if (const auto* controller = dynamic_cast<const WindowController*>(window->windowController());
            controller && controller->document())
            name = controller->document()->displayName();
    }
    qWarning().noquote()
        << QStringLiteral("OVTalentWindowController: not enough memory to copy %1 for the talent").arg(name);
    // Told once per script, after the copy's own work has unwound.
    RunLoop::main().performAfterDelay(0, this, QStringLiteral("_alertDroppedCopy:"), [name] {
        std::unique_ptr<Alert> alert = Alert::alertWithTitle(
            QStringLiteral("There is not enough memory to show \u201C%1\u201D on the talent display.")
                .arg(name),
            QStringLiteral(
                "The script stays open in its window. Close other scripts or programs, then bring it "
                "to the front again."),
            {QStringLiteral("OK")});
        alert->runModal();
    });
}

void OVTalentWindowController::_copyTextView(OVTextView* view)
{
    TextStorage& talent = talentTextStorage();
    if (!view) {
        talent.setAttributedString(AttributedString());
        return;
    }
    // The atoms go in before the copy reaches the talent storage: replaced there, each bookmark
    // would be an edit of a laid-out text, and a long script would be laid out twice.
    MutableAttributedString copy(view->textStorage());
    NSMutableAttributedStringOVBookmarkAdditions::replaceBookmarksWithAtoms(copy);
    talent.setAttributedString(std::move(copy));
    if (textView()->backgroundColor() != view->backgroundColor())
        textView()->setBackgroundColor(view->backgroundColor());
    if (m_previewPrompterView &&
        m_previewPrompterView->prompterTextView()->backgroundColor() != view->backgroundColor())
        m_previewPrompterView->prompterTextView()->setBackgroundColor(view->backgroundColor());
    if (boolDefault(QStringLiteral("enableTalentContentAdjustments"))) {
        if (m_contentInvert) {
            m_prompterView->invertColors();
            if (m_previewPrompterView)
                m_previewPrompterView->prompterTextView()->setBackgroundColor(textView()->backgroundColor());
        }
        if (m_contentTextMagnificationFactor > 1.0)
            m_prompterView->adjustTextSizeByFactor(m_contentTextMagnificationFactor);
    }
    // A shorter script than the last one shown: the talent's origin comes back inside it, and the
    // preview to the talent, instead of both showing the page past its end. The rest of the copy is
    // laid out in the background, so bringing a long script to front does not wait for it.
    if (ClipView* clip = m_prompterView->prompterScrollView()->contentView()) {
        clip->scrollToPoint(clip->bounds().origin);
        scrollView()->reflectScrolledClipView(clip);
    }
    _selectRanges(view->selectedRanges(), true);
    if (m_core.isModeEdit())
        m_core._synchronizePreviewLocationToTalentLocation(true);
}

void OVTalentWindowController::scheduleRepairingCopy(const QString& reason)
{
    if (boolDefault(QStringLiteral("logTrackedIssues")))
        qWarning().noquote()
            << QStringLiteral("OVTalentWindowController: %1; copying the script again").arg(reason);
    RunLoop::main().cancelPreviousPerformRequests(this, kFullCopySelector);
    RunLoop::main().performAfterDelay(0, this, kFullCopySelector,
                                      [this] { _configureForTextView(m_documentTextView); });
}

void OVTalentWindowController::setPreviewPrompterView(OVPrompterView* previewPrompterView,
                                                      OVBoxView* previewBoxView)
{
    m_previewBoxView = previewPrompterView ? previewBoxView : nullptr;
    if (previewPrompterView == m_previewPrompterView) {
        _updateBoxColors();
        return;
    }
    m_previewObservers.clear();
    if (m_previewPrompterView)
        m_previewPrompterView->setKeepsTextContainerWidthDuringArrowAnimation(true);
    if (m_previewPrompterView && m_previewOwnLayoutManager) {
        // A view handed back gets its own layout again, of an empty text like any view set free.
        m_previewPrompterView->prompterTextView()->setLayoutManager(m_previewOwnLayoutManager);
    }
    m_previewOwnLayoutManager.reset();
    m_previewPrompterView = previewPrompterView;
    if (!previewPrompterView)
        return;
    previewPrompterView->configureForPreviewOrTalent();
    previewPrompterView->setKeepsTextContainerWidthDuringArrowAnimation(false);
    TextView* preview = previewPrompterView->prompterTextView();
    m_previewOwnLayoutManager = preview->layoutManager();
    NotificationCenter& center = NotificationCenter::shared();
    for (TextView* view : {static_cast<TextView*>(textView()), preview}) {
        view->setPostsFrameChangedNotifications(true);
        m_previewObservers.emplace_back(center, kViewFrameDidChangeNotification, view,
                                        [this](const Notification&) { _updatePreviewLayoutSharing(); });
    }
    _updatePreviewLayoutSharing();
    _updateBoxColors();
    previewPrompterView->timeBar()->setTimeInfo(m_prompterView->timeBar()->timeInfo());
}

void OVTalentWindowController::_setTimeInfo(OVTimeInfo* timeInfo)
{
    m_prompterView->timeBar()->setTimeInfo(timeInfo);
    if (m_previewPrompterView)
        m_previewPrompterView->timeBar()->setTimeInfo(timeInfo);
}

void OVTalentWindowController::_updatePreviewLayoutSharing()
{
    if (!m_previewPrompterView || !m_previewOwnLayoutManager)
        return;
    TextView* talent = textView();
    TextView* preview = m_previewPrompterView->prompterTextView();
    const bool alike = talent->frame().size.width == preview->frame().size.width &&
                       talent->textContainerInset() == preview->textContainerInset();
    const std::shared_ptr<LayoutManager>& wanted =
        alike ? talent->layoutManager() : m_previewOwnLayoutManager;
    const std::shared_ptr<TextStorage>& storage = talent->layoutManager()->textStorage();
    // The preview's own layout manager only follows the talent storage while it is in use: one
    // left observing it would lay out every edit for nobody.
    if (!alike && m_previewOwnLayoutManager->textStorage() != storage)
        m_previewOwnLayoutManager->replaceTextStorage(storage);
    if (preview->layoutManager() != wanted)
        preview->setLayoutManager(wanted);
    if (alike && m_previewOwnLayoutManager->textStorage() == storage)
        m_previewOwnLayoutManager->replaceTextStorage(std::make_shared<TextStorage>());
}

QColor OVTalentWindowController::contentBackgroundColor() const
{
    return textView()->backgroundColor();
}

void OVTalentWindowController::debugLog() const
{
    qDebug().noquote() << QStringLiteral("%1 _documentTextView:  %2")
                              .arg(QStringLiteral("OVTalentWindowController"))
                              .arg(quintptr(m_documentTextView), 0, 16);
    qDebug().noquote() << QStringLiteral("%1 _documentTextStorage:  %2")
                              .arg(QStringLiteral("OVTalentWindowController"))
                              .arg(quintptr(m_documentTextStorage.get()), 0, 16);
}
