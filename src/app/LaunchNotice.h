#pragma once

// The hand-over to a launcher that keeps a terminal only while the program
// starts (scripts/launch.sh). The launcher passes the writing end of a pipe
// and names its descriptor in RAVELOND_STARTED_FD. Once the launch has
// finished the program writes one line to it, closes it and leaves the
// terminal: from then on nobody reads its output, so its standard streams go
// to the null device. A launch that ends before (a hand-over to the running
// instance, no display) closes the pipe by exiting, and the launcher reports
// its status.
class LaunchNotice {
public:
    static constexpr const char *variable = "RAVELOND_STARTED_FD";

    // Takes the descriptor named in the environment, removing the name and
    // keeping the descriptor from child processes, which must not hold the
    // pipe open. No launcher waits when the name is missing or not a descriptor.
    static LaunchNotice fromEnvironment();

    LaunchNotice(const LaunchNotice &) = delete;
    LaunchNotice &operator=(const LaunchNotice &) = delete;
    ~LaunchNotice();

    bool launcherWaits() const { return descriptor_ >= 0; }
    // Tells the launcher the program has started and leaves its terminal;
    // nothing when no launcher waits, or a second time.
    void started();

private:
    explicit LaunchNotice(int descriptor) : descriptor_(descriptor) {}

    void tellLauncher();
    static void leaveTerminal();

    int descriptor_;
};
