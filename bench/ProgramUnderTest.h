#pragma once

// What the benchmarks that start the real program share: a private home for
// each launch, the event loop run until a state is reached, a picture of text
// to hand it, the load and the processor time of a process.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include <unistd.h>

namespace ProgramUnderTest {

// Runs the event loop until `condition` holds or `milliseconds` pass,
// checking every millisecond.
template <typename Condition>
bool waitFor(Condition condition, int milliseconds)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

// Settings of its own under `home`: no welcome window, no sound.
inline void prepareHome(const QString &home)
{
    QDir().mkpath(home + QStringLiteral("/config"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile settings(home + QStringLiteral("/config/app.ravelond.Ravelond.conf"));
    settings.open(QIODevice::WriteOnly);
    settings.write("[General]\nhasSeenWelcome=true\nplaySound=false\n");
}

// This process's environment with its home, settings, data and runtime
// folders under `home`.
inline QProcessEnvironment environmentAt(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    return environment;
}

// A prepared home and the environment that points there.
inline QProcessEnvironment privateEnvironment(const QString &home)
{
    prepareHome(home);
    return environmentAt(home);
}

// `text` in 48 px DejaVu Sans on white, saved as a PNG in `folder` under a
// name made of its words.
inline QString writeTextImage(const QString &folder, const QString &text)
{
    QImage image(700, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    const QString path = QDir(folder).filePath(text.simplified().replace(QLatin1Char(' '), QLatin1Char('-')) + ".png");
    image.save(path);
    return path;
}

// The load average over the last minute, five and fifteen, as uptime prints it.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

// A process's time on the processors so far, user and system, in seconds.
inline double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The X server this process draws on: the Xvfb whose arguments name $DISPLAY.
inline qint64 xServerPid()
{
    const QByteArray display = qgetenv("DISPLAY").split('.').first();
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = commandLine.readAll().split('\0');
        if (arguments.first().endsWith("Xvfb") && arguments.contains(display))
            return pid.toLongLong();
    }
    return 0;
}

#ifdef RAVELOND_SOURCE_DIR
// Runs this benchmark again as `arguments` ("--inside" first) on an Xvfb
// server of its own at 1440 x 900, with the window manager and tray the tests
// use, on a session bus of its own where there is one to start (the peers
// that talk to their daemon over it need it), and gives its exit code.
inline int runInOwnSession(int argc, char **argv, const QStringList &arguments)
{
    QCoreApplication app(argc, argv);
    QStringList command{QStringLiteral("xvfb-run"),
                        QStringLiteral("-a"),
                        QStringLiteral("-s"),
                        QStringLiteral("-screen 0 1440x900x24 -nolisten tcp"),
                        QStringLiteral(RAVELOND_SOURCE_DIR "/tests/support/x11-session.sh"),
                        QString::fromLocal8Bit(argv[0])};
    if (!QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
        command = QStringList{QStringLiteral("dbus-run-session"), QStringLiteral("--")} + command;
    QProcess inside;
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    inside.start(command.first(), command.mid(1) + arguments);
    inside.waitForFinished(-1);
    return inside.exitCode();
}
#endif

} // namespace ProgramUnderTest
