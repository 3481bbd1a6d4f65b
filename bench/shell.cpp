// The application shell as a user meets it, timed from outside the program
// (by this benchmark's X client, watching map and damage events on the
// screen) on one Xvfb server at 1440 x 900 with openbox and trayer, the real
// program launched as a user launches it, each figure beside peers run in the
// same session and alternating with it; the load average printed with each:
//  1. Launch to the tray icon docked, over 21 launches each: ravelond, a bare
//     Qt 6 tray program (ravelond-peer-bare-tray, a program of its own) and
//     CopyQ, one after the other; ravelond also to its hot key answering.
//  2. Hot key (XTEST) to the selection overlay mapped and to its first frame
//     drawn on the server, over 30 presses, the first after launch included:
//     median, p95 and the slowest. Peer: Flameshot, its `flameshot gui` (what
//     its hot key runs) with its daemon up, alternating press for press; and
//     XTEST to a key press delivered to a client that grabbed a key, the
//     least any hot key can cost.
//  3. Resident memory once idle after launch, after one recognition and after
//     20 (flat is the goal), and CPU time over 10 s idle (history off).
//     Peers: the bare tray program and CopyQ.
//  4. Wake-ups while 1,000 keys are typed into another X client (xev), with
//     history off: the voluntary context switches of all threads, typed by
//     xdotool and by plain XTEST presses, each beside the wake-ups of an idle
//     stretch of the same length right after. Peer: the bare tray program.
// The targets are printed beside the figures they judge.
// Run it as is: it starts `dbus-run-session xvfb-run -a` itself (needs xvfb,
// openbox, trayer, xclip, dbus-daemon, and the peers flameshot and copyq:
// `scripts/install-deps.sh bench`). `ravelond-shell --hot-key` measures the
// hot key alone; with RAVELOND_BENCH_LAUNCH_ONLY set it measures the launches
// alone, with RAVELOND_BENCH_WAKE_UPS_ONLY the wake-ups alone.
#include "ProcessMemory.h"
#include "ProgramUnderTest.h"
#include "ScreenWatch.h"
#include "Statistics.h"
#include "ThreadSwitches.h"
#include "XClient.h"

#include "app/AppDelegate.h"
#include "platform/X11HotKeyGrabber.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int launches = 21;
constexpr int presses = 30;
constexpr int recognitions = 20;

ScreenWatch *screen = nullptr;

bool overlayMapped()
{
    return screen->mapped();
}

bool overlayPainted()
{
    return screen->painted();
}

// Ctrl+Alt+key, `afterPress` run once the key's press has left for the server.
void chord(xcb_keysym_t key, const std::function<void()> &afterPress = {})
{
    XClient::chord({XClient::control, XClient::alt}, key, afterPress);
}

void tap(xcb_keysym_t key)
{
    XClient::tap(key);
}

template <typename Condition>
bool waitUntil(Condition condition, int milliseconds, const char *what)
{
    const bool reached = ProgramUnderTest::waitFor(condition, milliseconds);
    if (!reached)
        std::fprintf(stderr, "timed out waiting for %s\n", what);
    return reached;
}

const QString ravelond = QStringLiteral(RAVELOND_PROGRAM);
const QString bareTray = QStringLiteral(RAVELOND_BARE_TRAY);

// A home for CopyQ of its own (its settings, its tab of items), and one for
// Flameshot that does not greet a first user or announce itself.
void preparePeerHome(const QString &home)
{
    ProgramUnderTest::prepareHome(home);
    QDir().mkpath(home + QStringLiteral("/config/flameshot"));
    QFile flameshot(home + QStringLiteral("/config/flameshot/flameshot.ini"));
    flameshot.open(QIODevice::WriteOnly);
    flameshot.write("[General]\nshowHelp=false\nshowStartupLaunchMessage=false\nshowDesktopNotification=false\n"
                    "startupLaunch=false\ncheckForUpdates=false\n");
}

struct Launched {
    QProcess *process = nullptr;
    double toDocked = 0;
    double toHotKey = 0;
};

Launched launch(const QString &program, const QStringList &arguments, const QString &home, bool hotKey)
{
    Launched launched;
    launched.process = new QProcess;
    launched.process->setProcessEnvironment(ProgramUnderTest::environmentAt(home));
    launched.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    launched.process->start(program, arguments);
    launched.process->waitForStarted();
    const qint64 pid = launched.process->processId();
    waitUntil([&] { return XClient::dockedIcon(pid) != XCB_NONE; }, 20000, "the tray icon");
    launched.toDocked = clock.nsecsElapsed() / 1e6;
    if (hotKey) {
        // Until the key is grabbed a press reaches nobody (nothing has the focus).
        // One press every 40 ms: a quicker one could close the overlay the last one opened.
        screen->arm();
        for (int attempt = 0; attempt < 250 && !overlayMapped(); ++attempt) {
            chord(0x63);
            [[maybe_unused]] const bool up = ProgramUnderTest::waitFor(overlayMapped, 40);
        }
        launched.toHotKey = clock.nsecsElapsed() / 1e6;
        QTest::qWait(200); // the overlay takes the keyboard once it is shown
        tap(0xff1b);
        waitUntil([] { return screen->closed(); }, 5000, "the overlay to close");
    }
    return launched;
}

void stop(Launched &launched)
{
    launched.process->terminate();
    if (!launched.process->waitForFinished(10000))
        launched.process->kill();
    delete launched.process;
    launched.process = nullptr;
}

void printLoad(const char *when)
{
    std::printf("load average %s: %s\n", when, qPrintable(ProgramUnderTest::loadAverage()));
    std::fflush(stdout);
}

void printSpread(const char *what, const std::vector<double> &times)
{
    std::printf("  %-32s median %7.1f ms  p95 %7.1f ms  slowest %7.1f ms  (%zu)\n", what, Statistics::median(times),
                Statistics::percentile(times, 0.95), *std::max_element(times.begin(), times.end()), times.size());
}

void measureLaunches(const QTemporaryDir &scratch)
{
    printLoad("before the launches");
    std::vector<double> docked, ready, bareDocked, copyqDocked;
    for (int run = 0; run < launches; ++run) {
        const QString home = scratch.filePath(QStringLiteral("launch-%1").arg(run));
        ProgramUnderTest::prepareHome(home);
        Launched ours = launch(ravelond, {}, home, true);
        docked.push_back(ours.toDocked);
        ready.push_back(ours.toHotKey);
        stop(ours);
        ProgramUnderTest::prepareHome(home + QStringLiteral("-bare"));
        Launched bare = launch(bareTray, {}, home + QStringLiteral("-bare"), false);
        bareDocked.push_back(bare.toDocked);
        stop(bare);
        preparePeerHome(home + QStringLiteral("-copyq"));
        Launched copyq = launch(QStringLiteral("copyq"), {}, home + QStringLiteral("-copyq"), false);
        copyqDocked.push_back(copyq.toDocked);
        stop(copyq);
    }
    std::printf("launch to tray icon docked, %d launches each, alternating:\n", launches);
    printSpread("ravelond", docked);
    printSpread("bare Qt 6 tray program", bareDocked);
    printSpread("CopyQ", copyqDocked);
    printSpread("ravelond to hot key answering", ready);
    const double ratio = Statistics::median(docked) / Statistics::median(bareDocked);
    std::printf("  ravelond / bare tray program (medians) %.2f   target <= 1.5: %s\n", ratio,
                ratio <= 1.5 ? "met" : "MISSED");
    printLoad("after the launches");
}

struct Presses {
    std::vector<double> mapped;
    std::vector<double> painted;
};

// One press: `press` sends it (and arms the watch the moment it has left),
// `close` closes what it opened once its first frame is on the server.
void pressToOverlay(Presses &times, const std::function<void()> &press, const std::function<void()> &close)
{
    press();
    waitUntil(overlayMapped, 10000, "the overlay");
    waitUntil(overlayPainted, 5000, "the overlay's first frame");
    times.mapped.push_back(screen->mappedMs());
    times.painted.push_back(screen->paintedMs());
    QTest::qWait(250); // the overlay takes the keyboard once it is shown
    close();
    waitUntil([] { return screen->closed(); }, 5000, "the overlay to close");
    QTest::qWait(150);
}

void measureHotKey(const QTemporaryDir &scratch)
{
    printLoad("before the hot key");
    const QString home = scratch.filePath(QStringLiteral("running"));
    ProgramUnderTest::prepareHome(home);
    const QString peerHome = scratch.filePath(QStringLiteral("running-flameshot"));
    preparePeerHome(peerHome);
    // Flameshot's daemon, in the tray, as its users keep it.
    Launched flameshot = launch(QStringLiteral("flameshot"), {}, peerHome, false);
    QTest::qWait(1000);
    Launched ours = launch(ravelond, {}, home, false);
    // The first press comes a second after the icon docked, as a user's might.
    QTest::qWait(1000);
    Presses toOverlay, toFlameshot;
    for (int press = 0; press < presses; ++press) {
        pressToOverlay(
            toOverlay, [] { chord(0x63, [] { screen->arm(); }); }, [] { tap(0xff1b); });
        pressToOverlay(
            toFlameshot,
            [&] {
                // What Flameshot's hot key runs; it lasts until its capture is closed.
                auto *gui = new QProcess(qApp);
                gui->setProcessEnvironment(ProgramUnderTest::environmentAt(peerHome));
                gui->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                QObject::connect(gui, &QProcess::finished, gui, &QObject::deleteLater);
                screen->arm();
                gui->start(QStringLiteral("flameshot"), {QStringLiteral("gui")});
            },
            [] { tap(0xff1b); });
    }
    stop(ours);
    stop(flameshot);
    std::printf("hot key to selection overlay at 1440 x 900, %d presses, the first after launch included, "
                "alternating with Flameshot:\n",
                presses);
    printSpread("ravelond mapped", toOverlay.mapped);
    printSpread("ravelond first frame", toOverlay.painted);
    printSpread("Flameshot (flameshot gui) mapped", toFlameshot.mapped);
    printSpread("Flameshot first frame", toFlameshot.painted);
    const double median = Statistics::median(toOverlay.painted);
    const double p95 = Statistics::percentile(toOverlay.painted, 0.95);
    const long over =
        std::count_if(toOverlay.painted.begin(), toOverlay.painted.end(), [](double ms) { return ms > 300; });
    std::printf("  ravelond first frame: median %.1f <= 45 ms %s, p95 %.1f <= 120 ms %s, %ld of %d over 300 ms %s\n",
                median, median <= 45 ? "met" : "MISSED", p95, p95 <= 120 ? "met" : "MISSED", over, presses,
                over == 0 ? "met" : "MISSED");
    if (qEnvironmentVariableIsSet("RAVELOND_BENCH_EVERY_PRESS")) {
        for (int press = 0; press < presses; ++press)
            std::printf("  press %2d: mapped %6.1f ms, first frame %6.1f ms\n", press, toOverlay.mapped[press],
                        toOverlay.painted[press]);
    }
    printLoad("after the hot key");
}

// XTEST to a grabbed key's delivery: the floor under any hot key.
void measureGrabbedKey()
{
    X11HotKeyGrabber peerGrab;
    peerGrab.grab({0x6b /* k */, HotKeyChord::control | HotKeyChord::alt});
    std::vector<double> toDelivery;
    for (int press = 0; press < presses; ++press) {
        QElapsedTimer clock;
        bool delivered = false;
        const auto connection = QObject::connect(&peerGrab, &HotKeyGrabber::pressed, [&] { delivered = true; });
        chord(0x6b, [&] { clock.start(); });
        waitUntil([&] { return delivered; }, 5000, "the grabbed key");
        toDelivery.push_back(clock.nsecsElapsed() / 1e6);
        QObject::disconnect(connection);
    }
    peerGrab.release();
    std::printf("XTEST to grabbed key         median %5.2f ms  p95 %5.2f ms   (%d presses)\n",
                Statistics::median(toDelivery), Statistics::percentile(toDelivery, 0.95), presses);
}

// Has the running program read `image`, forwarded to it as a second launch
// would, and waits until its text is on the clipboard.
void recognize(const Launched &ours, const QString &image, const QString &expected)
{
    QProcess second;
    second.setProcessEnvironment(ours.process->processEnvironment());
    second.start(ravelond, {QStringLiteral("--open-image"), image});
    second.waitForFinished(10000);
    waitUntil(
        [&] {
            QProcess xclip;
            xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"});
            xclip.waitForFinished(2000);
            return xclip.readAllStandardOutput().contains(expected.toUtf8());
        },
        30000, "the recognised text");
}

void measureMemory(const QTemporaryDir &scratch)
{
    printLoad("before the memory");
    // Memory and idle CPU, on fresh instances that have done nothing yet.
    const QString idleHome = scratch.filePath(QStringLiteral("idle"));
    ProgramUnderTest::prepareHome(idleHome);
    Launched ours = launch(ravelond, {}, idleHome, false);
    ProgramUnderTest::prepareHome(idleHome + QStringLiteral("-peer"));
    Launched peer = launch(bareTray, {}, idleHome + QStringLiteral("-peer"), false);
    preparePeerHome(idleHome + QStringLiteral("-copyq"));
    Launched copyq = launch(QStringLiteral("copyq"), {}, idleHome + QStringLiteral("-copyq"), false);
    // Past the launch's idle work (the windows made ahead of their first opening).
    QTest::qWait(int((AppDelegate::warmUpDelay + std::chrono::seconds(3)).count()));
    const qint64 ourIdle = ProcessMemory::residentKilobytes(ours.process->processId());
    const qint64 peerIdle = ProcessMemory::residentKilobytes(peer.process->processId());
    const qint64 copyqIdle = ProcessMemory::residentKilobytes(copyq.process->processId());
    const qint64 ourPrivate = ProcessMemory::privateKilobytes(ours.process->processId());
    const qint64 peerPrivate = ProcessMemory::privateKilobytes(peer.process->processId());
    const double ourCpu = ProgramUnderTest::cpuSeconds(ours.process->processId());
    const double peerCpu = ProgramUnderTest::cpuSeconds(peer.process->processId());
    const double copyqCpu = ProgramUnderTest::cpuSeconds(copyq.process->processId());
    QTest::qWait(10000);
    const double ourIdleCpu = ProgramUnderTest::cpuSeconds(ours.process->processId()) - ourCpu;
    const double peerIdleCpu = ProgramUnderTest::cpuSeconds(peer.process->processId()) - peerCpu;
    const double copyqIdleCpu = ProgramUnderTest::cpuSeconds(copyq.process->processId()) - copyqCpu;

    std::vector<double> afterEach;
    for (int reading = 1; reading <= recognitions; ++reading) {
        const QString text = QStringLiteral("Memory after %1 readings").arg(reading);
        recognize(ours, ProgramUnderTest::writeTextImage(scratch.path(), text), text);
        if (reading == 1 || reading == recognitions) {
            QTest::qWait(2000);
            afterEach.push_back(ProcessMemory::residentKilobytes(ours.process->processId()) / 1024.0);
        }
    }
    std::printf("idle RSS after launch        ravelond %6.1f MB   bare tray program %6.1f MB   CopyQ %6.1f MB   "
                "target <= 50 MB: %s\n",
                ourIdle / 1024.0, peerIdle / 1024.0, copyqIdle / 1024.0, ourIdle <= 50 * 1024 ? "met" : "MISSED");
    std::printf("idle private memory          ravelond %6.1f MB   bare tray program %6.1f MB\n", ourPrivate / 1024.0,
                peerPrivate / 1024.0);
    std::printf("RSS after 1 and %d recognitions  ravelond %6.1f MB -> %6.1f MB\n", recognitions, afterEach.front(),
                afterEach.back());
    std::printf("CPU over 10 s idle           ravelond %6.3f s    bare tray program %6.3f s    CopyQ %6.3f s\n",
                ourIdleCpu, peerIdleCpu, copyqIdleCpu);
    stop(ours);
    stop(peer);
    stop(copyq);
    printLoad("after the memory");
}
// Another program's typing, with history off (its clipboard watch has no say in this).
void measureWakeUps(const QTemporaryDir &scratch)
{
    const QString typingHome = scratch.filePath(QStringLiteral("typing"));
    ProgramUnderTest::prepareHome(typingHome);
    QFile settings(typingHome + QStringLiteral("/config/app.ravelond.Ravelond.conf"));
    settings.open(QIODevice::Append);
    settings.write("clipboardHistory=false\n");
    settings.close();
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    Launched ours = launch(ravelond, {}, typingHome, true);
    ProgramUnderTest::prepareHome(typingHome + QStringLiteral("-peer"));
    Launched peer = launch(bareTray, {}, typingHome + QStringLiteral("-peer"), false);
    QProcess other;
    other.start(QStringLiteral("xev"), {QStringLiteral("-name"), QStringLiteral("typing-target")});
    other.waitForStarted();
    QProcess::execute(QStringLiteral("xdotool"),
                      {"search", "--sync", "--name", "typing-target", "windowactivate", "--sync"});
    // Past the launch's idle work (the windows made ahead of their first
    // opening, which starts a while after the launch) and until our wake-ups
    // stop for a second (30 s at most).
    while (sinceLaunch.elapsed() < (AppDelegate::warmUpDelay + std::chrono::seconds(1)).count())
        QTest::qWait(100);
    qint64 settled = -1;
    for (int second = 0; second < 30 && ThreadSwitches::wakeUps(ours.process->processId()) != settled; ++second) {
        settled = ThreadSwitches::wakeUps(ours.process->processId());
        QTest::qWait(1000);
    }
    // The wake-ups of both programs over a stretch of this process's.
    const auto wakeUpsOver = [&](const std::function<void()> &stretch) {
        const qint64 ourBefore = ThreadSwitches::wakeUps(ours.process->processId());
        const qint64 peerBefore = ThreadSwitches::wakeUps(peer.process->processId());
        stretch();
        return std::pair(ThreadSwitches::wakeUps(ours.process->processId()) - ourBefore,
                         ThreadSwitches::wakeUps(peer.process->processId()) - peerBefore);
    };
    // The first keys xdotool types can come from another device than the
    // last ones: the server then describes the keyboard anew, and every Qt
    // program reloads its keymap once (a few dozen round trips), whatever is
    // typed after. Counted apart, so that the figures below are the typing's.
    const auto [ourSwitch, peerSwitch] = wakeUpsOver([&] {
        QProcess::execute(QStringLiteral("xdotool"), {"type", "--delay", "2", "ab"});
        QTest::qWait(1000);
    });
    std::printf("wake-ups, the first 2 keys typed into xev by xdotool   ravelond %5lld   bare tray program %5lld\n",
                ourSwitch, peerSwitch);
    constexpr int typedKeys = 1000;
    const QString phrase = QStringLiteral("the quick brown fox jumps over a lazy dog ").repeated(24).left(typedKeys);
    // xdotool first (it switches the keyboard's group around its typing, which
    // every Qt program hears), then plain key presses as a keyboard makes them.
    const std::vector<std::pair<const char *, std::function<void()>>> typists{
        {"xdotool type",
         [&] {
             QProcess::execute(QStringLiteral("xdotool"), {"type", "--delay", "2", phrase});
         }},
        {"XTEST keys",
         [&] {
             for (const QChar character : phrase) {
                 tap(character == QLatin1Char(' ') ? 0x20 : character.unicode());
                 QTest::qWait(2);
             }
         }},
    };
    for (const auto &[how, type] : typists) {
        QElapsedTimer typing;
        typing.start();
        const auto [ourTyping, peerTyping] = wakeUpsOver([&] {
            type();
            QTest::qWait(1000);
        });
        const int lasted = int(typing.elapsed());
        const auto [ourIdle, peerIdle] = wakeUpsOver([&] { QTest::qWait(lasted); });
        std::printf("wake-ups, %d keys typed into xev by %-12s ravelond %5lld (idle as long %lld)   bare tray program "
                    "%5lld (idle %lld)   over %d ms, history off\n",
                    typedKeys, how, ourTyping, ourIdle, peerTyping, peerIdle, lasted);
    }
    other.kill();
    other.waitForFinished();
    stop(ours);
    stop(peer);
}

int measure(int argc, char **argv, bool hotKeyOnly)
{
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    ScreenWatch watch;
    screen = &watch;

    if (qEnvironmentVariableIsSet("RAVELOND_BENCH_WAKE_UPS_ONLY")) {
        measureWakeUps(scratch);
        return 0;
    }
    if (!hotKeyOnly)
        measureLaunches(scratch);
    if (qEnvironmentVariableIsSet("RAVELOND_BENCH_LAUNCH_ONLY"))
        return 0;
    measureHotKey(scratch);
    if (hotKeyOnly)
        return 0;
    measureGrabbedKey();
    measureMemory(scratch);
    measureWakeUps(scratch);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && QByteArray(argv[1]) == "--inside")
        return measure(argc, argv, argc >= 3 && QByteArray(argv[2]) == "--hot-key");
    return ProgramUnderTest::runInOwnSession(argc, argv,
                                             {QStringLiteral("--inside"), QLatin1String(argc >= 2 ? argv[1] : "")});
}
