#pragma once

// The line a prompter view shows at its top, held through a change that lays its text out anew (a
// margin, a text size, an arrow or a bar taking room, a new output size) so the view comes back to
// the same words instead of to the same distance from the script's start.
#include <QtGlobal>

class OVPrompterView;
class View;

namespace OVPrompterShownLine {

struct ShownLine {
    // The first character of the line at the top; -1 for none (an empty or unplaced view).
    qsizetype character = -1;
    // How far down that line the view begins, and the line's height then.
    double offset = 0;
    double lineHeight = 0;
};

ShownLine shownLine(const OVPrompterView& view);
// Lays the text out as far as needed and scrolls the view to the line, kept inside the script.
void restoreShownLine(OVPrompterView& view, const ShownLine& shown);
// The line holding character at the view's top.
void showCharacterAtTop(OVPrompterView& view, qsizetype character);
// The character at the middle of the reading arrow (where it stands, shown or not); -1 for none.
qsizetype characterAtArrow(const OVPrompterView& view);
// The line holding character at the view's reading arrow, kept inside the script.
void showCharacterAtArrow(OVPrompterView& view, qsizetype character);
// The prompter view a view lies in, or null.
OVPrompterView* enclosingPrompterView(View* view);

} // namespace OVPrompterShownLine
