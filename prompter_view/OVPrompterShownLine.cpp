#include "prompter_view/OVPrompterShownLine.h"

#include "platform/appkit/ClipView.h"
#include "platform/appkit/ScrollView.h"
#include "platform/textlayout/LayoutManager.h"
#include "prompter_view/OVPrompterView.h"
#include "prompter_view/OVScrollView.h"
#include "text/OVTextView.h"

#include <cmath>

namespace OVPrompterShownLine {

namespace {

ClipView* clipOf(const OVPrompterView& view)
{
    return dynamic_cast<ClipView*>(view.prompterTextView()->superview());
}

} // namespace

ShownLine shownLine(const OVPrompterView& view)
{
    OVTextView* text = view.prompterTextView();
    ClipView* clip = clipOf(view);
    if (!clip || text->textStorage().length() == 0)
        return {};
    const Point origin = text->textContainerOrigin();
    const Point top = text->convertPointFromView(clip->bounds().origin, clip);
    const qsizetype character = text->layoutManager()->characterIndexForPoint({0, top.y - origin.y});
    if (character < 0 || character >= text->textStorage().length())
        return {};
    const Rect line = text->layoutManager()->lineFragmentRectForGlyphAtIndex(character);
    return {character, top.y - (line.origin.y + origin.y), line.size.height};
}

void restoreShownLine(OVPrompterView& view, const ShownLine& shown)
{
    OVTextView* text = view.prompterTextView();
    ClipView* clip = clipOf(view);
    if (!clip || shown.character < 0 || shown.character >= text->textStorage().length())
        return;
    // A line not laid out yet has only an estimated place: the text is laid out through it, from the
    // start, so the line stands where it will stay and the script reaches at least that far.
    text->layoutManager()->ensureLayoutForCharacterRange({shown.character, 1});
    // Layout done now is otherwise told later, when the view would keep the lines it then shows still
    // by scrolling: told now, it moves nothing after the view was placed.
    text->layoutManager()->reportPendingLayout();
    const Rect line = text->layoutManager()->lineFragmentRectForGlyphAtIndex(shown.character);
    // The part of the line above the view's top scales with the line.
    const double into = shown.lineHeight > 0 ? shown.offset * line.size.height / shown.lineHeight : 0;
    const Point top{0, line.origin.y + text->textContainerOrigin().y + into};
    const Point target = text->convertPointToView(top, clip);
    const Rect kept = clip->constrainBoundsRect({{clip->bounds().origin.x, target.y}, clip->bounds().size});
    clip->scrollToPoint(kept.origin);
    if (ScrollView* scroll = view.prompterScrollView())
        scroll->reflectScrolledClipView(clip);
}

void showCharacterAtTop(OVPrompterView& view, qsizetype character)
{
    restoreShownLine(view, {character, 0, 0});
}

namespace {

// The arrow's point in the text view's coordinates, as the scrolling reads it: the arrow is drawn
// at its own height within the strip, which is as tall as the view, so the strip's middle is the
// reading line only with the arrow half-way down.
Point arrowPoint(const OVPrompterView& view)
{
    OVTextView* text = view.prompterTextView();
    ClipView* clip = clipOf(view);
    if (!clip)
        return {};
    const double scale = view.scaleFactor() > 0 ? view.scaleFactor() : 1.0;
    const double fromTop = std::abs(view.focusArrowCenterFromOrigin()) / scale;
    const Rect shown = clip->bounds();
    return text->convertPointFromView({shown.origin.x, shown.origin.y + fromTop}, clip);
}

} // namespace

qsizetype characterAtArrow(const OVPrompterView& view)
{
    OVTextView* text = view.prompterTextView();
    if (text->textStorage().length() == 0)
        return -1;
    const Point origin = text->textContainerOrigin();
    const qsizetype character =
        text->layoutManager()->characterIndexForPoint({0, arrowPoint(view).y - origin.y});
    return character >= 0 && character < text->textStorage().length() ? character : -1;
}

void showCharacterAtArrow(OVPrompterView& view, qsizetype character)
{
    OVTextView* text = view.prompterTextView();
    ClipView* clip = clipOf(view);
    if (!clip || character < 0 || character >= text->textStorage().length())
        return;
    text->layoutManager()->ensureLayoutForCharacterRange({character, 1});
    text->layoutManager()->reportPendingLayout();
    const Rect line = text->layoutManager()->lineFragmentRectForGlyphAtIndex(character);
    const double middle = line.midY() + text->textContainerOrigin().y;
    const Point shift = text->convertPointToView({0, middle - arrowPoint(view).y}, clip);
    const Point zero = text->convertPointToView({0, 0}, clip);
    const double y = clip->bounds().origin.y + (shift.y - zero.y);
    const Rect kept = clip->constrainBoundsRect({{clip->bounds().origin.x, y}, clip->bounds().size});
    clip->scrollToPoint(kept.origin);
    if (ScrollView* scroll = view.prompterScrollView())
        scroll->reflectScrolledClipView(clip);
}

OVPrompterView* enclosingPrompterView(View* view)
{
    for (View* ancestor = view; ancestor; ancestor = ancestor->superview())
        if (auto* prompter = dynamic_cast<OVPrompterView*>(ancestor))
            return prompter;
    return nullptr;
}

} // namespace OVPrompterShownLine
