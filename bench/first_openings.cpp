// Each window as a person opens it, timed from outside the program: from the
// click or key press (XTEST) to the window mapped and its first frame drawn on
// the X server (XDamage), on a 1440 x 900 Xvfb server with openbox and
// trayer, the real program launched as a user launches it.
//  1. Over 20 launches, three seconds after the icon docked: a click on the
//     tray icon to the popover, then Ctrl+, in it to the settings window;
//     the first of each after launch, then two later ones. Peer, alternating
//     launch for launch: CopyQ, a click on its tray icon to its main window.
//  2. The history of a hand-keeper: 100,000 pinned items and 100 recent ones
//     in the history file, read at launch; the history window opened from
//     the popover (its first opening), then each key of a search typed into
//     it to the list repainted (at least 40 % of the window drawn), and the
//     keys erased again.
// Medians and p95, the load average beside them, the targets beside the
// figures they judge. Run it as is: it starts `xvfb-run -a` itself (needs
// xvfb, openbox, trayer, and copyq: `scripts/install-deps.sh bench`).
#include "BenchModel.h"
#include "LargeHistory.h"
#include "ProgramUnderTest.h"
#include "ScreenWatch.h"
#include "Statistics.h"
#include "XClient.h"

#include "views/MenuBarView.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int launches = 20;
constexpr int laterOpenings = 2;
constexpr int pinnedItems = 100000;
constexpr int settleAfterDockMs = 3000;
const QString searched = QStringLiteral("password");

ScreenWatch *screen = nullptr;

struct Openings {
    std::vector<double> first;
    std::vector<double> later;
};

// Runs `open` (which sends the click or key and arms the watch the moment it
// has left) and gives the time to the new window's first frame, or a negative
// time when none came.
double opening(const std::function<void()> &open)
{
    open();
    if (!ProgramUnderTest::waitFor([] { return screen->painted(); }, 10000)) {
        std::fprintf(stderr, "no window was painted\n");
        return -1;
    }
    return screen->paintedMs();
}

void keep(Openings &openings, bool first, double ms)
{
    if (ms >= 0)
        (first ? openings.first : openings.later).push_back(ms);
}

void closeFollowed(const std::function<void()> &close)
{
    QTest::qWait(300);
    close();
    if (!ProgramUnderTest::waitFor([] { return screen->closed(); }, 5000))
        std::fprintf(stderr, "the window did not close\n");
    QTest::qWait(300);
}

void closeWindow()
{
    // openbox's own key for closing the active window.
    XClient::chord({XClient::alt}, 0xffc1 /* F4 */);
}

QProcess *start(const QString &program, const QStringList &arguments, const QString &home)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(ProgramUnderTest::environmentAt(home));
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    process->waitForStarted();
    if (!ProgramUnderTest::waitFor([&] { return XClient::dockedIcon(process->processId()) != XCB_NONE; }, 20000))
        std::fprintf(stderr, "%s never docked its icon\n", qPrintable(program));
    QTest::qWait(settleAfterDockMs);
    return process;
}

void stop(QProcess *process)
{
    process->terminate();
    if (!process->waitForFinished(10000))
        process->kill();
    delete process;
}

QPoint iconOf(const QProcess &process)
{
    return XClient::centreOf(XClient::dockedIcon(process.processId()));
}

void armed()
{
    screen->arm();
}

void print(const char *what, const Openings &openings, const char *peer = nullptr,
           const Openings *peerOpenings = nullptr)
{
    const auto spread = [](const std::vector<double> &times) {
        return QStringLiteral("median %1 ms p95 %2 ms (%3)")
            .arg(Statistics::median(times), 6, 'f', 1)
            .arg(Statistics::percentile(times, 0.95), 6, 'f', 1)
            .arg(times.size());
    };
    const auto verdict = [](const std::vector<double> &times, double target) {
        return QStringLiteral("median %1, p95 %2")
            .arg(QLatin1String(Statistics::median(times) <= target ? "met" : "MISSED"),
                 QLatin1String(Statistics::percentile(times, 0.95) <= target ? "met" : "MISSED"));
    };
    std::printf("  %-16s first %s   later %s\n", what, qPrintable(spread(openings.first)),
                qPrintable(spread(openings.later)));
    std::printf("  %-16s targets: first <= 50 ms %s; later <= 33 ms %s\n", "", qPrintable(verdict(openings.first, 50)),
                qPrintable(verdict(openings.later, 33)));
    if (peer)
        std::printf("  %-16s first %s   later %s\n", peer, qPrintable(spread(peerOpenings->first)),
                    qPrintable(spread(peerOpenings->later)));
}

void measureOpenings(const QTemporaryDir &scratch)
{
    std::printf("load average before the openings: %s\n", qPrintable(ProgramUnderTest::loadAverage()));
    Openings popover, settings, copyq;
    for (int run = 0; run < launches; ++run) {
        const QString home = scratch.filePath(QStringLiteral("launch-%1").arg(run));
        ProgramUnderTest::prepareHome(home);
        QProcess *ours = start(QStringLiteral(RAVELOND_PROGRAM), {}, home);
        const QPoint icon = iconOf(*ours);
        for (int time = 0; time <= laterOpenings; ++time) {
            keep(popover, time == 0, opening([&] { XClient::click(icon, armed); }));
            keep(settings, time == 0, opening([] { XClient::chord({XClient::control}, 0x2c /* comma */, armed); }));
            closeFollowed(closeWindow);
        }
        stop(ours);

        ProgramUnderTest::prepareHome(home + QStringLiteral("-copyq"));
        QProcess *peer = start(QStringLiteral("copyq"), {}, home + QStringLiteral("-copyq"));
        const QPoint peerIcon = iconOf(*peer);
        for (int time = 0; time <= laterOpenings; ++time) {
            keep(copyq, time == 0, opening([&] { XClient::click(peerIcon, armed); }));
            closeFollowed([] { XClient::tap(XClient::escape); });
        }
        stop(peer);
    }
    std::printf("click or key to the window's first frame, %d launches, alternating with CopyQ:\n", launches);
    print("popover", popover, "CopyQ's window", &copyq);
    print("settings window", settings);
    std::printf("load average after the openings: %s\n", qPrintable(ProgramUnderTest::loadAverage()));
}

// Where the history button lies in the popover, as a distance from the
// popover's bottom edge: the panel is laid out here as the program lays it
// out, and what lies below the button does not change with the history.
int historyButtonFromBottom(const QString &folder)
{
    BenchModel bench(folder);
    bench.settings().setClipboardHistory(true);
    MenuBarView panel(bench.model(), bench.settings(), bench.model().mlxSetup(), bench.history());
    panel.adjustSize();
    const auto *button = panel.findChild<QWidget *>(QStringLiteral("historyButton"));
    return button ? panel.height() - button->geometry().center().y() : 0;
}

void measureHistory(const QTemporaryDir &scratch)
{
    std::printf("load average before the history: %s\n", qPrintable(ProgramUnderTest::loadAverage()));
    const QString home = scratch.filePath(QStringLiteral("history"));
    ProgramUnderTest::prepareHome(home);
    QFile settingsFile(home + QStringLiteral("/config/app.ravelond.Ravelond.conf"));
    settingsFile.open(QIODevice::Append);
    settingsFile.write("clipboardHistory=true\npersistClipboardHistory=true\n");
    settingsFile.close();
    QRandomGenerator random(15);
    LargeHistory::write(home + QStringLiteral("/data/app.ravelond.Ravelond/clipboard-history.json"), pinnedItems,
                        random);
    const int fromBottom = historyButtonFromBottom(scratch.filePath(QStringLiteral("layout")));

    QProcess *ours = start(QStringLiteral(RAVELOND_PROGRAM), {}, home);
    const double popoverMs = opening([&] { XClient::click(iconOf(*ours), armed); });
    const QRect popover = screen->frame();
    const double windowMs =
        opening([&] { XClient::click(QPoint(popover.center().x(), popover.bottom() - fromBottom), armed); });
    std::printf("history of %d pinned items: popover %.1f ms, history window's first opening %.1f ms "
                "(target <= 50 ms: %s)\n",
                pinnedItems, popoverMs, windowMs, windowMs >= 0 && windowMs <= 50 ? "met" : "MISSED");
    QTest::qWait(500);
    std::vector<double> keys;
    const auto key = [&](xcb_keysym_t keysym) {
        screen->armRepaint(0.4);
        XClient::tap(keysym);
        if (ProgramUnderTest::waitFor([] { return screen->painted(); }, 10000))
            keys.push_back(screen->paintedMs());
        else
            std::fprintf(stderr, "a search key was not repainted\n");
        QTest::qWait(300);
    };
    for (const QChar character : searched)
        key(character.unicode());
    std::vector<double> typed = keys;
    keys.clear();
    for (qsizetype erased = 0; erased < searched.size(); ++erased)
        key(0xff08 /* BackSpace */);
    const double median = Statistics::median(typed);
    std::printf("  search key to list repainted: typing %s median %.1f ms p95 %.1f ms slowest %.1f ms, erasing "
                "median %.1f ms slowest %.1f ms   target median <= 33 ms: %s\n",
                qPrintable(searched), median, Statistics::percentile(typed, 0.95),
                typed.empty() ? 0 : *std::max_element(typed.begin(), typed.end()), Statistics::median(keys),
                keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end()), median <= 33 ? "met" : "MISSED");
    stop(ours);
    std::printf("load average after the history: %s\n", qPrintable(ProgramUnderTest::loadAverage()));
}

int inside(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir scratch;
    ScreenWatch watch;
    screen = &watch;
    if (!QCoreApplication::arguments().contains(QStringLiteral("--history-only")))
        measureOpenings(scratch);
    measureHistory(scratch);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && QByteArray(argv[1]) == "--inside")
        return inside(argc, argv);
    return ProgramUnderTest::runInOwnSession(argc, argv,
                                             {QStringLiteral("--inside"), QLatin1String(argc >= 2 ? argv[1] : "")});
}
