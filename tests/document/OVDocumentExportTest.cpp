// Export: the chosen format written with the report of what it cannot hold, previewed through the
// format, and an export ended midway or refused leaving the old file whole.
#include "tests/document/DocumentTestFixture.h"

namespace {

using namespace documenttest;

TEST_F(OVDocumentTest, ExportWritesTheChosenFormatWithTheReportForWhatItCannotHold)
{
    using Accessory = OVDocumentExportAccessoryViewController;
    UserDefaults::shared().registerDefaults(Accessory::initialDefaultsDictionary());
    UserDefaults::shared().setInteger(0, QStringLiteral("defaultEncodingValue"));
    UserDefaults::shared().setBool(false, QStringLiteral("useSimplifiedStyleDocumentExport"));
    OVDocument* document = newDocument(QStringLiteral(u"Caf\u00E9 \u2014 news\nline two\n"));
    auto& window = windowOf(document);
    insertBookmark(*window.text, 4, QStringLiteral("Mark"));
    auto picture = std::make_shared<TextAttachment>(FileWrapper::makeRegularFile(QByteArray("png")));
    window.text->append(
        AttributedString(QString(QChar(kAttachmentCharacter)), {{kAttachmentAttributeName, picture}}));
    window.background = Color::rgb(0, 0, 0);

    // The first export offers RTF; the user picks HTML by its name's extension.
    QString offered;
    QString report;
    {
        SavePanelAnswererScope answer([&](SavePanel& panel) {
            offered = panel.selectedFileType();
            EXPECT_TRUE(panel.chooseURL(QUrl::fromLocalFile(path(QStringLiteral("export.html")))));
            report = document->exportAccessory()->infoString();
            return SavePanel::kModalResponseOK;
        });
        document->saveDocumentTo();
    }
    EXPECT_EQ(offered, QStringLiteral("public.rtf"));
    EXPECT_EQ(report, QStringLiteral("The selected file format cannot save bookmarks or images."));
    QFile html(path(QStringLiteral("export.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    MutableAttributedString back;
    HtmlReader::read(html.readAll(), back, nullptr, nullptr);
    EXPECT_EQ(back.string(), QStringLiteral(u"Caf\u00E9 \u2014 news\nline two\n\n"));
    // Export leaves the document as it was: untitled, still to be saved.
    EXPECT_TRUE(document->fileURL().isEmpty());

    // The next export offers HTML again; plain text in UTF-8 without attachment characters.
    QString previewText;
    QColor previewBase;
    {
        SavePanelAnswererScope answer([&](SavePanel& panel) {
            offered = panel.selectedFileType();
            EXPECT_TRUE(panel.chooseURL(QUrl::fromLocalFile(path(QStringLiteral("export.txt")))));
            report = document->exportAccessory()->infoString();
            // The preview shows the text as plain text gives it back, on white.
            document->exportAccessory()->documentPreviewButtonPressed();
            const auto* preview = document->exportAccessory()->exportPreviewWindowController();
            EXPECT_TRUE(preview && preview->isWindowVisible());
            if (preview) {
                previewText = preview->textView()->toPlainText();
                previewBase = preview->textView()->palette().color(QPalette::Base);
            }
            return SavePanel::kModalResponseOK;
        });
        document->saveDocumentTo();
    }
    EXPECT_EQ(offered, QStringLiteral("public.html"));
    EXPECT_TRUE(previewText.startsWith(QStringLiteral(u"Caf\u00E9 \u2014 news\nline two")))
        << previewText.toStdString();
    EXPECT_FALSE(previewText.contains(QChar(kAttachmentCharacter)));
    EXPECT_EQ(previewBase, QColor(Qt::white));
    // The preview went with the panel.
    EXPECT_EQ(document->exportAccessory()->exportPreviewWindowController(), nullptr);
    EXPECT_EQ(report,
              QStringLiteral("The selected file format cannot save text styles, background color, bookmarks, "
                             "or images."));
    QFile text(path(QStringLiteral("export.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("Caf\xC3\xA9 \xE2\x80\x94 news\nline two\n"));

    // An encoding set in the settings that cannot hold the dash fails the export, and says so.
    UserDefaults::shared().setInteger(5, QStringLiteral("defaultEncodingValue"));
    Error error;
    EXPECT_FALSE(document->saveToURL(QUrl::fromLocalFile(path(QStringLiteral("latin.txt"))),
                                     QStringLiteral("public.plain-text"), Document::SaveOperation::SaveTo,
                                     &error));
    EXPECT_EQ(error.code(), kFileWriteUnknownError);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("latin.txt"))));

    // Save As to RTF is allowed; a later plain Save of it asks again instead of writing in place.
    EXPECT_TRUE(document->writableTypesForSaveOperation(Document::SaveOperation::SaveAs)
                    .contains(QStringLiteral("public.rtf")));
    EXPECT_FALSE(document->writableTypesForSaveOperation(Document::SaveOperation::Save)
                     .contains(QStringLiteral("public.rtf")));
}

TEST_F(OVDocumentTest, ExportToWordAndWebArchivePreviewsThroughTheFormatAndKeepsPicturesOnlyWhereTheyFit)
{
    using Accessory = OVDocumentExportAccessoryViewController;
    UserDefaults::shared().registerDefaults(Accessory::initialDefaultsDictionary());
    UserDefaults::shared().setBool(false, QStringLiteral("useSimplifiedStyleDocumentExport"));
    OVDocument* document = newDocument(QStringLiteral("Top story\nWeather\n"));
    auto& window = windowOf(document);
    insertBookmark(*window.text, 4, QStringLiteral("Mark"));
    auto picture = std::make_shared<TextAttachment>(FileWrapper::makeRegularFile(QByteArray("GIF89a")));
    window.text->append(
        AttributedString(QString(QChar(kAttachmentCharacter)), {{kAttachmentAttributeName, picture}}));
    window.background = Color::rgb(0, 0, 0);

    QString report;
    QString previewText;
    {
        SavePanelAnswererScope answer([&](SavePanel& panel) {
            EXPECT_TRUE(panel.chooseURL(QUrl::fromLocalFile(path(QStringLiteral("export.docx")))));
            report = document->exportAccessory()->infoString();
            document->exportAccessory()->documentPreviewButtonPressed();
            if (const auto* preview = document->exportAccessory()->exportPreviewWindowController())
                previewText = preview->textView()->toPlainText();
            return SavePanel::kModalResponseOK;
        });
        document->saveDocumentTo();
    }
    EXPECT_EQ(report,
              QStringLiteral("The selected file format cannot save background color, bookmarks, or images. "
                             "Consider using Rich Text Format (rtf) instead."));
    EXPECT_TRUE(previewText.startsWith(QStringLiteral("Top story\nWeather"))) << previewText.toStdString();
    EXPECT_FALSE(previewText.contains(QChar(kAttachmentCharacter)));
    QFile docx(path(QStringLiteral("export.docx")));
    ASSERT_TRUE(docx.open(QIODevice::ReadOnly));
    MutableAttributedString back;
    Error error;
    ASSERT_TRUE(Docx::read(docx.readAll(), back, nullptr, &error));
    EXPECT_EQ(back.string(), QStringLiteral("Top story\nWeather\n\n"));

    // A web archive keeps the picture and drops the bookmark.
    EXPECT_TRUE(document->saveToURL(QUrl::fromLocalFile(path(QStringLiteral("export.webarchive"))),
                                    QStringLiteral("com.apple.webarchive"), Document::SaveOperation::SaveTo,
                                    &error));
    QFile archive(path(QStringLiteral("export.webarchive")));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    ASSERT_TRUE(WebArchive::read(archive.readAll(), back, nullptr, &error));
    EXPECT_EQ(back.string(), QStringLiteral(u"Top story\nWeather\n\uFFFC\n"));
}

TEST_F(OVDocumentTest, AnExportEndedMidWayOrRefusedByItsFolderLeavesTheOldFileWholeAndNothingBesideIt)
{
    OVDocument* document = newDocument(QStringLiteral("First version\n"));
    const QString folder = path(QStringLiteral("Exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto entries = [&] {
        return QDir(folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .join(u' ')
            .toStdString();
    };
    const auto readAll = [](const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    // Runs an export in a child process, as the given user, ended (as a kill ends it, with no clean-up)
    // when the written bytes are about to replace the file; answers the child's exit status.
    const auto exportInChild = [&](const QString& target, const QString& type, bool endBeforeRename,
                                   uid_t user) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (user != ::geteuid() &&
                (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0))
                ::_exit(90);
            if (endBeforeRename)
                StagingItem::setProgressProbe([] { ::_exit(91); });
            windowOf(document).text = std::make_unique<MutableAttributedString>(AttributedString("Second\n"));
            Error error;
            const bool saved = document->saveToURL(QUrl::fromLocalFile(target), type,
                                                   Document::SaveOperation::SaveTo, &error);
            // A refusal must say why, naming the folder.
            ::_exit(saved ? 0 : error.localizedFailureReason().contains(QStringLiteral("Exports")) ? 92 : 93);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::pair<const char*, const char*> kinds[] = {
        {"public.rtf", "rtf"},
        {"org.openxmlformats.wordprocessingml.document", "docx"},
        {"public.html", "html"}};
    for (const auto& [type, extension] : kinds) {
        SCOPED_TRACE(type);
        const QString target = folder + QStringLiteral("/Script.") + QLatin1String(extension);
        Error error;
        ASSERT_TRUE(document->saveToURL(QUrl::fromLocalFile(target), QString::fromLatin1(type),
                                        Document::SaveOperation::SaveTo, &error))
            << error.localizedFailureReason().toStdString();
        const QByteArray old = readAll(target);
        ASSERT_FALSE(old.isEmpty());
        // Killed with the new contents written and not yet in place.
        EXPECT_EQ(exportInChild(target, QString::fromLatin1(type), true, ::geteuid()), 91);
        EXPECT_EQ(readAll(target), old);
        EXPECT_EQ(entries(), QFileInfo(target).fileName().toStdString());
        QFile::remove(target);
    }

    // A folder that takes no new file: the old file stays, the user hears why, nothing is left.
    const QString target = folder + QStringLiteral("/Script.rtf");
    Error error;
    ASSERT_TRUE(document->saveToURL(QUrl::fromLocalFile(target), QStringLiteral("public.rtf"),
                                    Document::SaveOperation::SaveTo, &error));
    const QByteArray old = readAll(target);
    // Root writes anywhere: the refused export then runs as nobody, in a folder of nobody's.
    constexpr uid_t kNobody = 65534;
    const uid_t user = ::geteuid() == 0 ? kNobody : ::geteuid();
    if (user != ::geteuid()) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user, user), 0);
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), user, user), 0);
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther);
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(exportInChild(target, QStringLiteral("public.rtf"), false, user), 92);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(entries(), "Script.rtf");

    // A full folder: a small file system of the child's own, where it may make one.
    const QString full = path(QStringLiteral("Full"));
    ASSERT_TRUE(QDir().mkpath(full));
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray where = QFile::encodeName(full);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(77);
        const QString kept = full + QStringLiteral("/Script.txt");
        QFile file(kept);
        if (!file.open(QIODevice::WriteOnly) || file.write("old") != 3)
            ::_exit(94);
        file.close();
        windowOf(document).text =
            std::make_unique<MutableAttributedString>(AttributedString(QString(200000, u'x')));
        Error error;
        const bool saved = document->saveToURL(QUrl::fromLocalFile(kept), QStringLiteral("public.plain-text"),
                                               Document::SaveOperation::SaveTo, &error);
        const bool whole = readAll(kept) == "old" &&
                           QDir(full).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) ==
                               QStringList{QStringLiteral("Script.txt")};
        const bool told = error.localizedFailureReason().contains(QStringLiteral("enough space"));
        ::_exit(saved ? 95 : !whole ? 96 : !told ? 97 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        std::printf("no file system of its own could be made here: the full folder was not tried\n");
    else
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "95 saved, 96 the old file or its folder changed, 97 not told why";
}

TEST(OVDocumentExportReport, NamesWhatTheFormatLosesInTheReportsOrderAndSuggestsRtfWhenItLosesLess)
{
    using A = OVDocumentExportAccessoryViewController;
    const unsigned blackWithMarks = A::Text | A::TextStyles | A::BackgroundColor | A::Bookmarks | A::Images;
    EXPECT_EQ(A::infoStringForTypeAttributes(blackWithMarks, A::attributesSupportedForType("public.html"),
                                             true, "public.html"),
              QStringLiteral("No compatibility issues."));
    EXPECT_EQ(A::infoStringForTypeAttributes(blackWithMarks, A::attributesSupportedForType("public.html"),
                                             false, "public.html"),
              QStringLiteral("The selected file format cannot save bookmarks or images."));
    EXPECT_EQ(A::infoStringForTypeAttributes(
                  blackWithMarks,
                  A::attributesSupportedForType("org.openxmlformats.wordprocessingml.document"), false,
                  "org.openxmlformats.wordprocessingml.document"),
              QStringLiteral("The selected file format cannot save background color, bookmarks, or images. "
                             "Consider using Rich Text Format (rtf) instead."));
    EXPECT_EQ(A::infoStringForTypeAttributes(A::DocumentMetadata,
                                             A::attributesSupportedForType("public.plain-text"), true,
                                             "public.plain-text"),
              QStringLiteral("The selected file format cannot save document metadata."));
    // Space formatting is named before the background colour.
    EXPECT_EQ(
        A::infoStringForTypeAttributes(A::SpaceFormatting | A::BackgroundColor | A::PrompterSpecificMetadata,
                                       0, false, "public.rtf"),
        QStringLiteral("The selected file format cannot save space formatting, background color, or "
                       "prompter-specific metadata."));
    const std::pair<const char*, unsigned> supported[] = {
        {"public.plain-text", 1u},
        {"public.rtf", 79u},
        {"com.apple.rtfd", 111u},
        {"org.oasis-open.opendocument.text", 75u},
        {"public.html", 71u},
        {"com.apple.webarchive", 103u},
        {"org.openxmlformats.wordprocessingml.document", 67u},
        {"com.microsoft.word.openxml.document", 67u},
        {"com.microsoft.word.doc", 75u}};
    for (const auto& [type, bits] : supported)
        EXPECT_EQ(A::attributesSupportedForType(QString::fromLatin1(type)), bits) << type;
    LogCapture log;
    EXPECT_EQ(A::attributesSupportedForType(QStringLiteral("com.adobe.pdf")), 0u);
    EXPECT_TRUE(
        log.contains(QStringLiteral("-[OVDocumentExportAccessoryViewController attributesSupportedForType:] "
                                    "Unimplemented type com.adobe.pdf")));

    // What a text holds: paragraph spacing and a picture; an empty text on white with properties.
    ParagraphStyle centred;
    centred.alignment = TextAlignment::Center;
    MutableAttributedString text(
        AttributedString(QStringLiteral("x"), {{kParagraphStyleAttributeName, centred}}));
    EXPECT_EQ(A::attributesPresent(text, Color::rgb(1, 1, 1), {}, {}, {}),
              A::Text | A::TextStyles | A::SpaceFormatting);
    EXPECT_EQ(A::attributesPresent(AttributedString(), Color::rgb(1, 1, 1),
                                   {{QStringLiteral("author"), QStringLiteral("A")}}, {},
                                   {{QStringLiteral("director"), QVariant()}}),
              unsigned(A::DocumentMetadata));
}

} // namespace
