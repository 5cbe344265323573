#include "document/OVDocumentExportPreviewWindowController.h"

#include "platform/appkit/FloatingWindows.h"
#include "platform/appkit/WindowCloseKeys.h"
#include "platform/foundation/FileWrapper.h"
#include "platform/text/AttributeNames.h"
#include "platform/text/AttributedString.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/text/TextAttachment.h"
#include "platform/textformats/HtmlWriter.h"

#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// The view lays a paragraph out in time that grows with the square of the longest stretch in it
// that offers no place to break a line: two million characters without one would hold the preview
// for minutes. A stretch longer than any word gets a zero-width space every few characters, which
// draws nothing and lets its lines break near the width, as the script views break such a stretch.
constexpr qsizetype kLongestUnbrokenStretch = 64;
constexpr qsizetype kPlaceToBreakEvery = 8;
constexpr char16_t kZeroWidthSpace = 0x200B;

AttributedString withPlacesToBreak(const AttributedString& text)
{
    const QString& string = text.string();
    std::vector<qsizetype> places;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, string);
    qsizetype previous = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        if (next - previous <= kLongestUnbrokenStretch) {
            previous = next;
            continue;
        }
        for (qsizetype at = previous + kPlaceToBreakEvery; at < next; at += kPlaceToBreakEvery) {
            // Never inside a character: not between a surrogate pair, nor before a combining mark.
            while (at < next && (string.at(at).isLowSurrogate() || string.at(at).isMark()))
                ++at;
            if (at < next)
                places.push_back(at);
        }
        previous = next;
    }
    if (places.empty())
        return text;
    MutableAttributedString result;
    qsizetype from = 0;
    for (const qsizetype at : places) {
        result.append(text.attributedSubstring(Range{from, at - from}));
        AttributeDictionary attributes = text.attributesAtIndex(at - 1);
        attributes.remove(kAttachmentAttributeName);
        result.append(QString(QChar(kZeroWidthSpace)), attributes);
        from = at;
    }
    result.append(text.attributedSubstring(Range{from, text.length() - from}));
    return result;
}

// How long the scroller shows stronger as the preview opens.
constexpr int kScrollerFlashMilliseconds = 660;

} // namespace

OVDocumentExportPreviewWindowController::OVDocumentExportPreviewWindowController()
    : m_window(std::make_unique<QWidget>(nullptr, Qt::Window | Qt::WindowTitleHint |
                                                      Qt::WindowCloseButtonHint |
                                                      Qt::WindowMinimizeButtonHint))
{
    m_window->setWindowTitle(QStringLiteral("Export Preview"));
    m_window->setObjectName(QStringLiteral("DocumentExportPreview"));
    m_window->resize(480, 560);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_textView = new QTextEdit;
    m_textView->setReadOnly(true);
    m_textView->setLineWrapMode(QTextEdit::WidgetWidth);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_textView);
    updateScrollerStyle(Qt::white);
    closeWithStandardKeys(*m_window);
}

OVDocumentExportPreviewWindowController::~OVDocumentExportPreviewWindowController() = default;

std::unique_ptr<OVDocumentExportPreviewWindowController>
OVDocumentExportPreviewWindowController::windowController()
{
    return std::unique_ptr<OVDocumentExportPreviewWindowController>(
        new OVDocumentExportPreviewWindowController);
}

std::unique_ptr<OVDocumentExportPreviewWindowController>
OVDocumentExportPreviewWindowController::windowControllerWithAttributedString(const AttributedString& text,
                                                                              const Color& backgroundColor)
{
    auto controller = windowController();
    controller->setContent(text, backgroundColor);
    return controller;
}

void OVDocumentExportPreviewWindowController::setContent(const AttributedString& text,
                                                         const Color& backgroundColor)
{
    if (!m_textView)
        return;
    // Shown through our own HTML of the text the format gave back: what the view draws is that text,
    // with the pictures the format kept drawn from their files.
    QTextDocument* document = m_textView->document();
    document->clear();
    int pictures = 0;
    const QByteArray html =
        HtmlWriter::write(withPlacesToBreak(text), {}, [&](const TextAttachment& attachment) -> QString {
            const std::shared_ptr<FileWrapper>& wrapper = attachment.fileWrapper();
            if (!wrapper || !wrapper->isRegularFile())
                return {};
            QImage image = QImage::fromData(wrapper->regularFileContents());
            if (image.isNull())
                return {};
            // At the size the text gives it, within what a preview window can show.
            if (const QSizeF size = attachment.bounds().size();
                size.width() > 0 && size.height() > 0 && size.width() <= 8192 && size.height() <= 8192)
                image = image.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QString name = QStringLiteral("orvane-preview-picture-%1").arg(++pictures);
            document->addResource(QTextDocument::ImageResource, QUrl(name), image);
            return name;
        });
    document->setHtml(QString::fromUtf8(html));
    QPalette palette = m_textView->palette();
    const QColor background = QColor::fromRgbF(float(backgroundColor.red), float(backgroundColor.green),
                                               float(backgroundColor.blue), float(backgroundColor.alpha));
    palette.setColor(QPalette::Base, background);
    m_textView->setPalette(palette);
    m_textView->viewport()->setAutoFillBackground(true);
    updateScrollerStyle(background);
    scrollToFirstLine();
}

void OVDocumentExportPreviewWindowController::updateScrollerStyle(const QColor& background)
{
    // The prompter's scroller: a rounded knob over the text's own background, light on a dark
    // background and dark on a light one.
    m_lightKnob = background.lightnessF() < 0.5;
    applyScrollerStyle(false);
}

void OVDocumentExportPreviewWindowController::applyScrollerStyle(bool flashing)
{
    const QColor base = m_textView->palette().color(QPalette::Base);
    const int alpha = flashing ? 200 : 110;
    const QColor knob =
        m_lightKnob ? QColor(255, 255, 255, std::min(255, alpha + 30)) : QColor(0, 0, 0, alpha);
    m_textView->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 11px; margin: 0; border: none; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 4px; margin: 2px;"
                       " min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(base.name(QColor::HexRgb), knob.name(QColor::HexArgb)));
}

void OVDocumentExportPreviewWindowController::flashScrollers()
{
    // Shown stronger for a moment as the window opens, so the user sees there is more below.
    applyScrollerStyle(true);
    QTimer::singleShot(kScrollerFlashMilliseconds, m_window.get(), [this] { applyScrollerStyle(false); });
}

namespace {

constexpr int kGapToOwner = 8;
constexpr int kMinimumHeight = 160;

// The top edge of what the preview must leave in sight on the panel: the report and switches below
// it, and the panel's type pop-up when it sits higher.
int keptClearTop(const QWidget& owner, const QWidget* keepClear)
{
    int top = owner.frameGeometry().bottom() + 1;
    if (keepClear && keepClear->isVisible())
        top = std::min(top, keepClear->mapToGlobal(QPoint()).y());
    for (const QWidget* child : owner.findChildren<QWidget*>(QStringLiteral("fileTypeCombo")))
        if (child->isVisible())
            top = std::min(top, child->mapToGlobal(QPoint()).y());
    return top;
}

} // namespace

QRect OVDocumentExportPreviewWindowController::frameBeside(const QRect& ownerFrame, int clearTop,
                                                           const QRect& visible, const QSize& size)
{
    QRect frame(QPoint(), size.boundedTo(visible.size()));
    frame.moveTop(std::clamp(ownerFrame.top(), visible.top(),
                             std::max(visible.top(), visible.bottom() + 1 - frame.height())));
    // Beside the panel where the screen has room, the right first as the eye reads on.
    if (ownerFrame.right() + kGapToOwner + frame.width() <= visible.right()) {
        frame.moveLeft(ownerFrame.right() + 1 + kGapToOwner);
        return frame;
    }
    if (ownerFrame.left() - kGapToOwner - frame.width() >= visible.left()) {
        frame.moveRight(ownerFrame.left() - 1 - kGapToOwner);
        return frame;
    }
    // No room beside it: over the panel's upper part, ending above its type pop-up and report.
    frame.moveLeft(std::clamp(ownerFrame.right() + 1 - frame.width(), visible.left(),
                              std::max(visible.left(), visible.right() + 1 - frame.width())));
    const int bottom = clearTop - 1 - kGapToOwner;
    if (bottom + 1 - visible.top() < kMinimumHeight)
        return frame;
    const int top = std::max(visible.top(), std::min(frame.top(), bottom + 1 - frame.height()));
    return QRect(QPoint(frame.left(), top),
                 QPoint(frame.right(), std::min(top + frame.height() - 1, bottom)));
}

void OVDocumentExportPreviewWindowController::showWindow(QWidget* owner, const QWidget* keepClear)
{
    FloatingWindows::openAbove(*m_window);
    if (owner && owner->isVisible() && owner->windowHandle()) {
        m_window->winId();
        if (QWindow* handle = m_window->windowHandle())
            handle->setTransientParent(owner->windowHandle());
        // The window manager's frame around the preview is taken to be the panel's.
        const QSize decorations = owner->frameGeometry().size() - owner->geometry().size();
        const QScreen* screen = owner->screen();
        const QRect visible = screen ? screen->availableGeometry() : owner->frameGeometry();
        const QRect frame = frameBeside(owner->frameGeometry(), keptClearTop(*owner, keepClear), visible,
                                        m_window->size() + decorations);
        m_window->resize(frame.size() - decorations);
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    scrollToFirstLine();
    flashScrollers();
    // Pictures are laid out once the window has its size; the view starts at the top all the same.
    QTimer::singleShot(0, m_window.get(), [this] { scrollToFirstLine(); });
}

void OVDocumentExportPreviewWindowController::scrollToFirstLine()
{
    QTextCursor start = m_textView->textCursor();
    start.movePosition(QTextCursor::Start);
    m_textView->setTextCursor(start);
    m_textView->verticalScrollBar()->setValue(m_textView->verticalScrollBar()->minimum());
}

void OVDocumentExportPreviewWindowController::close()
{
    m_window->hide();
}

bool OVDocumentExportPreviewWindowController::isWindowVisible() const
{
    return m_window->isVisible();
}
