#include "platform/foundation/ReadAll.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

ReadAllResult readAll(int fd, qint64 limit, QByteArray& data)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            return ReadAllResult::Failed;
        if (got == 0)
            return ReadAllResult::Done;
        if (got > limit - data.size())
            return ReadAllResult::TooLarge;
        data.append(buffer, got);
    }
}

QByteArray readAtMost(int fd, qint64 limit)
{
    QByteArray data(qsizetype(std::max<qint64>(0, limit)), Qt::Uninitialized);
    qsizetype length = 0;
    while (length < data.size()) {
        const ssize_t count = ::read(fd, data.data() + length, std::size_t(data.size() - length));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        length += count;
    }
    data.truncate(length);
    return data;
}
