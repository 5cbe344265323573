// The export preview opens where it hides nothing of the Export panel the user still needs, and at
// the first line of the text.
#include "document/OVDocumentExportPreviewWindowController.h"

#include "platform/text/AttributedString.h"
#include "platform/text/Color.h"

#include <QCoreApplication>
#include <QRect>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QRect kScreen{0, 0, 1920, 1080};
const QSize kPreview{480, 560};

TEST(ExportPreviewPlacement, BesideThePanelWhereTheScreenHasRoomTheRightFirst)
{
    const QRect panel{100, 100, 700, 500};
    const QRect right = OVDocumentExportPreviewWindowController::frameBeside(panel, 480, kScreen, kPreview);
    EXPECT_FALSE(right.intersects(panel));
    EXPECT_GT(right.left(), panel.right());
    EXPECT_EQ(right.top(), panel.top());
    EXPECT_EQ(right.size(), kPreview);

    const QRect nearTheRightEdge{1300, 100, 600, 500};
    const QRect left =
        OVDocumentExportPreviewWindowController::frameBeside(nearTheRightEdge, 480, kScreen, kPreview);
    EXPECT_FALSE(left.intersects(nearTheRightEdge));
    EXPECT_LT(left.right(), nearTheRightEdge.left());
    EXPECT_TRUE(kScreen.contains(left));
}

TEST(ExportPreviewPlacement, WithoutRoomBesideItTheTypePopUpAndReportStayInSight)
{
    const QRect wide{60, 50, 1800, 900};
    const int clearTop = 800;
    const QRect frame =
        OVDocumentExportPreviewWindowController::frameBeside(wide, clearTop, kScreen, kPreview);
    EXPECT_LT(frame.bottom(), clearTop);
    EXPECT_TRUE(kScreen.contains(frame));
    EXPECT_GE(frame.height(), 160);
}

TEST(ExportPreviewPlacement, OpensBesideItsPanelAtTheFirstLine)
{
    QWidget panel;
    panel.setGeometry(40, 40, 400, 300);
    panel.show();
    QString text;
    for (int line = 0; line < 400; ++line)
        text += QStringLiteral("Line %1 of the exported script\n").arg(line);
    auto preview = OVDocumentExportPreviewWindowController::windowControllerWithAttributedString(
        AttributedString(text), Color::rgb(1, 1, 1));
    preview->showWindow(&panel, nullptr);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(preview->window()->frameGeometry().intersects(panel.frameGeometry()))
        << "the preview covers the panel";
    const QScrollBar* scroller = preview->textView()->verticalScrollBar();
    EXPECT_GT(scroller->maximum(), 0);
    EXPECT_EQ(scroller->value(), scroller->minimum());
    preview->close();
}

} // namespace
