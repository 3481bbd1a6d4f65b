#include "app/SingleInstance.h"

#include "platform/AppDirectories.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray okAnswer = QByteArrayLiteral("ok\n");
const QByteArray goWord = QByteArrayLiteral("go");
const QByteArray doneAnswer = QByteArrayLiteral("done\n");
const QByteArray busyAnswer = QByteArrayLiteral("busy\n");

QString systemText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Failures that pass once descriptors or memory are given back.
bool isShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

bool hasUnreadBytes(qintptr descriptor)
{
    int unread = 0;
    return descriptor >= 0 && ::ioctl(int(descriptor), FIONREAD, &unread) == 0 && unread > 0;
}

bool isReadable(int descriptor)
{
    pollfd waiting{descriptor, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN);
}

bool sameFile(const struct stat &status, dev_t device, ino_t inode)
{
    return status.st_dev == device && status.st_ino == inode;
}

} // namespace

QString SingleInstance::socketPathIn(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(AppDirectories::bundleIdentifier) + QStringLiteral(".instance");
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), socketPath_(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    close();
    if (lock_ >= 0)
        ::close(lock_);
}

QByteArray SingleInstance::lockPath() const
{
    return QFile::encodeName(socketPath_ + QStringLiteral(".lock"));
}

int SingleInstance::openLock(Claim &claim)
{
    const int descriptor = ::open(lockPath().constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        error_ = QStringLiteral("its lock file cannot be made in %1: %2")
                     .arg(QFileInfo(socketPath_).absolutePath(), systemText());
        claim = Claim::unavailable;
        return -1;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Only a lock someone holds means another instance; any other refusal
        // (a file system without locks) leaves this launch on its own.
        claim = errno == EWOULDBLOCK ? Claim::heldElsewhere : Claim::unavailable;
        if (claim == Claim::unavailable)
            error_ = QStringLiteral("its lock file cannot be locked: %1").arg(systemText());
        ::close(descriptor);
        return -1;
    }
    claim = Claim::taken;
    return descriptor;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (lock_ >= 0)
        return Claim::taken;
    Claim result = Claim::unavailable;
    lock_ = openLock(result);
    return result;
}

bool SingleInstance::isClaimedElsewhere() const
{
    const int descriptor = ::open(lockPath().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

bool SingleInstance::listen()
{
    if (lock_ < 0) {
        error_ = QStringLiteral("another process is the running instance");
        return false;
    }
    if (listener_ >= 0)
        return true;
    return makeSocket();
}

bool SingleInstance::makeSocket()
{
    const QByteArray path = QFile::encodeName(socketPath_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path)) {
        error_ = QStringLiteral("its path is %1 bytes long, and a socket's may have at most %2: %3")
                     .arg(path.size())
                     .arg(sizeof address.sun_path - 1)
                     .arg(socketPath_);
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        error_ = QStringLiteral("no socket: %1").arg(systemText());
        return false;
    }
    // Whatever socket is there belongs to an instance that is gone: we hold the lock.
    ::unlink(path.constData());
    // Only this user may connect, from the moment the socket exists.
    const mode_t previousMask = ::umask(077);
    const bool bound = ::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::umask(previousMask);
    if (!bound || ::listen(descriptor, SOMAXCONN) != 0) {
        error_ = QStringLiteral("%1: %2").arg(socketPath_, systemText());
        ::close(descriptor);
        return false;
    }
    struct stat socketFile {};
    if (::lstat(path.constData(), &socketFile) == 0) {
        socketDevice_ = socketFile.st_dev;
        socketInode_ = socketFile.st_ino;
    }
    listener_ = descriptor;
    error_.clear();
    if (answering_)
        startAnswering();
    return true;
}

void SingleInstance::startAnswering()
{
    answering_ = true;
    if (!retry_) {
        retry_ = new QTimer(this);
        retry_->setSingleShot(true);
        connect(retry_, &QTimer::timeout, this, &SingleInstance::resumeAccepting);
    }
    watchFolder();
    if (notifier_)
        return;
    if (listener_ < 0) {
        // listen() failed (or was never asked): tried again as after a broken socket.
        if (lock_ >= 0 && !retry_->isActive())
            pauseAccepting(relistenDelay);
        return;
    }
    notifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::acceptWaiting);
    // Launches that connected before we answered are waiting already.
    QMetaObject::invokeMethod(this, &SingleInstance::acceptWaiting, Qt::QueuedConnection);
}

void SingleInstance::watchFolder()
{
    if (watcher_ || lock_ < 0)
        return;
    // A folder's watch reports files removed from it or put into it; idle otherwise.
    watcher_ = new QFileSystemWatcher({QFileInfo(socketPath_).absolutePath()}, this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::restoreRemovedFiles);
    // What went before the watch began is seen too.
    QMetaObject::invokeMethod(this, &SingleInstance::restoreRemovedFiles, Qt::QueuedConnection);
}

bool SingleInstance::lockStillNamed() const
{
    struct stat held {};
    struct stat named {};
    return ::fstat(lock_, &held) == 0 && ::lstat(lockPath().constData(), &named) == 0 &&
           sameFile(named, held.st_dev, held.st_ino);
}

bool SingleInstance::socketStillNamed() const
{
    struct stat named {};
    return ::lstat(QFile::encodeName(socketPath_).constData(), &named) == 0 && S_ISSOCK(named.st_mode) &&
           sameFile(named, socketDevice_, socketInode_);
}

void SingleInstance::restoreRemovedFiles()
{
    if (lock_ < 0)
        return;
    if (!lockStillNamed()) {
        // Without its file, our lock keeps nobody out: the next launch would
        // make a new file, lock it and start a second instance.
        Claim result = Claim::unavailable;
        const int descriptor = openLock(result);
        if (descriptor < 0) {
            std::fprintf(stderr, "Ravelond lost its lock file and cannot make it again: %s\n",
                         result == Claim::heldElsewhere ? "another instance holds the new one" : qPrintable(error_));
            // Said once: this process no longer holds what names the
            // instance, and whoever holds the new lock owns the socket's name.
            ::close(std::exchange(lock_, -1));
            return;
        }
        ::close(std::exchange(lock_, descriptor));
    }
    if (!answering_ || listener_ < 0 || socketStillNamed())
        return;
    // Launches already queued on the old socket are served before it goes.
    acceptWaiting();
    relisten();
}

void SingleInstance::close()
{
    answering_ = false;
    if (retry_)
        retry_->stop();
    closeSocket();
}

void SingleInstance::closeSocket()
{
    delete notifier_;
    notifier_ = nullptr;
    if (listener_ < 0)
        return;
    ::close(std::exchange(listener_, -1));
    ::unlink(QFile::encodeName(socketPath_).constData());
}

void SingleInstance::acceptWaiting()
{
    if (!notifier_)
        return;
    while (true) {
        // At the cap, a silent connection makes room for one that waits, so a
        // flood of idle connections cannot keep a launch out: the watch stays
        // on while there is one to drop, and the next connection drops it.
        if (qsizetype(clients_.size()) >= maximumClients) {
            const auto idle = firstIdleClient();
            if (idle == clients_.end())
                break;
            if (!isReadable(listener_))
                return;
            drop(idle);
        }
        const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            serve(descriptor);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        if (isShortage(errno)) {
            // The connection stays queued; it is taken once descriptors are back.
            pauseAccepting(acceptRetryDelay);
            return;
        }
        relisten();
        return;
    }
    // Resumed as served connections end.
    notifier_->setEnabled(false);
}

std::deque<QLocalSocket *>::iterator SingleInstance::firstIdleClient()
{
    return std::find_if(clients_.begin(), clients_.end(), [](QLocalSocket *socket) {
        return !socket->property("ravelondMessage").isValid() && socket->bytesAvailable() == 0 &&
               !hasUnreadBytes(socket->socketDescriptor());
    });
}

void SingleInstance::drop(std::deque<QLocalSocket *>::iterator client)
{
    QLocalSocket *socket = *client;
    clients_.erase(client);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::pauseAccepting(std::chrono::milliseconds delay)
{
    if (notifier_)
        notifier_->setEnabled(false);
    retry_->start(delay);
}

void SingleInstance::resumeAccepting()
{
    if (!answering_)
        return;
    if (listener_ < 0) {
        relisten();
        return;
    }
    if (notifier_ && qsizetype(clients_.size()) < maximumClients) {
        notifier_->setEnabled(true);
        acceptWaiting();
    }
}

void SingleInstance::relisten()
{
    const bool wasListening = listener_ >= 0;
    closeSocket();
    if (makeSocket())
        return;
    if (wasListening)
        std::fprintf(stderr, "Ravelond stopped taking requests from other launches and will keep trying: %s\n",
                     qPrintable(error_));
    pauseAccepting(relistenDelay);
}

void SingleInstance::serve(int descriptor)
{
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    clients_.push_back(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] {
        // Only compared: the object is gone.
        if (const auto client = std::find(clients_.begin(), clients_.end(), socket); client != clients_.end())
            clients_.erase(client);
        if (notifier_ && !notifier_->isEnabled() && !retry_->isActive())
            resumeAccepting();
    });
    socket->setReadBufferSize(InstanceMessage::maximumBytes + 2);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    // A client that says nothing is not kept waiting for.
    QTimer::singleShot(clientPatience, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    if (socket->bytesAvailable() > 0)
        read(socket);
}

void SingleInstance::read(QLocalSocket *socket)
{
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    const QVariant answered = socket->property("ravelondMessage");
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > InstanceMessage::maximumBytes)
            drop();
        return;
    }
    const QByteArray line = socket->readLine(InstanceMessage::maximumBytes + 2);
    if (!line.endsWith('\n')) {
        drop();
        return;
    }
    if (!answered.isValid()) {
        const std::optional<InstanceMessage> message = InstanceMessage::decode(line.chopped(1));
        if (!message) {
            drop();
            return;
        }
        socket->setProperty("ravelondMessage", message->encoded());
        socket->write(okAnswer);
        socket->flush();
        if (socket->canReadLine())
            read(socket);
        return;
    }
    if (line.chopped(1) != goWord) {
        drop();
        return;
    }
    act(socket, *InstanceMessage::decode(answered.toByteArray().chopped(1)));
}

void SingleInstance::act(QLocalSocket *socket, const InstanceMessage &message)
{
    const bool taken = message.kind == InstanceMessage::reopen || !openTaker_ || openTaker_(message.path);
    // The launch reports success only once it has "done", so a "go" that
    // came too late for us (the socket was dropped) is reported as failed,
    // and one we could not take is reported as such, never as handed over.
    socket->write(taken ? doneAnswer : busyAnswer);
    socket->flush();
    socket->disconnectFromServer();
    socket->deleteLater();
    if (!taken)
        return;
    if (message.kind == InstanceMessage::reopen)
        Q_EMIT reopenRequested();
    else
        Q_EMIT openRequested(message.path);
}
