/*
 * Opens up to count non-blocking Unix stream connections to a socket path and holds them idle,
 * keeping their descriptors until close() or destruction. allowOpenFiles raises this process's own
 * open-file limit.
 */
#include "support/IdleConnections.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

IdleConnections::IdleConnections(const QString &socketPath, int count)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    // Copies at most one byte less than sun_path holds, so the zeroed address always ends in a
    // zero byte.
    std::memcpy(address.sun_path, name.constData(), std::min(sizeof address.sun_path - 1, size_t(name.size())));
    for (int i = 0; i < count; ++i) {
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Stops at the first socket that can't be made. Failed connects are closed and not kept,
        // so fewer than count may stay open.
        if (descriptor < 0)
            return;
        if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            descriptors_.append(descriptor);
        else
            ::close(descriptor);
    }
}

IdleConnections::~IdleConnections()
{
    close();
}

void IdleConnections::close()
{
    for (const int descriptor : std::as_const(descriptors_))
        ::close(descriptor);
    descriptors_.clear();
}

bool IdleConnections::allowOpenFiles(unsigned long wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    // Raises the soft limit toward wanted, capped at the hard limit, and never lowers it. For
    // example, cur 1024, max 4096 and wanted 8192 give cur 4096, and the call returns false.
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, wanted));
    return setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}
