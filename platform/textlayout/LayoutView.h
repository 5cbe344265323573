#pragma once

#include "platform/foundation/Range.h"

#include <QColor>

#include <vector>

class TextStorage;
struct TextStorageEdit;

// What a layout manager asks of a view that shows it: the selection it paints under the glyphs. The
// editable text view answers it; keeping the question this small lets layout and drawing live without
// the widget kit, for programs that only draw text into an image.
class LayoutView {
public:
    virtual ~LayoutView() = default;

    virtual const std::vector<Range>& selectedRanges() const = 0;
    virtual QColor selectionColorForDrawing() const = 0;

    // The text's characters changed. Before layout hears of it the view moves what it keeps by
    // position (its selection) along with the text; once layout has it, the view shows the move.
    virtual void textWillLayOutEdit(const TextStorage&, const TextStorageEdit&) {}
    virtual void textDidLayOutEdit() {}
};
