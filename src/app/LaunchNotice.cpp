#include "app/LaunchNotice.h"

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

LaunchNotice LaunchNotice::fromEnvironment()
{
    const QByteArray named = qgetenv(variable);
    qunsetenv(variable);
    bool isNumber = false;
    const int descriptor = named.toInt(&isNumber);
    // 0 to 2 are the standard streams, never a pipe of the launcher's own.
    if (!isNumber || descriptor <= STDERR_FILENO || ::fcntl(descriptor, F_SETFD, FD_CLOEXEC) != 0)
        return LaunchNotice(-1);
    return LaunchNotice(descriptor);
}

LaunchNotice::~LaunchNotice()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void LaunchNotice::started()
{
    if (descriptor_ < 0)
        return;
    tellLauncher();
    ::close(descriptor_);
    descriptor_ = -1;
    leaveTerminal();
}

void LaunchNotice::tellLauncher()
{
    // A launcher interrupted meanwhile has closed its end: the write then
    // fails instead of raising SIGPIPE, which would end the program.
    sigset_t brokenPipe;
    sigset_t previous;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &previous);
    static constexpr char line[] = "started\n";
    if (::write(descriptor_, line, sizeof line - 1) < 0 && errno == EPIPE) {
        const timespec none{};
        sigtimedwait(&brokenPipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void LaunchNotice::leaveTerminal()
{
    std::fflush(nullptr);
    const int nullDevice = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nullDevice < 0)
        return;
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(nullDevice, stream);
    ::close(nullDevice);
}
