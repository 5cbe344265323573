// The fixture of the document tests: a document controller on a temporary folder, with window
// controllers that keep what they are given in memory.
#pragma once

#include "document/OVDocument.h"
#include "document/OVDocumentContentController.h"
#include "document/OVDocumentExport.h"
#include "document/OVDocumentExportAccessoryViewController.h"
#include "document/OVDocumentExportPreviewWindowController.h"
#include "document/OVDocumentPackageConstants.h"
#include "platform/appkit/DocumentController.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/SavePanel.h"
#include "platform/appkit/UndoManager.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/foundation/GeometryStrings.h"
#include "platform/foundation/StagingItem.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/AttributeNames.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/text/TextAttachment.h"
#include "platform/textformats/Docx.h"
#include "platform/textformats/HtmlReader.h"
#include "platform/textformats/LibreOffice.h"
#include "platform/textformats/WebArchive.h"
#include "tests/document/PackageTestSupport.h"
#include "tests/support/IsolatedSettings.h"
#include "tests/support/LogCapture.h"
#include "text/OVTextView.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace documenttest {

using namespace packagetest;

class MemoryWindowController final : public WindowController, public OVDocumentContentController {
public:
    void suspendUndo() override { log << QStringLiteral("suspendUndo"); }
    void restoreUndo() override { log << QStringLiteral("restoreUndo"); }
    void setAttributedString(const AttributedString& string) override
    {
        log << QStringLiteral("content");
        text = std::make_unique<MutableAttributedString>(string);
    }
    void setSelectedRangesStringArray(const QStringList& ranges) override
    {
        log << QStringLiteral("ranges");
        selection = ranges;
    }
    void setPrompterSpeed(double value) override
    {
        log << QStringLiteral("speed");
        speed = value;
    }
    void setWindowFrame(const Rect& rect) override
    {
        log << QStringLiteral("frame");
        frame = rect;
    }
    void setPrompterPositionRatio(double value) override
    {
        log << QStringLiteral("ratio");
        ratio = value;
    }
    bool setPrompterScrollbarAnchor(const OVScrollbarAnchor& value) override
    {
        log << QStringLiteral("anchor");
        anchor = value;
        return anchorTaken;
    }
    void setBackgroundColor(const Color& value) override { background = value; }
    void applyDefaultStyleWithoutUndo() override { log << QStringLiteral("defaultStyle"); }
    void documentLoadingFinished() override { log << QStringLiteral("finished"); }
    std::unique_ptr<MutableAttributedString> coreTextViewTextStorage() const override
    {
        return text ? std::make_unique<MutableAttributedString>(*text) : nullptr;
    }
    std::unique_ptr<MutableAttributedString> textViewTextStorage() const override
    {
        return coreTextViewTextStorage();
    }
    std::unique_ptr<MutableAttributedString> exportableTextStorage() const override
    {
        return coreTextViewTextStorage();
    }
    std::unique_ptr<MutableAttributedString> exportableStyleSimplifiedStorage() const override
    {
        return coreTextViewTextStorage();
    }
    std::optional<Color> backgroundColor() const override { return background; }
    Color styleSimplifiedBackgroundColor() const override { return Color::rgb(1, 1, 1); }
    std::unique_ptr<OVTextView> printableTextView() override { return nullptr; }
    QStringList selectedRangesStringArray() const override { return selection; }
    std::optional<double> prompterPositionRatioNumber() const override { return ratio; }
    std::optional<OVScrollbarAnchor> prompterScrollbarAnchor() const override { return anchor; }
    std::optional<double> prompterSpeedNumber() const override { return speed; }
    std::optional<QString> windowFrameString() const override { return stringFromRect(frame); }
    void breakUndoCoalescing() override { ++coalescingBreaks; }
    bool isCoreController() const override { return false; }

    std::unique_ptr<MutableAttributedString> text = std::make_unique<MutableAttributedString>();
    QStringList selection;
    double speed = 0;
    double ratio = 0;
    std::optional<OVScrollbarAnchor> anchor;
    bool anchorTaken = true;
    Rect frame{{10, 20}, {300, 200}};
    std::optional<Color> background;
    QStringList log;
    int coalescingBreaks = 0;
};

class OVDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::shared().resetUserValues();
        OVDocument::registerDocumentTypes(controller);
        controller.setAutosaveDirectory(dir.filePath(QStringLiteral("autosave")));
        controller.setAutosavingDelay(0);
        OVDocument::setWindowControllerFactory(
            [](OVDocument&) { return std::make_unique<MemoryWindowController>(); });
        bundle = dir.filePath(QStringLiteral("shipped"));
        QDir().mkpath(bundle);
        OVDocument::setInAppBundleTest(
            [this](const QUrl& url) { return url.toLocalFile().startsWith(bundle + u'/'); });
    }
    void TearDown() override
    {
        // Closed documents go on the event loop's next pass: run it now, not in Qt's clean-up at exit.
        for (Document* document : controller.documents())
            document->close();
        QCoreApplication::sendPostedEvents();
        OVDocument::setWindowControllerFactory({});
        OVDocument::setInAppBundleTest({});
        OVDocument::setModifierFlagsQuery({});
        OVDocument::setDidFinishRestoringWindows(false);
        UserDefaults::shared().resetUserValues();
    }

    static MemoryWindowController& windowOf(Document* document)
    {
        return *dynamic_cast<MemoryWindowController*>(document->primaryWindowController());
    }

    // A document made the way the program makes a new one, holding text, a selection and state.
    OVDocument* newDocument(const QString& string)
    {
        Error error;
        auto* document = dynamic_cast<OVDocument*>(controller.openUntitledDocumentAndDisplay(true, &error));
        EXPECT_NE(document, nullptr) << error.localizedDescription().toStdString();
        auto& window = windowOf(document);
        window.text = std::make_unique<MutableAttributedString>(AttributedString(string));
        return document;
    }

    OVDocument* open(const QString& path, Error* error = nullptr)
    {
        Error local;
        Document* document =
            controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), true, error ? error : &local);
        return dynamic_cast<OVDocument*>(document);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // An older single-file document as that version wrote it: a property list holding the text as
    // one RTFD stream.
    QString writeOlderDocument(const QString& name, const QString& text)
    {
        PlistDictionary older;
        older.insert(OVPrompterDocumentContentsKey, PlistValue(Rtfd::data(AttributedString(text), {})));
        older.insert(OVPrompterDocumentSpeedKey, PlistValue(2.5));
        const QString fixture = path(name);
        QFile file(fixture);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml(older));
        return fixture;
    }
    QString writeNativeDocument(const QString& name, const QString& text)
    {
        auto maker = std::make_unique<OVDocument>();
        maker->makeWindowControllers();
        windowOf(maker.get()).text = std::make_unique<MutableAttributedString>(AttributedString(text));
        const QString file = path(name);
        Error error;
        EXPECT_TRUE(maker->writeToURL(QUrl::fromLocalFile(file), OVDocumentUTI,
                                      Document::SaveOperation::SaveTo, {}, &error))
            << error.localizedDescription().toStdString();
        return file;
    }

    QTemporaryDir dir;
    QString bundle;
    DocumentController controller;
};

} // namespace documenttest
