#include "platform/text/RtfdBeginning.h"

#include "platform/foundation/ReadAll.h"
#include "platform/text/Rtfd.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Error failure(const QString& path, qint64 code, const QString& reason)
{
    return Error::cocoa(code, QUrl::fromLocalFile(path), reason);
}

std::shared_ptr<FileWrapper> readTextBeginning(const QString& path, qint64 bytes, Error* error)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        setError(error, failure(path, code == ENOENT ? kFileReadNoSuchFileError : kFileReadUnknownError,
                                QString::fromLocal8Bit(std::strerror(code)) + u'.'));
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        setError(error, failure(path, kFileReadCorruptFileError,
                                QStringLiteral("The text is not a file of its own.")));
        return nullptr;
    }
    QByteArray contents = readAtMost(fd, std::min<qint64>(bytes, info.st_size));
    ::close(fd);
    return FileWrapper::makeRegularFile(std::move(contents));
}

} // namespace

std::shared_ptr<FileWrapper> RtfdBeginning::read(const QString& directoryPath, qint64 textBytes,
                                                 const FileWrapper::ReadingLimits& limits, Error* error)
{
    const QDir directory(directoryPath);
    const QStringList names = directory.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (names.size() > limits.maxEntries) {
        setError(error,
                 failure(directoryPath, kFileReadTooLargeError, QStringLiteral("It holds too many files.")));
        return nullptr;
    }
    auto wrapper = FileWrapper::makeDirectory();
    qint64 budget = limits.maxTotalBytes;
    for (const QString& name : names) {
        const QString path = directory.filePath(name);
        std::shared_ptr<FileWrapper> child;
        if (name == Rtfd::kTextFileName) {
            child = readTextBeginning(path, std::min(textBytes, budget), error);
        } else {
            FileWrapper::ReadingLimits childLimits = limits;
            childLimits.maxDepth = std::max(0, limits.maxDepth - 1);
            childLimits.maxTotalBytes = budget;
            child = FileWrapper::readFromURL(QUrl::fromLocalFile(path), childLimits, error);
        }
        if (!child)
            return nullptr;
        if (child->isRegularFile())
            budget -= child->regularFileContents().size();
        child->setPreferredFilename(name);
        wrapper->addFileWrapper(child);
    }
    return wrapper;
}
