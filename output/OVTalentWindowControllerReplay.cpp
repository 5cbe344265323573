// The script's edits replayed one by one into the talent's copy, with bookmarks as atoms and the
// content adjustments applied to what each edit brings, and the selection, tracking and page
// colour that follow the operator's.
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

// Text without a colour of its own counts as black, as the whole-text inversion treats it; only
// black, white and the greys swap.
void invertColorsInRange(MutableAttributedString& string, const Range& range)
{
    NSMutableAttributedStringOVBookmarkAdditions::blackenUncolouredText(string, range);
    NSMutableAttributedStringOVBookmarkAdditions::invertColorsIgnoringModifiersInRange(string, range);
}

void magnifyRange(MutableAttributedString& string, const Range& range, double factor)
{
    std::vector<std::pair<Range, Font>> fonts;
    string.enumerateAttribute(kFontAttributeName, range, 0,
                              [&](const AttributeValue& value, const Range& run, bool&) {
                                  if (const Font* font = value.font())
                                      fonts.emplace_back(run, font->withPointSize(font->pointSize * factor));
                              });
    for (const auto& [run, font] : fonts)
        string.addAttribute(kFontAttributeName, font, run);
}

bool isNewline(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x0085) || c == QChar(0x2028) || c == QChar(0x2029);
}

bool isRightToLeftAt(const TextStorage& storage, qsizetype index)
{
    const AttributeValue value = storage.attribute(kParagraphStyleAttributeName, index, nullptr);
    const ParagraphStyle* style = value.paragraphStyle();
    return style && style->baseWritingDirection == WritingDirection::RightToLeft;
}

// Atoms are invisible; where one starts a line it takes the font of the text beside it so the line
// keeps the height of its words. rightToLeft: every atom is fixed, as in a text that runs right to
// left; otherwise the atoms of right-to-left paragraphs, and those that begin the text or a line.
void fixAtomFonts(TextStorage& storage, bool rightToLeft)
{
    const std::optional<std::vector<Range>> atoms =
        NSAttributedStringOVBookmarkAdditions::atomCharacterRanges(storage);
    if (!atoms)
        return;
    const QString& text = storage.string();
    for (const Range& atom : *atoms) {
        if (atom.length < 2)
            continue;
        if (!rightToLeft && atom.location != 0 && !isNewline(text.at(atom.location - 1)) &&
            !isRightToLeftAt(storage, atom.location))
            continue;
        const qsizetype neighbour = atom.location + atom.length < storage.length()
                                        ? atom.location + atom.length
                                    : atom.location > 0 ? atom.location - 1
                                                        : -1;
        if (neighbour < 0)
            continue;
        const AttributeValue font = storage.attribute(kFontAttributeName, neighbour, nullptr);
        if (font.font())
            storage.addAttribute(kFontAttributeName, font, atom);
    }
}

} // namespace

void OVTalentWindowController::replayEdit(TextStorage& storage)
{
    if (m_documentTextView->disableContentNotifications())
        return;
    const unsigned mask = storage.editedMask();
    if (!(mask & (TextStorageEditedAttributes | TextStorageEditedCharacters)))
        return;
    // The document view's edit diagnostics, which hear what the replay did with the edit.
    OVTextTransactionLogging* logger = boolDefault(QStringLiteral("logTrackedIssues"))
                                           ? m_documentTextView->textTransactionLogger()
                                           : nullptr;
    m_replayLogger = logger;
    if (logger) {
        logger->logDocumentCount();
        logger->logBackgroundLayoutForDocumentTextView(*m_documentTextView);
        logger->logBackgroundLayoutForTalentTextView(*textView());
        logger->logOpeningSecondaryTextStorageLength(talentTextStorage().length());
    }
    const bool tracking = tracksEdits();
    bool forcedSync = false;
    if (tracking) {
        const Range edited = storage.editedRange();
        const qsizetype length = talentTextStorage().length();
        const qsizetype location = std::min(edited.location, length);
        textView()->scrollRangeToVisible({location, std::min(edited.length, length - location)});
    } else {
        forcedSync = m_prompterView->isVerticallyFlipped() && m_core.isModeEdit();
        m_core.syncScrolling().disable();
        m_prompterView->setPreventScrolling(true);
        if (m_previewPrompterView)
            m_previewPrompterView->setPreventScrolling(true);
    }
    try {
        replayEditInBracket(storage, forcedSync);
    } catch (const std::exception& error) {
        if (logger)
            logger->logException(error);
        scheduleRepairingCopy(QStringLiteral("replay failed: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        if (logger)
            logger->logException(std::runtime_error("unknown exception"));
        scheduleRepairingCopy(QStringLiteral("replay failed"));
    }
    m_replayLogger = nullptr;
    if (logger)
        logger->logClosingSecondaryTextStorageLength(talentTextStorage().length());
    if (talentTextStorage().length() != storage.length()) {
        if (logger)
            logger->logCriticalProblem(QStringLiteral("TextStorage lengths are not equal"));
        scheduleRepairingCopy(QStringLiteral("TextStorage lengths are not equal"));
    }
    if (logger)
        logger->closeLog();
    if ((mask & TextStorageEditedAttributes) && !(mask & TextStorageEditedCharacters))
        _selectRanges(m_documentTextView->selectedRanges(), true);
    if (!tracking) {
        m_core.syncScrolling().enable();
        m_prompterView->setPreventScrolling(false);
        if (m_previewPrompterView)
            m_previewPrompterView->setPreventScrolling(false);
        // Upside down the talent's origin counts from the script's end, which the edit moved.
        if (forcedSync)
            m_core.noTrackFixSynchronizeTalentLocationToPreviewLocationAndForceSync(true);
    }
}

void OVTalentWindowController::replayEditInBracket(TextStorage& storage, bool& forcedSync)
{
    Q_UNUSED(forcedSync);
    TextStorage& talent = talentTextStorage();
    const qsizetype location = storage.editedRange().location;
    const qsizetype length = storage.editedRange().length;
    const qsizetype delta = storage.changeInLength();
    // Old characters still in the copy: what the replacement took away (length - delta).
    const qsizetype replaced = length - delta;
    if (location < 0 || replaced < 0 || location + replaced > talent.length() ||
        location + length > storage.length())
        throw std::out_of_range("edited range outside the talent storage");
    talent.beginEditing();
    // However the replay ends, the copy leaves its editing bracket, so its observers and layout run.
    struct Bracket {
        TextStorage& storage;
        ~Bracket() { storage.endEditing(); }
    } bracket{talent};
    OVTextTransactionLogging* logger = m_replayLogger;
    const auto breadcrumb = [logger](const char* step) {
        if (logger)
            logger->logBreadcrumb(QString::fromLatin1(step));
    };
    if (length > 0) {
        if (logger)
            logger->logActionInsert();
        talent.insert(storage.attributedSubstring({location, length}), location);
        const Range inserted{location, length};
        if (NSAttributedStringOVBookmarkAdditions::containsBookmarkAttachmentInRange(talent, inserted)) {
            breadcrumb("strip bookmarks");
            NSMutableAttributedStringOVBookmarkAdditions::replaceBookmarksWithAtomsInRange(talent, inserted);
        }
        if (m_contentInvert) {
            breadcrumb("invert colors");
            invertColorsInRange(talent, inserted);
        }
        if (m_contentTextMagnificationFactor > 1.0) {
            breadcrumb("magnify");
            magnifyRange(talent, inserted, m_contentTextMagnificationFactor);
        }
    }
    if (replaced > 0) {
        if (logger)
            logger->logActionDelete();
        talent.deleteCharacters({location + length, replaced});
    }
    // An atom beside the edit changes too: a line break typed before it makes it begin a line.
    const qsizetype from = std::max<qsizetype>(0, location - 1);
    const qsizetype to = std::min(talent.length(), location + length + 1);
    if (to > from &&
        NSAttributedStringOVBookmarkAdditions::containsAtomAttachmentInRange(talent, {from, to - from}))
        fixAtomFonts(talent, false);
}

void OVTalentWindowController::_selectRanges(std::vector<Range> ranges, bool scroll)
{
    if (!tracksEdits())
        return;
    if (ranges.empty())
        ranges.push_back({0, 0});
    if (scroll) {
        if (isTalentWindowInUse())
            textView()->scrollRangeToVisible(ranges.front());
        else if (m_previewPrompterView)
            m_previewPrompterView->prompterTextView()->scrollRangeToVisible(ranges.front());
    }
    _updateSelectionColor(selectedTextBackgroundColorForBackgroundColor(textView()->backgroundColor()),
                          ranges);
}

void OVTalentWindowController::_updateSelectionColor(const std::optional<QColor>& color,
                                                     const std::vector<Range>& ranges)
{
    std::vector<LayoutManager*> managers{textView()->layoutManager().get()};
    if (m_previewPrompterView &&
        m_previewPrompterView->prompterTextView()->layoutManager() != textView()->layoutManager())
        managers.push_back(m_previewPrompterView->prompterTextView()->layoutManager().get());
    const qsizetype length = talentTextStorage().length();
    for (LayoutManager* manager : managers)
        manager->removeTemporaryAttribute(kTemporaryBackgroundColorAttributeName, {0, length});
    if (!color || !m_documentTextView || m_documentTextView->allowsHighlightColorPassthrough())
        return;
    const Color highlight = Color::rgb(color->redF(), color->greenF(), color->blueF(), color->alphaF());
    const std::vector<Range>& chosen = ranges.empty() ? m_documentTextView->selectedRanges() : ranges;
    for (const Range& range : chosen) {
        const Range clipped = range.intersection({0, length});
        if (clipped.length == 0)
            continue;
        for (LayoutManager* manager : managers)
            manager->addTemporaryAttribute(kTemporaryBackgroundColorAttributeName, highlight, clipped);
    }
}

void OVTalentWindowController::documentSelectionDidChange()
{
    bool scroll = !m_core.isModeChanging();
    const std::vector<Range>& selected = m_documentTextView->selectedRanges();
    if (scroll) {
        Rect bounds = scrollView()->contentView()->bounds();
        const double band = bounds.size.height * kSelectionVisibilityBand;
        bounds.origin.y += band;
        bounds.size.height -= 2 * band;
        const Range visible = textView()->layoutManager()->characterRangeForBounds(bounds);
        for (const Range& range : selected) {
            if (range.intersection(visible).length > 0 ||
                (range.length == 0 && visible.contains(range.location)))
                scroll = false;
        }
    }
    _selectRanges(selected, scroll);
}

void OVTalentWindowController::trackingDidChange()
{
    if (!m_documentTextView)
        return;
    const bool on = boolDefault(QStringLiteral("enableTalentScreenTracksEdits"));
    m_trackingOverride = true;
    _selectRanges(on ? m_documentTextView->selectedRanges() : std::vector<Range>{{0, 0}}, false);
    m_trackingOverride = false;
}

void OVTalentWindowController::documentBackgroundDidChange()
{
    QColor color = m_documentTextView->backgroundColor();
    // A coloured page keeps its colour, as the inverted copy's coloured words do.
    if (m_contentInvert && NSColorHVAdditions::isGrayscale(
                               Color::rgb(color.redF(), color.greenF(), color.blueF(), color.alphaF())))
        color = OVViewDrawing::inverseColor(color);
    if (textView()->backgroundColor() != color)
        textView()->setBackgroundColor(color);
    if (m_previewPrompterView && m_previewPrompterView->prompterTextView()->backgroundColor() != color)
        m_previewPrompterView->prompterTextView()->setBackgroundColor(color);
    _updateBoxColors();
}
