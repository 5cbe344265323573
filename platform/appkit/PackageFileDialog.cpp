#include "platform/appkit/PackageFileDialog.h"

#include "platform/appkit/SavePanel.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

PackageFileDialog::PackageFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    // The panels ask about replacing themselves, packages included.
    setOption(QFileDialog::DontConfirmOverwrite);
    connect(this, &QFileDialog::directoryEntered, this,
            [this](const QString& directory) { directoryWasEntered(directory); });
    m_saveButtonTitle = QFileDialog::tr("&Save");
    // Qt retitles the button as the name or the selection changes; the title is put right after it.
    const auto keep = [this] {
        QMetaObject::invokeMethod(
            this, [this] { keepSaveTitleForPackages(); }, Qt::QueuedConnection);
    };
    connect(this, &QFileDialog::currentChanged, this, keep);
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, keep);
}

void PackageFileDialog::setSaveButtonTitle(const QString& title)
{
    m_saveButtonTitle = title;
    keepSaveTitleForPackages();
}

void PackageFileDialog::keepSaveTitleForPackages()
{
    if (acceptMode() != QFileDialog::AcceptSave)
        return;
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* accept = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    if (!accept)
        accept = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!accept || !name)
        return;
    const QString typed = name->text().trimmed();
    if (typed.isEmpty() || !SavePanel::isPackagePath(QDir(directory()).absoluteFilePath(typed)))
        return;
    if (accept->text() != m_saveButtonTitle)
        accept->setText(m_saveButtonTitle);
}

void PackageFileDialog::accept()
{
    const QStringList selected = selectedFiles();
    if (selected.isEmpty())
        return;
    const QString first = QDir::cleanPath(selected.first());
    const QFileInfo info(first);
    if (info.isDir() && !SavePanel::isPackagePath(first)) {
        // A plain folder: the user goes into it, as with any file dialog.
        if (fileMode() == QFileDialog::Directory) {
            finish({first});
            return;
        }
        setDirectory(first);
        return;
    }
    QStringList paths;
    for (const QString& path : selected)
        paths << QDir::cleanPath(path);
    finish(paths);
}

void PackageFileDialog::directoryWasEntered(const QString& directory)
{
    if (m_finishing || !SavePanel::isPackagePath(directory))
        return;
    // Double-clicking a package opened it as a folder; step back out and choose it.
    const QFileInfo info(QDir::cleanPath(directory));
    setDirectory(info.absolutePath());
    selectFile(info.fileName());
    finish({info.absoluteFilePath()});
}

bool PackageFileDialog::finish(const QStringList& paths)
{
    if (m_check && !m_check(paths))
        return false;
    m_chosen = paths;
    m_finishing = true;
    QDialog::accept();
    m_finishing = false;
    return true;
}
