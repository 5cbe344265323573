// A document's autosaving: the timer after each change, the copy written in place or in the
// autosave folder under a claim this run holds, and the copy removed once it is no longer needed.
#include "platform/appkit/Document.h"

#include "platform/appkit/AutosaveClaims.h"
#include "platform/appkit/DocumentController.h"
#include "platform/appkit/Timer.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString quoted(const QString& text)
{
    return QStringLiteral("“%1”").arg(text);
}

} // namespace

void Document::scheduleAutosaving()
{
    const double delay = controller().autosavingDelay();
    if (m_closing || delay <= 0 || !hasUnautosavedChanges() || autosavingFileType().isEmpty())
        return;
    // A pending autosave keeps its date: steady typing must not put it off for ever.
    if (m_autosaveTimer && m_autosaveTimer->isValid())
        return;
    m_autosaveTimer = Timer::scheduledTimer(delay, false, [this](Timer&) { autosaveTimerFired(); });
}

bool Document::isAutosaveScheduled() const
{
    return m_autosaveTimer && m_autosaveTimer->isValid();
}

void Document::autosaveTimerFired()
{
    Error error;
    if (autosave(true, &error)) {
        m_autosaveFailureShown = false;
        return;
    }
    // A cancelled autosave (the document was busy) simply tries again later.
    if (error.isUserCancelled()) {
        scheduleAutosaving();
        return;
    }
    // One report per run of failures: the edits stay in memory and on the next change it tries again.
    if (!m_autosaveFailureShown) {
        m_autosaveFailureShown = true;
        presentError(error);
    }
}

bool Document::autosave(bool implicitlyCancellable, Error* error)
{
    if (!hasUnautosavedChanges())
        return true;
    const QString type = autosavingFileType();
    if (type.isEmpty())
        return true;
    m_autosaveIsImplicitlyCancellable = implicitlyCancellable;
    const bool inPlace = autosavesInPlace() && m_fileURL.isLocalFile() && type == m_fileType &&
                         writableTypesForSaveOperation(SaveOperation::AutosaveInPlace).contains(type);
    bool saved = false;
    if (inPlace && !fileChangedOnDisk())
        saved = autosaveInPlace(error);
    else
        // A file changed or removed behind the document's back is never overwritten unasked: the
        // changes go to the autosave folder and the next Save asks.
        saved = autosaveElsewhere(type, error);
    m_autosaveIsImplicitlyCancellable = false;
    return saved;
}

bool Document::autosaveInPlace(Error* error)
{
    Error inPlaceError;
    if (saveToURL(m_fileURL, m_fileType, SaveOperation::AutosaveInPlace, &inPlaceError))
        return true;
    if (inPlaceError.isUserCancelled()) {
        setError(error, inPlaceError);
        return false;
    }
    Error copyError;
    if (autosaveElsewhere(m_fileType, &copyError) && m_autosavedContentsURL.isLocalFile()) {
        inPlaceError.setUserInfoValue(kLocalizedFailureReasonErrorKey,
                                      inPlaceError.localizedFailureReason() +
                                          QStringLiteral(" Your changes were kept in %1.")
                                              .arg(quoted(m_autosavedContentsURL.toLocalFile())));
    }
    setError(error, inPlaceError);
    return false;
}

bool Document::autosaveElsewhere(const QString& type, Error* error)
{
    const QUrl location = autosaveLocation(type);
    if (location.isEmpty()) {
        setError(error, saveError(QUrl(), SaveOperation::Autosave,
                                  Error::cocoa(kFileWriteUnknownError, {},
                                               QStringLiteral("The autosave folder cannot be made."))));
        return false;
    }
    return saveToURL(location, type, SaveOperation::Autosave, error);
}

QUrl Document::autosaveLocation(const QString& type)
{
    const QString extension = fileNameExtensionForType(type);
    AutosaveClaims& claims = controller().autosaveClaims();
    if (m_autosavedContentsURL.isLocalFile() &&
        QFileInfo(m_autosavedContentsURL.toLocalFile()).suffix() == extension) {
        claimAutosave(claims, m_autosavedContentsURL.toLocalFile());
        return m_autosavedContentsURL;
    }
    const QString folder = claims.folder();
    if (!QDir().mkpath(folder))
        return {};
    QString stem = displayName();
    stem.replace(u'/', u'-');
    const QString dotted = extension.isEmpty() ? QString() : u'.' + extension;
    QString candidate = QDir(folder).filePath(QStringLiteral("%1 (Autosaved)%2").arg(stem, dotted));
    for (int number = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++number)
        candidate =
            QDir(folder).filePath(QStringLiteral("%1 (Autosaved %2)%3").arg(stem).arg(number).arg(dotted));
    // Claimed before it is written: a start meanwhile must not take it for a crashed run's.
    claimAutosave(claims, candidate);
    return QUrl::fromLocalFile(candidate);
}

void Document::claimAutosave(AutosaveClaims& claims, const QString& path)
{
    const QFileInfo info(path);
    if (QDir::cleanPath(info.absolutePath()) == claims.folder())
        claims.claim(info.fileName());
}

void Document::discardAutosave()
{
    if (!m_autosavedContentsURL.isLocalFile())
        return;
    const QString path = m_autosavedContentsURL.toLocalFile();
    m_autosavedContentsURL.clear();
    // Only what lives in the autosave folder is ours to remove.
    AutosaveClaims& claims = controller().autosaveClaims();
    if (!QDir::cleanPath(path).startsWith(claims.folder() + u'/'))
        return;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    // Released once gone, so no start takes a half-removed copy for a crashed run's.
    if (!QFileInfo(path).exists())
        claims.release(info.fileName());
}

void Document::auxiliaryAutosave(const QString& type, std::function<void(const Error&)> completion)
{
    Error error;
    const bool hadOwnFile = m_fileURL.isLocalFile();
    const bool becomesUntitled =
        hadOwnFile && (type != m_fileType || !QFileInfo(m_fileURL.toLocalFile()).isWritable() ||
                       !writableTypesForSaveOperation(SaveOperation::Save).contains(m_fileType));
    // The copy is written even without changes: it is what the document will be from now on.
    m_hasUnautosavedChanges = true;
    const bool saved = autosaveElsewhere(type, &error);
    if (saved && becomesUntitled) {
        const QString name = displayName();
        m_fileType = type;
        m_fileModificationDate = {};
        if (m_displayName.isEmpty())
            m_displayName = name;
        setFileURL({});
    } else if (!saved) {
        m_hasUnautosavedChanges = isDocumentEdited();
    }
    if (completion)
        completion(saved ? Error() : error);
}
