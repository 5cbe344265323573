// The Export panel's preview on scripts the program opens without trouble, however their lines run.
#include "document/OVDocumentExportPreviewWindowController.h"
#include "platform/text/AttributedString.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

TEST(ExportPreview, ALineOfTwoMillionCharactersWithoutABreakShowsWholeAndScrollsToItsEnd)
{
    // One line, nothing in it to break at, as a damaged file decodes to.
    const QString line(2000000, QChar(0xFFFD));
    auto preview = OVDocumentExportPreviewWindowController::windowControllerWithAttributedString(
        AttributedString(line), Color::gray(1));
    preview->showWindow();
    QCoreApplication::processEvents();
    QTextEdit* view = preview->textView();
    // Laid out to its end, as scrolling there needs: this finishing at all is the point.
    const QSizeF size = view->document()->documentLayout()->documentSize();
    EXPECT_GT(size.height(), view->viewport()->height());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    // The text shown is the script's, nothing added that reads or copies as a character.
    QString shown = view->toPlainText();
    shown = shown.remove(QChar(0x200B)).trimmed();
    EXPECT_EQ(shown.size(), line.size());
    EXPECT_TRUE(shown == line);
    preview->close();
}

TEST(ExportPreview, OrdinaryTextReachesThePreviewAsItStands)
{
    const QString text = QStringLiteral(u"Good evening, \u4F60\u597D\u4E16\u754C and \U0001F600 welcome.");
    auto preview = OVDocumentExportPreviewWindowController::windowControllerWithAttributedString(
        AttributedString(text), Color::gray(1));
    EXPECT_EQ(preview->textView()->toPlainText().trimmed().toStdString(), text.toStdString());
}

} // namespace
