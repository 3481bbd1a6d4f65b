/*
 * Tests LaunchNotice, which reads a descriptor number from an environment variable and removes the
 * variable. On started() it writes one line to that descriptor and points the standard streams at
 * /dev/null. The first test feeds values that name no usable descriptor. The second hands it a
 * real pipe and checks the message, the close-on-exec flag and the detached streams.
 */
#include "app/LaunchNotice.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a descriptor (or, given none, the null device) refers to.
std::pair<dev_t, ino_t> identity(int descriptor = -1)
{
    // Zero-initialised, so a failed stat or fstat yields {0, 0} instead of indeterminate fields.
    struct stat file {};
    if (descriptor < 0)
        ::stat("/dev/null", &file);
    else
        ::fstat(descriptor, &file);
    return {file.st_dev, file.st_ino};
}

} // namespace

TEST(LaunchNoticeTest, NoLauncherWaitsWithoutADescriptorOfItsOwn)
{
    // The write end is closed at once, so its number names a descriptor that no longer exists,
    // which is the fourth case below.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    const auto terminal = identity(STDERR_FILENO);
    // Unset, the terminal's stderr, a non-number and a closed descriptor: none of these counts as
    // a waiting launcher, and the variable is gone afterwards in each case.
    for (const QByteArray &named : {QByteArray(), QByteArray("2"), QByteArray("three"), QByteArray::number(ends[1])}) {
        if (named.isNull())
            qunsetenv(LaunchNotice::variable);
        else
            qputenv(LaunchNotice::variable, named);
        LaunchNotice notice = LaunchNotice::fromEnvironment();
        EXPECT_FALSE(notice.launcherWaits()) << named.constData();
        EXPECT_FALSE(qEnvironmentVariableIsSet(LaunchNotice::variable));
        notice.started();
        EXPECT_EQ(identity(STDERR_FILENO), terminal) << "the terminal stays";
    }
    ::close(ends[0]);
}

TEST(LaunchNoticeTest, TheLauncherHearsOnceThatTheProgramStartedAndTheTerminalIsLeft)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    qputenv(LaunchNotice::variable, QByteArray::number(ends[1]));
    LaunchNotice notice = LaunchNotice::fromEnvironment();
    ASSERT_TRUE(notice.launcherWaits());
    EXPECT_FALSE(qEnvironmentVariableIsSet(LaunchNotice::variable)) << "child processes never see it";
    EXPECT_TRUE(::fcntl(ends[1], F_GETFD) & FD_CLOEXEC) << "nor inherit the pipe";

    // started() replaces the real standard streams, so copies are kept and restored before any
    // assertion needs to print.
    int saved[3];
    for (int stream = 0; stream < 3; ++stream)
        saved[stream] = ::dup(stream);
    notice.started();
    // Called twice to show the second call writes nothing more.
    notice.started();
    const bool leftTerminal = identity(STDIN_FILENO) == identity() && identity(STDOUT_FILENO) == identity() &&
                              identity(STDERR_FILENO) == identity();
    for (int stream = 0; stream < 3; ++stream) {
        ::dup2(saved[stream], stream);
        ::close(saved[stream]);
    }
    EXPECT_TRUE(leftTerminal);
    EXPECT_FALSE(notice.launcherWaits());
    QFile launcher;
    // readAll returns only at end of file, which needs the write end closed, so this also shows
    // started() closed the pipe after its one line.
    ASSERT_TRUE(launcher.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(launcher.readAll(), QByteArray("started\n")) << "one line, then the end of the pipe";
}
