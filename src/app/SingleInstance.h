#pragma once

#include "app/InstanceMessage.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <sys/types.h>

class QFileSystemWatcher;
class QLocalSocket;
class QSocketNotifier;
class QTimer;

// Makes one process per user the running instance: it holds a lock beside its
// socket for as long as it lives, so of several simultaneous launches exactly
// one wins, and a socket left behind by a killed instance is simply replaced.
//
// A second launch's exchange: it sends one message, the instance answers "ok",
// and only the launch's "go" that follows makes the instance act, which it
// confirms with "done", or answers "busy" when it could not take the request
// now (an image while another is being read). A launch that gave up before it saw "ok" has said it
// failed, so its message must come to nothing; one reports success only once
// it has "done", so a "go" that came after the instance stopped waiting is
// never reported as handed over. Anything malformed, oversized or silent for
// too long is dropped unanswered.
//
// Whatever happens to a connection, the instance keeps listening: an accept
// that fails (out of descriptors, say) is tried again a moment later, and a
// listening socket that breaks, or could not be made at start, is made anew;
// so are the socket file and the lock file when someone removes them.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds clientPatience{2000};
    // Connections served at once; more wait in the kernel's queue, so a flood
    // cannot take the descriptors the rest of the program needs. At the cap
    // the oldest connection that has said nothing makes room for the next.
    static constexpr int maximumClients = 128;
    static constexpr std::chrono::milliseconds acceptRetryDelay{200};
    static constexpr std::chrono::milliseconds relistenDelay{1000};

    // The socket's path in `folder` (see PrivateRuntimeFolder).
    static QString socketPathIn(const QString &folder);

    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    QString socketPath() const { return socketPath_; }

    enum class Claim {
        // This process holds the lock: it is the running instance.
        taken,
        // Another process holds it.
        heldElsewhere,
        // The lock file cannot be made or opened (see errorString()).
        unavailable,
    };

    // Takes the instance lock. Needs no event loop, so it can decide before
    // any display is opened.
    Claim claim();
    // Whether a process holds the lock now (asked by a second launch).
    bool isClaimedElsewhere() const;

    // Makes the socket (user-only access). Needs no event loop: launches that
    // connect before the instance answers wait in the kernel's queue. False,
    // with errorString() saying why, when the socket cannot be made.
    bool listen();
    QString errorString() const { return error_; }
    // Starts answering waiting and later launches; needs the application
    // object. Without a socket yet, keeps trying to make one.
    void startAnswering();
    // Stops answering and removes the socket.
    void close();

    // Decides whether an open request is taken (and acts on it); a request
    // not taken is answered "busy". Without one, every request is taken.
    void setOpenTaker(std::function<bool(const QByteArray &path)> taker) { openTaker_ = std::move(taker); }

    // Makes the lock and the socket again when their files no longer name
    // what this instance holds (removed, or replaced by someone). Run on every
    // change in their folder once answering; public for tests.
    void restoreRemovedFiles();

Q_SIGNALS:
    void reopenRequested();
    // The file system's bytes of an absolute path; only for requests taken.
    void openRequested(const QByteArray &path);

private:
    QByteArray lockPath() const;
    int openLock(Claim &claim);
    bool lockStillNamed() const;
    bool socketStillNamed() const;
    void watchFolder();
    bool makeSocket();
    void closeSocket();
    // The oldest served connection that has said nothing yet.
    std::deque<QLocalSocket *>::iterator firstIdleClient();
    void drop(std::deque<QLocalSocket *>::iterator client);
    void act(QLocalSocket *socket, const InstanceMessage &message);
    void acceptWaiting();
    void pauseAccepting(std::chrono::milliseconds delay);
    void resumeAccepting();
    void relisten();
    void serve(int descriptor);
    void read(QLocalSocket *socket);

    QString socketPath_;
    QString error_;
    int lock_ = -1;
    int listener_ = -1;
    // The socket file as bound, to tell it from a file someone put in its place.
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    bool answering_ = false;
    // Served connections, oldest first.
    std::deque<QLocalSocket *> clients_;
    QSocketNotifier *notifier_ = nullptr;
    QTimer *retry_ = nullptr;
    QFileSystemWatcher *watcher_ = nullptr;
    std::function<bool(const QByteArray &path)> openTaker_;
};
