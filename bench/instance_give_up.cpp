// How long a second launch waits before it gives up on the instance it
// would hand its request to: when nobody holds the instance's lock (the
// instance has quit) it must give up at once, whatever its patience; when an
// instance accepts but never answers, once its patience for the answer has
// run out. Prints the median and 95th percentile of 20 runs of each beside
// its peer: a bare connection attempt to the same missing socket, and the
// patience itself. Targets: under 100 ms with nobody there (against a
// patience of 30 s), under the patience plus 200 ms with a hung instance.
#include "app/InstanceForwarder.h"
#include "app/InstanceMessage.h"
#include "app/SingleInstance.h"

#include "Statistics.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int runs = 20;
constexpr InstanceForwarder::Patience patient{30s, 30s};
constexpr InstanceForwarder::Patience hungPatience{300ms, 300ms};

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double timedForward(const QString &path, InstanceForwarder::Patience patience)
{
    const SingleInstance probe(path);
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(InstanceForwarder::forward(path, InstanceMessage::reopenRequest(), patience,
                                              [&] { return probe.isClaimedElsewhere(); }));
    return msSince(clock);
}

double timedBareConnect(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(path);
    // A socket nobody listens on is refused at once, so this blocks for no longer.
    socket.waitForConnected(30000);
    return msSince(clock);
}

void print(const char *what, const std::vector<double> &ours, const char *peerName, const std::vector<double> &peer)
{
    std::printf("%-34s median %8.2f ms  p95 %8.2f ms   %-22s median %8.2f ms  p95 %8.2f ms\n", what,
                Statistics::median(ours), Statistics::percentile(ours, 0.95), peerName, Statistics::median(peer),
                Statistics::percentile(peer, 0.95));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    std::vector<double> gone, bare, hung, patience;
    for (int run = 0; run < runs; ++run) {
        const QString nobody = folder.filePath(QStringLiteral("nobody-%1").arg(run));
        gone.push_back(timedForward(nobody, patient));
        bare.push_back(timedBareConnect(nobody));

        const QString path = folder.filePath(QStringLiteral("hung-%1").arg(run));
        QLocalServer silent; // accepts, never reads
        silent.listen(path);
        hung.push_back(timedForward(path, hungPatience));
        patience.push_back(double(hungPatience.toAnswer.count()));
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 1)
        load[0] = -1;
    std::printf("load average %.2f, %d runs each\n", load[0], runs);
    print("nobody holds the lock (30 s patience)", gone, "bare connect attempt", bare);
    print("hung instance (300 ms patience)", hung, "its patience", patience);
    return 0;
}
