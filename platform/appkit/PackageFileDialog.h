#pragma once

#include <QFileDialog>

#include <functional>

// Qt's own (non-native) file dialog taught that a package directory is one file: accepting or
// double-clicking "Script.ovdocument" chooses it instead of opening the folder. The panels show it;
// tests drive it directly.
class PackageFileDialog : public QFileDialog {
public:
    // Asked before a choice is accepted; answering false keeps the dialog open.
    using ChoiceCheck = std::function<bool(const QStringList& paths)>;

    explicit PackageFileDialog(QWidget* parent = nullptr);

    void setChoiceCheck(ChoiceCheck check) { m_check = std::move(check); }
    // The accept button's title while saving ("&Save" unless the panel names its own). Qt calls the
    // button "Open" whenever a folder is named; a package is one file, so it keeps this title.
    void setSaveButtonTitle(const QString& title);
    // The files chosen, set when the dialog is accepted.
    const QStringList& chosenPaths() const { return m_chosen; }

    void accept() override;

private:
    void directoryWasEntered(const QString& directory);
    void keepSaveTitleForPackages();
    bool finish(const QStringList& paths);

    ChoiceCheck m_check;
    QString m_saveButtonTitle;
    QStringList m_chosen;
    bool m_finishing = false;
};
