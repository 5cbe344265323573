#pragma once

#include "platform/text/Color.h"

#include <memory>

class AttributedString;
class QColor;
class QRect;
class QSize;
class QTextEdit;
class QWidget;

// The Export panel's preview: a window showing the text as the chosen format gives it back, on
// the background the format keeps (white where it keeps none). Read-only; its zoom button is off.
class OVDocumentExportPreviewWindowController {
public:
    static std::unique_ptr<OVDocumentExportPreviewWindowController> windowController();
    static std::unique_ptr<OVDocumentExportPreviewWindowController>
    windowControllerWithAttributedString(const AttributedString& text, const Color& backgroundColor);
    ~OVDocumentExportPreviewWindowController();

    void setContent(const AttributedString& text, const Color& backgroundColor);
    // Shows the window at its first line, beside owner (kept above it, within its screen) when one is
    // given and the screen has room; without room it leaves keepClear and owner's type pop-up in sight.
    void showWindow(QWidget* owner = nullptr, const QWidget* keepClear = nullptr);
    // Where the preview of size goes for a panel at ownerFrame whose controls from clearTop down stay
    // in sight, within visible (all in screen coordinates, window frames included).
    static QRect frameBeside(const QRect& ownerFrame, int clearTop, const QRect& visible, const QSize& size);
    void close();
    bool isWindowVisible() const;
    QWidget* window() const { return m_window.get(); }
    QTextEdit* textView() const { return m_textView; }

private:
    OVDocumentExportPreviewWindowController();
    void scrollToFirstLine();
    void updateScrollerStyle(const QColor& background);
    void applyScrollerStyle(bool flashing);
    void flashScrollers();
    std::unique_ptr<QWidget> m_window;
    // Owned by the window.
    QTextEdit* m_textView = nullptr;
    bool m_lightKnob = false;
};
