#include "platform/PrivateRuntimeFolder.h"

#include "platform/AppDirectories.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString sharedTemporaryDirectory()
{
    const QString named = qEnvironmentVariable("TMPDIR");
    return QDir::isAbsolutePath(named) ? QDir::cleanPath(named) : QStringLiteral("/tmp");
}

} // namespace

PrivateRuntimeFolder::Choice PrivateRuntimeFolder::resolve()
{
    // The session's folder is trusted no more than one of ours: pointed at a
    // shared folder (or one left from another login), it would let another
    // user take the instance's name and receive what launches hand over.
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString passedOver;
    if (QDir::isAbsolutePath(session)) {
        passedOver = check(QDir::cleanPath(session));
        if (passedOver.isEmpty())
            return {QDir::cleanPath(session), {}, {}};
    }
    const QString own = ownFolderPath();
    const QString problem = prepare(own);
    return {problem.isEmpty() ? own : QString(), problem, passedOver};
}

QString PrivateRuntimeFolder::ownFolderPath()
{
    return sharedTemporaryDirectory() + QLatin1Char('/') + QLatin1String(AppDirectories::bundleIdentifier) +
           QLatin1Char('-') + QString::number(::geteuid());
}

QString PrivateRuntimeFolder::prepare(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("%1 cannot be created: %2").arg(path, systemText());
    return check(path);
}

QString PrivateRuntimeFolder::check(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // lstat: a link is refused, not followed, whoever owns its target.
    if (::lstat(name.constData(), &status) != 0)
        return QStringLiteral("%1 cannot be read: %2").arg(path, systemText());
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("%1 is a symbolic link").arg(path);
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    if ((status.st_mode & 077) != 0)
        return QStringLiteral("%1 is open to other users (mode %2)")
            .arg(path)
            .arg(status.st_mode & 0777, 3, 8, QLatin1Char('0'));
    if (::access(name.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("%1 cannot be written to: %2").arg(path, systemText());
    return {};
}
