/*
 * Exercises the single-instance handover end to end: a SingleInstance claims a lock beside a local
 * socket path, listens, then answers, and InstanceForwarder::forward carries a launch's message to
 * it and reports an Outcome such as handedOver, busy, notAnswering or gone. The calls must come in
 * the order claim, listen, startAnswering, and several tests stop between these steps on purpose
 * to see what a launch gets from a half-started instance. The helpers build fresh socket paths
 * under the test root, forward with a probe that tells a lock held elsewhere from no holder at
 * all, and write folders and files from raw bytes so that names which are not valid UTF-8 can be
 * used. Further tests cover PrivateRuntimeFolder's checks of where the socket may live and
 * FileNameBytes' reaching of byte names; two of them change XDG_RUNTIME_DIR and put it back.
 */
#include "app/InstanceForwarder.h"
#include "app/SingleInstance.h"
#include "platform/FileNameBytes.h"
#include "platform/PrivateRuntimeFolder.h"
#include "support/Await.h"
#include "support/IdleConnections.h"
#include "support/Patience.h"
#include "support/TestEnvironment.h"

#include <QCoroLocalSocket>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Id128 gives the UUID as plain hex digits with no braces or hyphens, so each call yields a new
// name, and one test's socket or lock file never meets another's.
QString freshSocketPath()
{
    return TestEnvironment::root() + QStringLiteral("/instance-") + QUuid::createUuid().toString(QUuid::Id128);
}

// The default patience for forward in these tests: two seconds for each of its two waits, which
// keeps a failing test short.
constexpr InstanceForwarder::Patience quick{2000ms, 2000ms};

// The running instance at a fresh path, answering; none when it could not be.
std::unique_ptr<SingleInstance> answeringInstance()
{
    // Returns null if the lock is held elsewhere or cannot be made, or if listening fails. Every
    // caller asserts against null before using the instance.
    auto instance = std::make_unique<SingleInstance>(freshSocketPath());
    if (instance->claim() != SingleInstance::Claim::taken || !instance->listen())
        return nullptr;
    instance->startAnswering();
    return instance;
}

InstanceForwarder::Outcome forward(const QString &path, const InstanceMessage &message,
                                   InstanceForwarder::Patience patience = quick)
{
    // The probe never claims. It only answers, through isClaimedElsewhere, whether some instance
    // holds the lock, so the forwarder can keep waiting for one that is starting and give up at
    // once when nobody holds it. It must outlive the await, because the lambda captures it by
    // reference.
    const SingleInstance probe(path);
    return await(InstanceForwarder::forward(path, message, patience, [&] { return probe.isClaimedElsewhere(); }));
}

// A connection that says `line` and reads the answer, without the launch's confirmation.
QByteArray sayWithoutConfirming(const QString &path, const QByteArray &line)
{
    // Returns "unconnected" when no connection is made within 2 s. Otherwise it returns whatever
    // arrived within 3 s, which is empty if the instance never answered.
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!await(qCoro(socket).waitForConnected(2000)))
        return "unconnected";
    socket.write(line);
    await(qCoro(socket).waitForReadyRead(3000));
    return socket.readAll();
}

// Makes `path` and every missing folder on the way from raw bytes.
bool makeFolders(const QByteArray &path)
{
    // The search starts at index 1 so that the leading '/' of an absolute path does not give an
    // empty prefix. For "/a/b/c" it makes "/a", then "/a/b", and the final call makes "/a/b/c".
    // EEXIST is accepted at each step, so existing folders and a repeat call both succeed.
    for (qsizetype slash = path.indexOf('/', 1); slash != -1; slash = path.indexOf('/', slash + 1)) {
        if (::mkdir(path.left(slash).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

bool writeBytes(const QByteArray &path, const QByteArray &content)
{
    // ::open takes the bytes as they are, with no conversion by the locale. O_TRUNC replaces any
    // earlier content, and O_CLOEXEC keeps the descriptor out of child processes.
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // There is one write call and no retry, so a short write counts as failure.
    const bool written = ::write(descriptor, content.constData(), size_t(content.size())) == content.size();
    ::close(descriptor);
    return written;
}

} // namespace

// Covers in turn: taking over a leftover socket name, exclusivity of the lock, delivery of both
// message kinds, refusal of malformed input, ignoring an open that was answered but never
// confirmed, and removal of the socket on close.
TEST(SingleInstanceTest, OneInstanceWinsReplacesAStaleSocketAndAnswersWellFormedMessagesOnly)
{
    const QString path = freshSocketPath();
    {
        // What a killed instance leaves behind: a socket file nobody listens on.
        QLocalServer killed;
        // Restricts the socket to its owner, like a real instance would.
        killed.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(killed.listen(path));
    }
    // Whatever the dead server left at the name, it is now opened for writing as a plain file, so
    // the claim below must succeed with an unusable entry already in place.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance first(path);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::taken);
    ASSERT_TRUE(first.listen()) << first.errorString().toStdString();
    first.startAnswering();
    // Masks out the owner bits: the socket must not be readable or writable by others, nor
    // readable by the group.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
    SingleInstance second(path);
    // The first instance still holds the lock, so a second claim on the same path must report
    // heldElsewhere rather than taking over.
    EXPECT_EQ(second.claim(), SingleInstance::Claim::heldElsewhere);
    EXPECT_TRUE(second.isClaimedElsewhere());

    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    // Both forwards are awaited before the spies are counted, so handedOver means the signals have
    // already been emitted.
    EXPECT_EQ(forward(path, InstanceMessage::reopenRequest()), InstanceForwarder::Outcome::handedOver);
    EXPECT_EQ(forward(path, InstanceMessage::openRequest("/tmp/x y.png")), InstanceForwarder::Outcome::handedOver);
    EXPECT_EQ(reopened.size(), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().toByteArray(), QByteArray("/tmp/x y.png"));

    for (const QByteArray &junk :
         {QByteArray("open relative\n"), QByteArray(InstanceMessage::maximumBytes + 10, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(await(qCoro(socket).waitForConnected(2000)));
        socket.write(junk);
        EXPECT_TRUE(await(qCoro(socket).waitForDisconnected(3000)));
        EXPECT_FALSE(socket.readAll().contains("ok"));
    }
    // Answered, but never confirmed: the launch gave up and said so, so nothing happens.
    EXPECT_EQ(sayWithoutConfirming(path, "open /tmp/given-up.png\n"), QByteArray("ok\n"));
    // A later reopen still gets through, and the open count stays at 1, so the unconfirmed open
    // was dropped and did not block the connections after it.
    EXPECT_EQ(forward(path, InstanceMessage::reopenRequest()), InstanceForwarder::Outcome::handedOver);
    EXPECT_EQ(reopened.size(), 2);
    EXPECT_EQ(opened.size(), 1);

    // close must remove the socket file, so that the next launch does not meet a leftover name.
    first.close();
    EXPECT_FALSE(QFile::exists(path)) << "the socket goes with the instance";
}

TEST(SingleInstanceTest, ALaunchWaitsForAStartingInstanceAndOneThatGivesUpIsNeverActedOn)
{
    const QString path = freshSocketPath();
    SingleInstance instance(path);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::taken);
    QSignalSpy opened(&instance, &SingleInstance::openRequested);

    // Holds the lock, listens only after longer than the old fixed wait of two seconds.
    QTimer::singleShot(2500ms, [&] {
        ASSERT_TRUE(instance.listen());
        instance.startAnswering();
    });
    EXPECT_EQ(forward(path, InstanceMessage::openRequest("/tmp/late.png"), {10s, 10s}),
              InstanceForwarder::Outcome::handedOver);
    ASSERT_EQ(opened.size(), 1);

    // Listening but not answering yet (its event loop is not running): the
    // launch gives up, and the instance, answering later, must not act on it.
    SingleInstance starting(freshSocketPath());
    ASSERT_EQ(starting.claim(), SingleInstance::Claim::taken);
    ASSERT_TRUE(starting.listen());
    QSignalSpy startingOpened(&starting, &SingleInstance::openRequested);
    // With only 300 ms in its second wait, the launch gives up and reports notAnswering, even
    // though the connection itself succeeded.
    EXPECT_EQ(forward(starting.socketPath(), InstanceMessage::openRequest("/tmp/lost.png"), {2s, 300ms}),
              InstanceForwarder::Outcome::notAnswering);
    starting.startAnswering();
    // Taken after the lost one, which waits in the queue before it.
    EXPECT_EQ(forward(starting.socketPath(), InstanceMessage::openRequest("/tmp/after.png")),
              InstanceForwarder::Outcome::handedOver);
    ASSERT_EQ(startingOpened.size(), 1);
    EXPECT_EQ(startingOpened.first().first().toByteArray(), QByteArray("/tmp/after.png"));

    // Nobody holds the lock: no waiting for a listener that will never come
    // (how soon it gives up is measured by ravelond-instance-give-up).
    EXPECT_EQ(forward(freshSocketPath(), InstanceMessage::reopenRequest(), {30s, 30s}),
              InstanceForwarder::Outcome::gone);
}

TEST(SingleInstanceTest, ALaunchSucceedsOnlyOnceTheInstanceActedAndOneThatCouldNotListenAtFirstKeepsTrying)
{
    // acted is the number of openRequested emissions. The value -1 marks a setup that could not be
    // arranged, and it never equals an expected count, so such a case fails instead of passing by
    // accident.
    struct Result {
        InstanceForwarder::Outcome outcome;
        qsizetype acted;
    };
    const struct {
        const char *name;
        std::function<Result(const QString &path)> run;
        Result expected;
    } cases[] = {
        {"its socket's name was taken when it started",
         [](const QString &path) {
             // A folder is made at the socket's name after the claim, so that listen fails. rmdir
             // then frees the name, and the forward can only succeed if the instance keeps trying
             // to listen after startAnswering. If listen succeeds anyway, the case reports gone
             // and -1 and fails.
             SingleInstance instance(path);
             QSignalSpy opened(&instance, &SingleInstance::openRequested);
             if (instance.claim() != SingleInstance::Claim::taken ||
                 ::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
                 return Result{InstanceForwarder::Outcome::gone, -1};
             const bool listened = instance.listen();
             instance.startAnswering();
             ::rmdir(QFile::encodeName(path).constData());
             if (listened)
                 return Result{InstanceForwarder::Outcome::gone, -1};
             return Result{forward(path, InstanceMessage::openRequest("/tmp/later.png"), {10s, 10s}), opened.size()};
         },
         {InstanceForwarder::Outcome::handedOver, 1}},
        {"it stopped waiting before the launch confirmed",
         [](const QString &path) {
             // As an instance whose patience ran out: "ok", then the connection ends.
             QLocalServer impatient;
             // This is a bare QLocalServer with no lock, so the forward below gets no
             // isClaimedElsewhere check beyond its default argument's probe.
             if (!impatient.listen(path))
                 return Result{InstanceForwarder::Outcome::gone, -1};
             QObject::connect(&impatient, &QLocalServer::newConnection, [&] {
                 QLocalSocket *socket = impatient.nextPendingConnection();
                 QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                     // The server waits for a whole line before answering, as a real instance
                     // reads one message per line.
                     if (!socket->canReadLine())
                         return;
                     socket->readAll();
                     socket->write("ok\n");
                     socket->flush();
                     socket->disconnectFromServer();
                 });
             });
             // acted is fixed at 0: with no SingleInstance here, nothing could have acted, and the
             // launch must not count the bare "ok" as a handover.
             return Result{forward(path, InstanceMessage::openRequest("/tmp/dropped.png")), 0};
         },
         {InstanceForwarder::Outcome::notAnswering, 0}},
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.name);
        // Each case gets its own fresh path, so a name left taken by one case cannot disturb the
        // next.
        const Result result = example.run(freshSocketPath());
        EXPECT_EQ(result.outcome, example.expected.outcome);
        EXPECT_EQ(result.acted, example.expected.acted);
    }
}

TEST(SingleInstanceTest, AnInstanceThatNeverAnswersIsGivenUpOnInTime)
{
    const QString path = freshSocketPath();
    // The server accepts connections but has no handler for them, so no byte is ever read or
    // written back.
    QLocalServer hung; // accepts, never reads
    ASSERT_TRUE(hung.listen(path));
    // How soon is measured by ravelond-instance-give-up.
    EXPECT_EQ(await(InstanceForwarder::forward(path, InstanceMessage::reopenRequest(), {300ms, 300ms}, {})),
              InstanceForwarder::Outcome::notAnswering);
}

TEST(SingleInstanceTest, AnyFileNameLinuxAllowsIsHandedOverAsItsBytes)
{
    // Checks that open requests carry file names as raw bytes, through the socket and out of
    // openRequested, and that FileNameBytes::reach turns those bytes into a path QFile can open
    // whatever the locale.
    const std::unique_ptr<SingleInstance> answering = answeringInstance();
    ASSERT_NE(answering, nullptr);
    SingleInstance &instance = *answering;
    const QString path = instance.socketPath();
    QSignalSpy opened(&instance, &SingleInstance::openRequested);

    const QByteArray root = QFile::encodeName(TestEnvironment::root());
    // A Latin-1 name, not valid UTF-8; and a path of about 4 KB, nearly all of it non-ASCII.
    QByteArray deep = root + "/deep";
    // Each pass adds a '/' and 100 "ü", each two bytes in UTF-8, so 201 bytes per segment. The
    // loop stops at the first length of 3900 or more, which leaves the path near 4 KB.
    while (deep.size() < 3900)
        deep += '/' + QStringLiteral("ü").repeated(100).toUtf8();
    const QByteArray files[] = {root + "/caf\xe9 cr\xe8me.png", deep + "/\xc3\xa9t\xc3\xa9.png"};
    ASSERT_TRUE(makeFolders(deep));
    for (const QByteArray &file : files) {
        SCOPED_TRACE(file.size());
        // Taking content from the name's last 20 bytes gives each file distinct content, so
        // reading it back shows which file was reached.
        const QByteArray content = "the bytes of " + file.right(20);
        ASSERT_TRUE(writeBytes(file, content));
        ASSERT_EQ(forward(path, InstanceMessage::openRequest(file)), InstanceForwarder::Outcome::handedOver);
        ASSERT_EQ(opened.size(), 1);
        // takeFirst empties the spy again, so the size check stays at 1 on the next pass.
        EXPECT_EQ(opened.takeFirst().first().toByteArray(), file);
        // What the import is given opens the same file, whatever the locale makes of its name.
        const FileNameBytes::Reached path = FileNameBytes::reach(file);
        QFile reached(path.path);
        ASSERT_TRUE(reached.open(QIODevice::ReadOnly)) << reached.fileName().toStdString();
        EXPECT_EQ(reached.readAll(), content);
    }
    // A name that is already plain text comes back unchanged.
    EXPECT_EQ(FileNameBytes::reach("/tmp/plain name.png").path, QStringLiteral("/tmp/plain name.png"));

    // Held, a path names its own file however many other such names are reached meanwhile.
    const FileNameBytes::Reached held = FileNameBytes::reach(files[0]);
    for (int other = 0; other < 40; ++other) {
        const QByteArray name = root + "/other\xe9" + QByteArray::number(other) + ".png";
        ASSERT_TRUE(writeBytes(name, "another file"));
        EXPECT_FALSE(FileNameBytes::reach(name).path.isEmpty());
    }
    QFile still(held.path);
    ASSERT_TRUE(still.open(QIODevice::ReadOnly));
    EXPECT_EQ(still.readAll(), "the bytes of " + files[0].right(20));
}

// A separate instance_host process runs with very few descriptors (the "48" argument). It is
// flooded with idle connections until accepts fail, and then it must still take a real launch's
// open request.
TEST(SingleInstanceTest, TheInstanceKeepsListeningAfterItRanOutOfDescriptors)
{
#if defined(__SANITIZE_ADDRESS__)
    // UBSan's type checks open a pipe of their own, and fail once the host has no descriptor left.
    GTEST_SKIP() << "needs a build without sanitizers";
#endif
    // Room for the connections below, in this process.
    ASSERT_TRUE(IdleConnections::allowOpenFiles(1200));

    const QString path = freshSocketPath();
    QProcess host;
    // RAVELOND_TEST_BINARY_DIR must name the folder that holds instance_host. If it does not, the
    // process never prints and the 20 s wait below fails.
    host.start(qEnvironmentVariable("RAVELOND_TEST_BINARY_DIR") + QStringLiteral("/instance_host"),
               {path, QStringLiteral("48")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.canReadLine(); }, 20000));
    ASSERT_EQ(host.readLine(), QByteArray("listening\n"));

    // 1100 connections, of which more than 1000 must be made. Each one takes a descriptor in this
    // process, which is covered by the 1200 allowed above.
    IdleConnections connections(path, 1100);
    EXPECT_GT(connections.size(), 1000);
    // The instance takes what it can; with 48 descriptors most accepts fail.
    QTest::qWait(500);
    // Once the flood has gone, the instance must accept again.
    connections.close();

    const SingleInstance probe(path);
    // instance_host reports each open it took on its standard output, which is read back below.
    EXPECT_EQ(await(InstanceForwarder::forward(path, InstanceMessage::openRequest("/tmp/after-the-flood.png"),
                                               {10s, 10s}, [&] { return probe.isClaimedElsewhere(); })),
              InstanceForwarder::Outcome::handedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.canReadLine(); }, 10000));
    EXPECT_EQ(host.readLine(), QByteArray("open /tmp/after-the-flood.png\n"));
    // The host does not exit on its own, so it is killed, and then waited for so that no process
    // outlives the test.
    host.kill();
    host.waitForFinished(5000);
}

TEST(SingleInstanceTest, ASocketPathTooLongOrAFolderOthersCouldReachIsRefusedWithTheReason)
{
    // The socket name is over 120 bytes, longer than a Unix socket address can hold on Linux. The
    // claim only needs the lock file, so it succeeds, while listen fails with a message about the
    // length in bytes.
    SingleInstance tooLong(TestEnvironment::root() + QLatin1Char('/') + QStringLiteral("x").repeated(120));
    ASSERT_EQ(tooLong.claim(), SingleInstance::Claim::taken);
    EXPECT_FALSE(tooLong.listen());
    EXPECT_TRUE(tooLong.errorString().contains(QStringLiteral("bytes long"))) << tooLong.errorString().toStdString();

    const QDir root(TestEnvironment::root());
    const QString good = root.filePath(QStringLiteral("fresh-folder"));
    // An empty string from prepare means success. It made the missing folder with owner-only
    // permissions.
    EXPECT_EQ(PrivateRuntimeFolder::prepare(good), QString());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(good).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    const QString open = root.filePath(QStringLiteral("open-folder"));
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0777), 0);
    // chmod after mkdir makes the mode really 0777, because the umask can remove bits from the
    // mode given to mkdir.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString link = root.filePath(QStringLiteral("link-folder"));
    // The link points at the good folder, so it is refused for being a link, not for what it
    // points to.
    ASSERT_TRUE(QFile::link(good, link));
    const QString file = root.filePath(QStringLiteral("plain-file"));
    ASSERT_TRUE(writeBytes(QFile::encodeName(file), "x"));
    struct Case {
        QString path;
        const char *problem;
    } cases[] = {{open, "open to other users"}, {link, "symbolic link"}, {file, "not a folder"}};
    // prepare returns a reason rather than a flag, and each refusal must name its own problem.
    for (const Case &refused : cases)
        EXPECT_TRUE(PrivateRuntimeFolder::prepare(refused.path).contains(QLatin1String(refused.problem)))
            << PrivateRuntimeFolder::prepare(refused.path).toStdString();

    // Another user's folder can only be made by root.
    if (::geteuid() == 0) {
        const QString theirs = root.filePath(QStringLiteral("their-folder"));
        ASSERT_EQ(::mkdir(QFile::encodeName(theirs).constData(), 0700), 0);
        // Changing ownership to another uid needs root, which is why this case runs only under
        // geteuid() == 0.
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        EXPECT_TRUE(PrivateRuntimeFolder::prepare(theirs).contains(QStringLiteral("another user")));
    }

    // Without a session folder, one of our own in the temporary directory.
    const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
    // Without XDG_RUNTIME_DIR, resolve must fall back to a folder of its own in the temporary
    // directory, named with the effective user id. The variable is put back before the checks, so
    // a failing expectation does not leave it unset for later tests.
    qunsetenv("XDG_RUNTIME_DIR");
    const PrivateRuntimeFolder::Choice fallback = PrivateRuntimeFolder::resolve();
    qputenv("XDG_RUNTIME_DIR", session);
    EXPECT_EQ(fallback.problem, QString());
    EXPECT_EQ(fallback.path, TestEnvironment::temporaryDirectory() + QStringLiteral("/app.ravelond.Ravelond-") +
                                 QString::number(::geteuid()));
}

// Checks that when the lock file cannot be created at all, claim gives unavailable and not
// heldElsewhere, so a launch does not wait for an instance that cannot exist.
TEST(SingleInstanceTest, ALockThatCannotBeMadeIsToldApartFromOneHeldElsewhere)
{
    const QString root = TestEnvironment::root();
    const QString plainFile = root + QStringLiteral("/not-a-folder");
    ASSERT_TRUE(writeBytes(QFile::encodeName(plainFile), "x"));
    const struct {
        const char *name;
        QString folder;
    } unusable[] = {{"a missing folder", root + QStringLiteral("/gone-at-logout")}, {"a regular file", plainFile}};
    for (const auto &example : unusable) {
        SCOPED_TRACE(example.name);
        // socketPathIn places the socket, and so the lock file beside it, inside the given folder.
        // Both cases therefore make creating the lock fail.
        SingleInstance instance(SingleInstance::socketPathIn(example.folder));
        EXPECT_EQ(instance.claim(), SingleInstance::Claim::unavailable);
        EXPECT_TRUE(instance.errorString().contains(QStringLiteral("lock file")))
            << instance.errorString().toStdString();
        // An unusable lock must not read as held elsewhere, or a launch would wait for a listener
        // that never comes.
        EXPECT_FALSE(instance.isClaimedElsewhere());
    }
}

TEST(SingleInstanceTest, AHandOverWhoseOutcomeIsKnownBeforeTheEventLoopRunsStillEndsIt)
{
    // Nobody holds the lock and nothing listens: the outcome is known at once.
    bool guardFired = false;
    // The guard ends the event loop after Patience::untilHung if forwardInEventLoop leaves it
    // running. guardFired then shows that the loop did not end itself.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        QCoreApplication::exit(0);
    });
    guard.start(Patience::untilHung);
    const QString path = freshSocketPath();
    const SingleInstance probe(path);
    // The outcome is settled before the event loop starts, and forwardInEventLoop must still
    // return gone rather than spin until something outside ends the loop.
    EXPECT_EQ(InstanceForwarder::forwardInEventLoop(path, InstanceMessage::reopenRequest(), quick,
                                                    [&] { return probe.isClaimedElsewhere(); }),
              InstanceForwarder::Outcome::gone);
    EXPECT_FALSE(guardFired) << "the event loop ran until something else ended it";
}

// Checks that when the running instance cannot take an open right now, the launch gets
// Outcome::busy and openRequested stays silent, while a plain reopen still goes through.
TEST(SingleInstanceTest, AnImageTheInstanceCannotTakeNowIsAnsweredBusyNeverHandedOver)
{
    const std::unique_ptr<SingleInstance> answering = answeringInstance();
    ASSERT_NE(answering, nullptr);
    SingleInstance &instance = *answering;
    const QString path = instance.socketPath();
    QSignalSpy opened(&instance, &SingleInstance::openRequested);
    bool busy = true;
    QList<QByteArray> offered;
    // The taker sees every offered open. It returns false while busy, and the launch then gets
    // busy and openRequested is not emitted.
    instance.setOpenTaker([&](const QByteArray &file) {
        offered << file;
        return !busy;
    });
    EXPECT_EQ(forward(path, InstanceMessage::openRequest("/tmp/second.png")), InstanceForwarder::Outcome::busy);
    EXPECT_EQ(opened.size(), 0);
    // A reopen does not go through the taker, which is why offered below holds only the two opens.
    EXPECT_EQ(forward(path, InstanceMessage::reopenRequest()), InstanceForwarder::Outcome::handedOver)
        << "a plain reopen is never refused";
    busy = false;
    EXPECT_EQ(forward(path, InstanceMessage::openRequest("/tmp/third.png")), InstanceForwarder::Outcome::handedOver);
    EXPECT_EQ(offered, (QList<QByteArray>{"/tmp/second.png", "/tmp/third.png"}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().toByteArray(), QByteArray("/tmp/third.png"));
}

TEST(SingleInstanceTest, ARemovedSocketOrLockIsMadeAgainByTheRunningInstance)
{
    const QString path = freshSocketPath();
    SingleInstance instance(path);
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::taken);
    ASSERT_TRUE(instance.listen());
    const QString lock = path + QStringLiteral(".lock");
    // Removed even before the instance answers (while it starts).
    ASSERT_TRUE(QFile::remove(path));
    instance.startAnswering();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, Patience::untilHung)) << "the socket is back";
    EXPECT_EQ(forward(path, InstanceMessage::reopenRequest()), InstanceForwarder::Outcome::handedOver);

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, Patience::untilHung)) << "the socket is back";
    EXPECT_EQ(forward(path, InstanceMessage::reopenRequest()), InstanceForwarder::Outcome::handedOver);

    // With the lock file gone, the instance must make it again, so a later claim still sees the
    // lock held.
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(lock); }, Patience::untilHung)) << "the lock is back";
    SingleInstance second(path);
    EXPECT_EQ(second.claim(), SingleInstance::Claim::heldElsewhere) << "no second instance";

    // Both at once, the socket's name taken by a plain file meanwhile.
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(writeBytes(QFile::encodeName(path), "someone's file"));
    // The lock and the socket go at the same time, and a plain file now takes the socket's name.
    // The launch is retried with short waits, each call of the lambda being a new forward, until
    // the instance has recovered both.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return forward(path, InstanceMessage::reopenRequest(), {200ms, 2000ms}) ==
                   InstanceForwarder::Outcome::handedOver;
        },
        Patience::untilHung));
    EXPECT_EQ(second.claim(), SingleInstance::Claim::heldElsewhere);
}

TEST(SingleInstanceTest, AFloodOfIdleConnectionsDoesNotKeepALaunchOut)
{
    // Room in this process for 1500 client sockets plus the ends the instance accepts, which live
    // in the same process.
    ASSERT_TRUE(IdleConnections::allowOpenFiles(3200));
    const std::unique_ptr<SingleInstance> answering = answeringInstance();
    ASSERT_NE(answering, nullptr);
    SingleInstance &instance = *answering;
    const QString path = instance.socketPath();
    QSignalSpy opened(&instance, &SingleInstance::openRequested);

    // Made all at once, and made while the instance takes them.
    const IdleConnections queued(path, 1000);
    EXPECT_EQ(queued.size(), 1000);
    std::vector<std::unique_ptr<IdleConnections>> trickled;
    for (int batch = 0; batch < 10; ++batch) {
        trickled.push_back(std::make_unique<IdleConnections>(path, 50));
        EXPECT_EQ(trickled.back()->size(), 50);
        // Between batches, processEvents lets the instance accept some connections while more keep
        // arriving.
        QCoreApplication::processEvents();
    }
    // The launch's patience against a flood the instance would take 2 s a hundred and twenty-eight at a time.
    EXPECT_EQ(forward(path, InstanceMessage::openRequest("/tmp/through-the-flood.png"), {10s, 10s}),
              InstanceForwarder::Outcome::handedOver);
    EXPECT_EQ(opened.size(), 1);
}

TEST(SingleInstanceTest, ARuntimeFolderFromTheSessionIsCheckedLikeOurOwnAndPassedOverWhenUnsafe)
{
    const QDir root(TestEnvironment::root());
    const QString shared = root.filePath(QStringLiteral("shared-1777"));
    ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0700), 0);
    // The mode 01777 (open to all, with the sticky bit) is set by chmod because mkdir's mode is
    // reduced by the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString file = root.filePath(QStringLiteral("runtime-file"));
    ASSERT_TRUE(writeBytes(QFile::encodeName(file), "x"));
    const QString own = TestEnvironment::temporaryDirectory() + QStringLiteral("/app.ravelond.Ravelond-") +
                        QString::number(::geteuid());
    struct Case {
        QString session;
        const char *problem;
    };
    // Each session folder that is not acceptable must be passed over for our own, with a
    // passedOver text naming why. A missing folder gives "cannot be read".
    QList<Case> cases = {{shared, "open to other users"},
                         {root.filePath(QStringLiteral("gone-at-logout")), "cannot be read"},
                         {file, "not a folder"}};
    if (::geteuid() == 0) {
        const QString theirs = root.filePath(QStringLiteral("their-runtime"));
        ASSERT_EQ(::mkdir(QFile::encodeName(theirs).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        cases.append({theirs, "another user"});
    }
    const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
    for (const Case &example : cases) {
        SCOPED_TRACE(example.problem);
        // encodeName gives the folder's name as file-system bytes, which is how the variable is
        // read back.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(example.session));
        const PrivateRuntimeFolder::Choice choice = PrivateRuntimeFolder::resolve();
        EXPECT_EQ(choice.path, own);
        EXPECT_TRUE(choice.passedOver.contains(QLatin1String(example.problem))) << choice.passedOver.toStdString();
    }
    // A folder that passes prepare is taken as is when the session points at it.
    const QString good = root.filePath(QStringLiteral("good-runtime"));
    ASSERT_EQ(PrivateRuntimeFolder::prepare(good), QString());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(good));
    EXPECT_EQ(PrivateRuntimeFolder::resolve().path, good);
    qputenv("XDG_RUNTIME_DIR", session);
}

// Checks that when another launch takes over the lock, the first instance gives up the socket's
// name, so new launches reach the second one.
TEST(SingleInstanceTest, AnInstanceWhoseLockWentToAnotherLeavesTheSocketsNameToIt)
{
    const std::unique_ptr<SingleInstance> first = answeringInstance();
    ASSERT_NE(first, nullptr);
    const QString path = first->socketPath();
    QSignalSpy firstReopened(first.get(), &SingleInstance::reopenRequested);
    // The lock file went, and another launch made a new one before the first noticed.
    ASSERT_TRUE(QFile::remove(path + QStringLiteral(".lock")));
    SingleInstance second(path);
    ASSERT_EQ(second.claim(), SingleInstance::Claim::taken);
    ASSERT_TRUE(second.listen());
    second.startAnswering();
    QSignalSpy secondReopened(&second, &SingleInstance::reopenRequested);
    // The first instance is made to check for removed files now. Seeing its lock taken by someone
    // else, it must not make the socket again, so that the reopen below reaches only the second.
    first->restoreRemovedFiles();
    EXPECT_EQ(forward(path, InstanceMessage::reopenRequest()), InstanceForwarder::Outcome::handedOver);
    EXPECT_EQ(secondReopened.size(), 1);
    EXPECT_EQ(firstReopened.size(), 0) << "the first took the socket's name back";
}
