// The talent content adjustments (magnification, inversion, margins, arrow, time bar, border and
// flips), each applied so that the talent and the preview keep the line at their arrows.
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

void OVTalentWindowController::updateContentTextMagnificationFactor(double factor)
{
    factor = std::isfinite(factor) ? std::max(1.0, factor) : 1.0;
    if (factor == m_contentTextMagnificationFactor)
        return;
    m_contentTextMagnificationFactor = factor;
    const double ratio = factor / m_lastContentTextMagnificationFactor;
    if (std::abs(ratio - 1.0) < kMagnificationRatioThreshold)
        return;
    const PreviewShownLine shown = previewShownLine();
    m_prompterView->adjustTextSizeByFactor(ratio);
    m_lastContentTextMagnificationFactor = factor;
    // Scaled, the text is as tall as it is only once laid out: before that the views would agree
    // on an origin in a script of the old height.
    textView()->layoutManager()->ensureLayoutForTextContainer();
    if (m_previewPrompterView)
        m_previewPrompterView->prompterTextView()->layoutManager()->ensureLayoutForTextContainer();
    // While prompting the operator's view leads and must not jump. In Edit mode the preview keeps
    // the line it showed, and the talent (upside down or not) comes to it.
    if (m_core.isModePrompt()) {
        m_core._synchronizeTalentLocationToOperatorLocation(true);
    } else {
        restorePreviewShownLine(shown);
        m_core.noTrackFixSynchronizeTalentLocationToPreviewLocationAndForceSync(true);
    }
}

OVTalentWindowController::PreviewShownLine OVTalentWindowController::previewShownLine() const
{
    if (!m_previewPrompterView)
        return {};
    const OVPrompterShownLine::ShownLine shown = OVPrompterShownLine::shownLine(*m_previewPrompterView);
    return {shown.character, shown.offset, shown.lineHeight};
}

void OVTalentWindowController::restorePreviewShownLine(const PreviewShownLine& shown)
{
    if (m_previewPrompterView)
        OVPrompterShownLine::restoreShownLine(*m_previewPrompterView,
                                              {shown.character, shown.offset, shown.lineHeight});
}

void OVTalentWindowController::updateContentInvertTextAndBackgroundColor(bool flag)
{
    if (flag == m_contentInvert)
        return;
    m_contentInvert = flag;
    if (flag == m_lastContentInvert)
        return;
    m_prompterView->invertColors();
    if (m_previewPrompterView)
        m_previewPrompterView->prompterTextView()->setBackgroundColor(textView()->backgroundColor());
    m_lastContentInvert = flag;
}

void OVTalentWindowController::updateHorizontalMarginIndentFactor(double factor)
{
    if (m_prompterView->horizontalMarginIndentFactor() == factor)
        return;
    m_prompterView->setHorizontalMarginIndentFactor(factor);
    if (m_previewPrompterView)
        m_previewPrompterView->setHorizontalMarginIndentFactor(factor);
}

void OVTalentWindowController::updateVerticalMarginIndentFactor(double factor)
{
    if (m_prompterView->verticalMarginIndentFactor() == factor)
        return;
    m_prompterView->setVerticalMarginIndentFactor(factor);
    if (m_previewPrompterView)
        m_previewPrompterView->setVerticalMarginIndentFactor(factor);
}

void OVTalentWindowController::updateFocusArrowVisible(bool flag)
{
    if (m_prompterView->isFocusArrowVisible() == flag)
        return;
    m_prompterView->setFocusArrowVisible(flag);
    if (m_previewPrompterView)
        m_previewPrompterView->setFocusArrowVisible(flag);
}

void OVTalentWindowController::updateTimeBarVisible(bool flag)
{
    if (m_prompterView->isTimeBarVisible() == flag)
        return;
    m_prompterView->setTimeBarVisible(flag);
    if (m_previewPrompterView)
        m_previewPrompterView->setTimeBarVisible(flag);
}

void OVTalentWindowController::updateHasContentBorder(bool flag)
{
    if (m_prompterView->hasContentBorder() == flag)
        return;
    m_prompterView->setHasContentBorder(flag);
    if (m_previewPrompterView)
        m_previewPrompterView->setHasContentBorder(flag);
}

void OVTalentWindowController::restoreDefaultHasContentBorder()
{
    updateHasContentBorder(m_prompterView->defaultHasContentBorder());
}

void OVTalentWindowController::updateHorizontallyFlipped(bool flag)
{
    if (m_prompterView->isHorizontallyFlipped() == flag)
        return;
    const bool animation = m_prompterView->usesAnimation();
    m_prompterView->setUsesAnimation(usesAnimation());
    m_prompterView->setHorizontallyFlipped(flag);
    m_prompterView->setUsesAnimation(animation);
}

void OVTalentWindowController::updateVerticallyFlipped(bool flag)
{
    if (m_prompterView->isVerticallyFlipped() == flag)
        return;
    const bool animation = m_prompterView->usesAnimation();
    m_prompterView->setUsesAnimation(usesAnimation());
    m_prompterView->setVerticallyFlipped(flag);
    m_prompterView->setUsesAnimation(animation);
    // Upside down the talent's origin counts from the script's end: the same origin would show
    // another part of the script, so the talent goes back to the line the others show.
    if (m_core.isModePrompt())
        m_core._synchronizeTalentLocationToOperatorLocation(true);
    else
        m_core.noTrackFixSynchronizeTalentLocationToPreviewLocationAndForceSync(true);
}

void OVTalentWindowController::setTextContainerWidthTracksTextView(bool flag)
{
    keepShownLineThrough([this, flag] {
        m_prompterView->setTextContainerWidthTracksTextView(flag);
        if (m_previewPrompterView)
            m_previewPrompterView->setTextContainerWidthTracksTextView(flag);
    });
}

void OVTalentWindowController::_restoreTextContainerWidthAfterAnimation()
{
    // Another view's animation ending while the outputs' own still run leaves them be: the last of
    // theirs to end restores both, so overlapping animations never re-wrap the text half-way.
    if (m_prompterView->isAnimating() || (m_previewPrompterView && m_previewPrompterView->isAnimating()))
        return;
    keepShownLineThrough([this] {
        m_prompterView->restoreTextContainerWidthTracking();
        if (m_previewPrompterView)
            m_previewPrompterView->restoreTextContainerWidthTracking();
    });
}

void OVTalentWindowController::keepShownLineThrough(const std::function<void()>& change)
{
    if (m_keepingShownLine > 0 || !m_previewPrompterView || m_core.isModeChanging()) {
        change();
        return;
    }
    const PreviewShownLine shown = previewShownLine();
    // Prompting, the operator leads: a talent that moves as its text re-wraps must not take the
    // operator along.
    ClipView* operatorClip = m_core.isModePrompt() && m_documentTextView
                                 ? dynamic_cast<ClipView*>(m_documentTextView->superview())
                                 : nullptr;
    const Point operatorOrigin = operatorClip ? operatorClip->bounds().origin : Point{};
    ++m_keepingShownLine;
    change();
    --m_keepingShownLine;
    // Re-wrapped, the text keeps its origin, which now lies on another line: each view goes back to
    // its words once the text is laid out at the new widths.
    textView()->layoutManager()->ensureLayoutForTextContainer();
    textView()->layoutManager()->reportPendingLayout();
    if (operatorClip && operatorClip->bounds().origin != operatorOrigin) {
        operatorClip->scrollToPoint(operatorOrigin);
        if (ScrollView* scroll = m_documentTextView->enclosingScrollView())
            scroll->reflectScrolledClipView(operatorClip);
    }
    if (m_core.isModePrompt()) {
        m_core._synchronizeTalentLocationToOperatorLocation(true);
        OVPrompterView* operatorView = OVPrompterShownLine::enclosingPrompterView(m_documentTextView);
        if (const qsizetype read = operatorView ? OVPrompterShownLine::characterAtArrow(*operatorView) : -1;
            read >= 0 && read < talentTextStorage().length())
            OVPrompterShownLine::showCharacterAtArrow(*m_previewPrompterView, read);
        return;
    }
    restorePreviewShownLine(shown);
    m_core.noTrackFixSynchronizeTalentLocationToPreviewLocationAndForceSync(true);
}

void OVTalentWindowController::showOperatorLineInPreview()
{
    if (!m_previewPrompterView || !m_documentTextView || !m_core.isModeEdit())
        return;
    OVPrompterView* operatorView = OVPrompterShownLine::enclosingPrompterView(m_documentTextView);
    const qsizetype read = operatorView ? OVPrompterShownLine::characterAtArrow(*operatorView) : -1;
    if (read < 0 || read >= talentTextStorage().length())
        return;
    OVPrompterShownLine::showCharacterAtArrow(*m_previewPrompterView, read);
    m_core.noTrackFixSynchronizeTalentLocationToPreviewLocationAndForceSync(true);
}
