#include "app/LaunchNotice.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readToEnd(int descriptor)
{
    QByteArray read;
    char buffer[64];
    ssize_t count = 0;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0)
        read.append(buffer, count);
    return read;
}

// What a descriptor refers to, to tell whether it still is the same stream.
std::pair<dev_t, ino_t> identity(int descriptor)
{
    struct stat stream {};
    ::fstat(descriptor, &stream);
    return {stream.st_dev, stream.st_ino};
}

bool isNullDevice(int descriptor)
{
    struct stat stream {};
    struct stat null {};
    return ::fstat(descriptor, &stream) == 0 && ::stat("/dev/null", &null) == 0 && stream.st_rdev == null.st_rdev &&
           S_ISCHR(stream.st_mode);
}

} // namespace

TEST(LaunchNoticeTest, NoLauncherWaitsWithoutADescriptorOfItsOwn)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    const auto terminal = identity(STDERR_FILENO);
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

    int saved[3];
    for (int stream = 0; stream < 3; ++stream)
        saved[stream] = ::dup(stream);
    notice.started();
    notice.started();
    const bool leftTerminal = isNullDevice(STDIN_FILENO) && isNullDevice(STDOUT_FILENO) && isNullDevice(STDERR_FILENO);
    for (int stream = 0; stream < 3; ++stream) {
        ::dup2(saved[stream], stream);
        ::close(saved[stream]);
    }
    EXPECT_TRUE(leftTerminal);
    EXPECT_FALSE(notice.launcherWaits());
    EXPECT_EQ(readToEnd(ends[0]), QByteArray("started\n")) << "one line, then the end of the pipe";
    ::close(ends[0]);
}
