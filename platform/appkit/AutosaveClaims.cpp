#include "platform/appkit/AutosaveClaims.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLockSuffix = QStringLiteral(".lock");
const QString kListSuffix = QStringLiteral(".list");
const QString kFreshPrefix = QStringLiteral("fresh-");
// A list longer than this was not written by the program: it is not read at all.
constexpr qint64 kMaximumListBytes = 4 * 1024 * 1024;

bool takeLock(int fd, int how)
{
    for (;;) {
        if (::flock(fd, how) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

int openForLocking(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
}

QSet<QString> readList(const QString& path)
{
    QSet<QString> names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumListBytes)
        return names;
    const QList<QByteArray> lines = file.read(kMaximumListBytes).split('\n');
    for (const QByteArray& line : lines) {
        if (!line.isEmpty())
            names.insert(QString::fromUtf8(line));
    }
    return names;
}

} // namespace

AutosaveClaims::AutosaveClaims(QString folder)
    : m_folder(QDir::cleanPath(std::move(folder))), m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

AutosaveClaims::~AutosaveClaims()
{
    if (m_lockFd < 0)
        return;
    // Removed while still locked, so no other start works on them meanwhile.
    const QDir runs(runsFolder());
    QFile::remove(runs.filePath(m_id + kListSuffix));
    QFile::remove(runs.filePath(m_id + kLockSuffix));
    ::close(m_lockFd);
}

QString AutosaveClaims::runsFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral(".runs"));
}

bool AutosaveClaims::ensureLock()
{
    if (m_lockFd >= 0)
        return true;
    if (m_lockTried)
        return false;
    m_lockTried = true;
    const QString runs = runsFolder();
    if (!QDir().mkpath(runs)) {
        qWarning().noquote() << "Cannot make" << runs << "- autosaves of this run are not marked as in use";
        return false;
    }
    // Locked under a name no other start keeps, then named: a start looking on meanwhile never sees
    // this run's lock free and takes it for one that ended. One that found the fresh file before it
    // was locked may remove it; then the rename fails and a new one is made.
    const QByteArray named = QFile::encodeName(QDir(runs).filePath(m_id + kLockSuffix));
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        QByteArray fresh = QFile::encodeName(QDir(runs).filePath(kFreshPrefix + QStringLiteral("XXXXXX")));
        fd = ::mkostemp(fresh.data(), O_CLOEXEC);
        if (fd < 0)
            break;
        if (!takeLock(fd, LOCK_EX | LOCK_NB) || ::rename(fresh.constData(), named.constData()) != 0) {
            ::unlink(fresh.constData());
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        qWarning().noquote() << "Cannot lock in" << runs
                             << "- autosaves of this run are not marked as in use:" << qt_error_string(errno);
        return false;
    }
    m_lockFd = fd;
    return true;
}

void AutosaveClaims::writeList()
{
    if (!ensureLock())
        return;
    QByteArray list;
    for (const QString& name : m_claimed)
        list += name.toUtf8() + '\n';
    QSaveFile file(QDir(runsFolder()).filePath(m_id + kListSuffix));
    if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size() || !file.commit())
        qWarning().noquote() << "Cannot note the autosaves in use in" << file.fileName() << "-"
                             << file.errorString();
}

void AutosaveClaims::claim(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.contains(u'\n') || m_claimed.contains(fileName))
        return;
    m_claimed.insert(fileName);
    writeList();
}

void AutosaveClaims::release(const QString& fileName)
{
    if (!m_claimed.remove(fileName))
        return;
    writeList();
}

QSet<QString> AutosaveClaims::claimedByOtherRuns() const
{
    QSet<QString> names;
    const QDir runs(runsFolder());
    const QStringList entries = runs.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const bool isLock = entry.endsWith(kLockSuffix);
        const bool isFresh = entry.startsWith(kFreshPrefix);
        if ((!isLock && !isFresh) || entry == m_id + kLockSuffix)
            continue;
        const int fd = openForLocking(runs.filePath(entry), O_RDONLY);
        if (fd < 0)
            continue;
        if (!takeLock(fd, LOCK_EX | LOCK_NB)) {
            // Held: that run is still going.
            if (isLock)
                names.unite(readList(runs.filePath(entry.chopped(kLockSuffix.size()) + kListSuffix)));
            ::close(fd);
            continue;
        }
        // Free: the run ended without taking its files away. Removed while this holds the lock.
        if (isLock)
            QFile::remove(runs.filePath(entry.chopped(kLockSuffix.size()) + kListSuffix));
        QFile::remove(runs.filePath(entry));
        ::close(fd);
    }
    return names;
}

AutosaveClaims::TakeOver::TakeOver(const AutosaveClaims& claims)
{
    const QString runs = claims.runsFolder();
    if (!QDir().mkpath(runs))
        return;
    m_fd = openForLocking(QDir(runs).filePath(QStringLiteral("taking-over")), O_RDWR | O_CREAT);
    if (m_fd >= 0 && !takeLock(m_fd, LOCK_EX)) {
        ::close(m_fd);
        m_fd = -1;
    }
}

AutosaveClaims::TakeOver::~TakeOver()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
