// The welcome window's cost as a user's machine pays it: the real program
// launched with its welcome window on a 1440 x 900 Xvfb server with openbox
// and trayer, its processor time and the X server's (from their /proc
// schedstat files, to the nanosecond) and its wake-ups, over 20 stretches of
// a second each, once its idle work after the launch is done, while the
// window is open, while it is minimised and while
// another window covers it; median and p95 of the share of one core, the
// load average beside them. Peer in the same session: CopyQ with its main
// window shown and then minimised, a window that draws only when asked.
//
// With RAVELOND_BENCH_EVERY_STRETCH set, each stretch's figures go to the
// standard error. Run it as is: it starts `xvfb-run -a` itself (needs xvfb, openbox, trayer,
// xdotool, and copyq: `scripts/install-deps.sh bench`).
#include "ProgramUnderTest.h"
#include "ScreenWatch.h"
#include "Statistics.h"
#include "ThreadSwitches.h"

#include "app/WindowController.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

constexpr int stretches = 20;
constexpr int stretchMs = 1000;

// The nanoseconds each thread of a process has run so far, by thread.
QHash<QString, double> runByThread(qint64 pid)
{
    QHash<QString, double> run;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            run.insert(task, schedstat.readAll().split(' ').first().toDouble());
    }
    return run;
}

// What the threads that lived through both counts did between them (a
// thread that ends takes its count with it).
template <typename Count>
Count between(const QHash<QString, Count> &before, const QHash<QString, Count> &after)
{
    Count total = 0;
    for (auto thread = after.cbegin(); thread != after.cend(); ++thread) {
        if (before.contains(thread.key()))
            total += thread.value() - before.value(thread.key());
    }
    return total;
}

// How often each thread of a process has been switched out so far, by thread.
QHash<QString, qint64> switchesByThread(qint64 pid)
{
    return ThreadSwitches::byThread(pid, {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"});
}

struct Share {
    std::vector<double> program;
    std::vector<double> withServer;
    double wakeUpsPerSecond = 0;
};

// `stretches` stretches of `stretchMs`: the program's share of a core, and
// with the X server's.
Share measure(qint64 pid, qint64 server)
{
    Share share;
    const QHash<QString, qint64> wokenBefore = switchesByThread(pid);
    for (int stretch = 0; stretch < stretches; ++stretch) {
        const QHash<QString, double> program = runByThread(pid);
        const QHash<QString, double> xServer = runByThread(server);
        QTest::qWait(stretchMs);
        const double ownShare = 100 * between(program, runByThread(pid)) / (stretchMs * 1e6);
        share.program.push_back(ownShare);
        share.withServer.push_back(ownShare + 100 * between(xServer, runByThread(server)) / (stretchMs * 1e6));
        if (qEnvironmentVariableIsSet("RAVELOND_BENCH_EVERY_STRETCH"))
            std::fprintf(stderr, "  stretch %2d: %5.2f %%, with the X server %5.2f %%\n", stretch, ownShare,
                         share.withServer.back());
    }
    share.wakeUpsPerSecond = double(between(wokenBefore, switchesByThread(pid))) / (stretches * stretchMs / 1000.0);
    return share;
}

void print(const char *what, const Share &share, double target)
{
    const double withServer = Statistics::median(share.withServer);
    std::printf("  %-34s %5.2f %% (p95 %5.2f %%)  with the X server %5.2f %% (p95 %5.2f %%)  %6.0f wake-ups/s", what,
                Statistics::median(share.program), Statistics::percentile(share.program, 0.95), withServer,
                Statistics::percentile(share.withServer, 0.95), share.wakeUpsPerSecond);
    if (target > 0)
        std::printf("  target <= %.1f %%: %s", target, withServer <= target ? "met" : "MISSED");
    std::printf("\n");
}

void xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// A plain window over the whole screen, drawn once.
std::unique_ptr<QWidget> cover()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("covering window"));
    window->setAutoFillBackground(true);
    window->setGeometry(QRect(0, 0, 1440, 900));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

int inside(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const qint64 server = ProgramUnderTest::xServerPid();
    std::printf("load average before: %s\n", qPrintable(ProgramUnderTest::loadAverage()));
    std::printf("share of one core over %d stretches of %d ms each (median, p95), the window's fade-in over:\n",
                stretches, stretchMs);

    ScreenWatch screen;
    QProcess ours;
    ours.setProcessEnvironment(ProgramUnderTest::privateEnvironment(scratch.filePath(QStringLiteral("ours"))));
    ours.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    screen.arm();
    ours.start(QStringLiteral(RAVELOND_PROGRAM), {QStringLiteral("--welcome")});
    if (!ProgramUnderTest::waitFor([&] { return screen.painted(); }, 30000))
        std::fprintf(stderr, "the welcome window never showed\n");
    // Past the fade-in and the windows made ahead while the program is idle after its launch.
    QTest::qWait(6000);
    const QString title = QStringLiteral("^%1$").arg(WindowController::welcomeTitle);
    print("welcome window open", measure(ours.processId(), server), 2.0);
    xdotool({"search", "--sync", "--name", title, "windowminimize", "--sync"});
    QTest::qWait(500);
    print("welcome window minimised", measure(ours.processId(), server), 0.2);
    xdotool({"search", "--sync", "--name", title, "windowactivate", "--sync"});
    QTest::qWait(1000);
    {
        const std::unique_ptr<QWidget> covering = cover();
        QTest::qWait(1000);
        print("welcome window covered", measure(ours.processId(), server), 0.2);
    }
    ours.terminate();
    ours.waitForFinished(10000);

    QProcess copyq;
    copyq.setProcessEnvironment(ProgramUnderTest::privateEnvironment(scratch.filePath(QStringLiteral("copyq"))));
    copyq.start(QStringLiteral("copyq"), {});
    copyq.waitForStarted();
    QTest::qWait(2000);
    QProcess::execute(QStringLiteral("env"),
                      {QStringLiteral("HOME=") + scratch.filePath(QStringLiteral("copyq")),
                       QStringLiteral("XDG_CONFIG_HOME=") + scratch.filePath(QStringLiteral("copyq/config")),
                       QStringLiteral("copyq"), QStringLiteral("show")});
    QTest::qWait(2000);
    print("CopyQ's window open", measure(copyq.processId(), server), 0);
    xdotool({"search", "--sync", "--class", "copyq", "windowminimize", "--sync"});
    QTest::qWait(500);
    print("CopyQ's window minimised", measure(copyq.processId(), server), 0);
    copyq.terminate();
    copyq.waitForFinished(10000);
    std::printf("load average after: %s\n", qPrintable(ProgramUnderTest::loadAverage()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && QByteArray(argv[1]) == "--inside")
        return inside(argc, argv);
    return ProgramUnderTest::runInOwnSession(argc, argv, {QStringLiteral("--inside")});
}
