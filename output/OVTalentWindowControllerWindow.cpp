// The talent window itself: whether it can show, its frame on the talent screen, the inset that
// lines it up with the operator's prompter, its box colours and standby view, and windows moved
// off the talent screen.
#include "output/OVTalentWindowController.h"

#include "document/OVDocument.h"
#include "output/NSWindowOVAdditions.h"
#include "output/OVBoxView.h"
#include "output/OVScreen.h"
#include "output/OVTalentWindow.h"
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

bool OVTalentWindowController::canDisplayTalentWindow() const
{
    return m_core.dualScreenStatus() == OVCore::kDualScreenStatusAvailable;
}

void OVTalentWindowController::showTalentWindow(bool flag)
{
    if (flag == m_window->isVisible())
        return;
    if (!flag) {
        m_window->orderOut();
        return;
    }
    if (!canDisplayTalentWindow())
        return;
    _prepareTalentWindowForOrderFront();
    m_window->orderFront();
}

void OVTalentWindowController::_updateTalentWindowSettings()
{
    if (canDisplayTalentWindow()) {
        if (OVScreen::isTalentScreenDistinctFromOperatorScreen() &&
            UserDefaults::shared().integerForKey(QStringLiteral("screenMode")) == 1) {
            if (!OVTalentWindow::platformPlacesWindows() && !m_loggedPlacementUnavailable) {
                m_loggedPlacementUnavailable = true;
                qWarning().noquote() << QStringLiteral(
                    "OVTalentWindowController: this windowing system does not let programs place windows; "
                    "run under X11 (QT_QPA_PLATFORM=xcb) for the talent window to cover the second display");
            }
            _prepareTalentWindowForOrderFront();
            m_window->orderFront();
        }
    } else {
        const int behavior = m_window->animationBehavior();
        m_window->setAnimationBehavior(0);
        m_window->orderOut();
        m_window->setAnimationBehavior(behavior);
    }
    if (!m_window->isVisible())
        _updateTalentWindowFrameIfNecessary();
}

void OVTalentWindowController::_prepareTalentWindowForOrderFront()
{
    _updateTalentWindowFrameIfNecessary();
    _moveAllWindowsAwayFromTalentScreen();
}

void OVTalentWindowController::_updateTalentWindowFrameIfNecessary()
{
    const std::optional<Screen> talent = OVScreen::talentScreen();
    if (!talent || talent->frame() == m_window->frame())
        return;
    m_window->setForceFrame(talent->frame());
    NotificationCenter::shared().postNotification(OVTalentWindowControllerDidChangeScreenOrInsetNotification,
                                                  this);
}

double OVTalentWindowController::contentInsetForScreenHeights(double operatorHeight, double talentHeight,
                                                              double toolbarHeight)
{
    const double value = std::ceil(std::max(0.0, toolbarHeight) / 2.0);
    // Strictly smaller: with equal heights the two displays already line up.
    return operatorHeight - 2 * value < talentHeight ? value : 0.0;
}

void OVTalentWindowController::setPromptModeToolbarHeightProvider(std::function<double()> provider)
{
    m_toolbarHeightProvider = std::move(provider);
}

void OVTalentWindowController::updateContentInset()
{
    if (!m_usesContentInset || !OVScreen::isTalentScreenDistinctFromOperatorScreen())
        return;
    const double toolbar = m_toolbarHeightProvider ? m_toolbarHeightProvider() : 0.0;
    const Size inset{0, contentInsetForScreenHeights(OVScreen::operatorScreen()->frame().size.height,
                                                     OVScreen::talentScreen()->frame().size.height, toolbar)};
    if (inset == m_contentInset)
        return;
    m_contentInset = inset;
    Rect frame{{0, 0}, m_window->contentView()->bounds().size};
    frame.size.height = std::max(0.0, frame.size.height - 2 * inset.height);
    frame.origin.y = inset.height;
    m_prompterView->setFrame(frame);
    NotificationCenter::shared().postNotification(OVTalentWindowControllerDidChangeScreenOrInsetNotification,
                                                  this);
}

void OVTalentWindowController::_updateBoxColors()
{
    // Blanked, the talent monitor is dark edge to edge: the strips around the page too.
    const QColor color =
        m_prompterView->isStandbyViewVisible() ? QColor(Qt::black) : textView()->backgroundColor();
    if (m_previewBoxView)
        m_previewBoxView->setFillColor(color, true);
    if (m_boxColor == color)
        return;
    m_boxColor = color;
    m_window->setBackgroundColor(color);
}

void OVTalentWindowController::updateStandbyViewVisible(bool flag)
{
    if (m_prompterView->isStandbyViewVisible() != flag) {
        m_prompterView->setStandbyViewVisible(flag);
        if (m_previewPrompterView)
            m_previewPrompterView->setStandbyViewVisible(flag);
    }
    _updateBoxColors();
}

void OVTalentWindowController::_moveWindowAwayFromTalentScreen(Window* only)
{
    if (only && !isTalentWindowInUse())
        return;
    const std::optional<Screen> operatorDisplay = OVScreen::operatorScreen();
    const std::optional<Screen> talentDisplay = OVScreen::talentScreen();
    if (!OVScreen::isTalentScreenDistinctFromOperatorScreen())
        return;
    // Front to back, so the cursor lands on the frontmost window that was moved.
    std::vector<Window*> windows = only ? std::vector<Window*>{only} : Application::shared().orderedWindows();
    bool warped = false;
    for (Window* window : windows) {
        if (window == m_window.get() || window->parentWindow() || window->isSheet())
            continue;
        const std::optional<Screen> screen = window->screen();
        if (!screen || screen->displayID() != talentDisplay->displayID())
            continue;
        const bool movable = window->isMovable();
        window->setMovable(false);
        const Rect frame = !only || window->level() >= Window::kModalPanelWindowLevel
                               ? NSWindowOVAdditions::centerOnOperatorScreen(*window)
                               : NSWindowOVAdditions::moveWindowToOperatorScreenIfNecessary(
                                     *window, NSWindowOVAdditions::kNoAnimation);
        window->setMovable(movable);
        if (warped)
            continue;
        warped = true;
        const Point target{frame.origin.x + 2, frame.maxY() - 2};
        const QPoint qtPoint = qtPointFromGlobal(target).toPoint();
        if (!operatorDisplay->frame().contains(globalPointFromQt(QPointF(QCursor::pos())))) {
            QCursor::setPos(qtPoint);
            if (QCursor::pos() != qtPoint)
                qWarning().noquote()
                    << QStringLiteral("%1 could not position at point {%2, %3}")
                           .arg(
                               QStringLiteral("-[OVTalentWindowController _moveWindowAwayFromTalentScreen:]"))
                           .arg(target.x)
                           .arg(target.y);
        }
    }
}
