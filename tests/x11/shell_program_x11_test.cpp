/*
 * Runs the real ravelond binary as a child process against a live X server and checks, from the
 * outside, its single-instance behaviour, hot key, overlay and flow from image to clipboard.
 * Queries of the xcb window tree tell whether the tray icon and the selection overlay are mapped
 * and focused; xdotool types and drags, xclip empties the clipboard, and DesktopTools reads it
 * back. A later launch talks to the running instance through a local socket and a lock file in the
 * runtime folder. Several tests prepare that folder, the socket or the lock by hand and check that
 * a launch reaches only its own instance or runs alone. SetUp writes private settings before every
 * test, and TearDown kills whatever child is still running.
 */
#include "support/ChildProcesses.h"
#include "support/DesktopTools.h"
#include "support/IdleConnections.h"
#include "support/ImageFixtures.h"
#include "support/MLXTestRoot.h"
#include "support/Patience.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString binary(const QString &name)
{
    return qEnvironmentVariable("RAVELOND_TEST_BINARY_DIR") + QLatin1Char('/') + name;
}

QString ravelondPath()
{
    // The program lies next to the test binary directory, under ../src.
    return qEnvironmentVariable("RAVELOND_TEST_BINARY_DIR") + QStringLiteral("/../src/ravelond");
}

// Waits up to 30 seconds and kills the tool on a timeout. It returns stdout followed by stderr,
// and writes the exit code when `exitCode` is given.
QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess tool;
    tool.start(program, arguments);
    QSignalSpy finished(&tool, &QProcess::finished);
    if (!finished.wait(30000))
        tool.kill();
    if (exitCode)
        *exitCode = tool.exitCode();
    return tool.readAllStandardOutput() + tool.readAllStandardError();
}

// How many top-level windows of this name are mapped (override-redirect ones are the root's own children).
int mappedCount(const QByteArray &name)
{
    // Only the root's direct children are scanned, because the overlay windows are
    // override-redirect and are never reparented.
    auto *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    int found = 0;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    // The `tree` check keeps a failed query from being read. A window that vanishes between the
    // tree query and its property reads yields null replies and is simply not counted.
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
        auto *title = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
        auto *attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        found += title && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                 QByteArray(static_cast<const char *>(xcb_get_property_value(title)),
                            xcb_get_property_value_length(title)) == name;
        std::free(title);
        std::free(attributes);
    }
    std::free(tree);
    return found;
}

bool mapped(const QByteArray &name)
{
    return mappedCount(name) > 0;
}

xcb_connection_t *x11()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

QByteArray textProperty(xcb_window_t window, xcb_atom_t property)
{
    auto *reply =
        xcb_get_property_reply(x11(), xcb_get_property(x11(), 0, window, property, XCB_ATOM_ANY, 0, 64), nullptr);
    // An unreadable property, or a window that has gone, yields an empty array.
    const QByteArray text = reply ? QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                                               xcb_get_property_value_length(reply))
                                  : QByteArray();
    std::free(reply);
    return text;
}

// Whether a viewable window anywhere below `window` has this class.
bool viewableOfClass(xcb_window_t window, const QByteArray &instance)
{
    // Descends only into viewable windows, since the children of an unmapped window are not
    // viewable either. WM_CLASS holds the instance and the class separated by a NUL, and only the
    // instance is compared. The search stops at the first match.
    auto *attributes = xcb_get_window_attributes_reply(x11(), xcb_get_window_attributes(x11(), window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable)
        return false;
    if (textProperty(window, XCB_ATOM_WM_CLASS).split('\0').value(0) == instance)
        return true;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x11(), xcb_query_tree(x11(), window), nullptr);
    bool found = false;
    const xcb_window_t *children = tree ? xcb_query_tree_children(tree) : nullptr;
    for (int i = 0; tree && !found && i < xcb_query_tree_children_length(tree); ++i)
        found = viewableOfClass(children[i], instance);
    std::free(tree);
    return found;
}

// The instance answered a second launch's first line: its event loop has
// run, and with it the hot key's registration, which the launch leaves to
// the loop's first turn. Without the go-ahead nothing is acted on.
bool answersAsAnInstance()
{
    // Sends the reopen line and waits for a complete line back. readLine keeps the newline, hence
    // the comparison with "ok\n".
    QLocalSocket socket;
    socket.connectToServer(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/app.ravelond.Ravelond.instance");
    if (!socket.waitForConnected(Patience::untilHung))
        return false;
    socket.write("reopen\n");
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(Patience::untilHung))
            return false;
    }
    return socket.readLine() == "ok\n";
}

// The program has launched once its tray icon is docked and it holds its hot key.
bool launched()
{
    // The tray icon alone could appear before the event loop runs, so the socket answer is also
    // required before any key is pressed.
    return viewableOfClass(xcb_setup_roots_iterator(xcb_get_setup(x11())).data->root, "ravelond") &&
           answersAsAnInstance();
}

// The name of the window that has the keyboard focus, or of its nearest named ancestor.
QByteArray focusedWindowName()
{
    // The focus often sits on an unnamed child window, so the walk climbs through parents until it
    // finds a name, reaching the root, PointerRoot or None.
    auto *focus = xcb_get_input_focus_reply(x11(), xcb_get_input_focus(x11()), nullptr);
    xcb_window_t window = focus ? focus->focus : XCB_NONE;
    std::free(focus);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x11())).data->root;
    while (window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT && window != root) {
        if (const QByteArray name = textProperty(window, XCB_ATOM_WM_NAME); !name.isEmpty())
            return name;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x11(), xcb_query_tree(x11(), window), nullptr);
        window = tree ? tree->parent : XCB_NONE;
        std::free(tree);
    }
    return {};
}

// Keys typed now reach the overlay: it is up and has the keyboard.
bool theOverlayHoldsTheKeyboard()
{
    return mapped("Ravelond selection") && focusedWindowName() == "Ravelond selection";
}

// The real program, started as a user would, on private settings.
class ShellProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings go into the file that the program reads from XDG_CONFIG_HOME, so no welcome
        // screen or sound gets in the way of a test.
        ChildProcesses::adoptOrphans();
        QSettings settings(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("app.ravelond.Ravelond.conf"),
                           QSettings::IniFormat);
        settings.setValue("hasSeenWelcome", true);
        settings.setValue("playSound", false);
    }

    void TearDown() override
    {
        for (QProcess *process : {&program, &textWindow}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void setting(const QString &key, const QVariant &value)
    {
        // The temporary QSettings writes the value to disk when it is destroyed, so a later
        // start() reads it.
        QSettings(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("app.ravelond.Ravelond.conf"),
                  QSettings::IniFormat)
            .setValue(key, value);
    }

    void start(const QStringList &arguments = {})
    {
        // The program's output goes straight to the test log.
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(ravelondPath(), arguments);
        ASSERT_TRUE(program.waitForStarted(Patience::untilHung));
    }

    // Another application's window with the text in the middle of the screen; its text area.
    QRect showText(const QString &text)
    {
        // The helper's first line carries five words, and words 1 to 4 are the text area's x, y,
        // width and height. An empty rectangle is returned if that line never comes.
        QSignalSpy ready(&textWindow, &QProcess::readyReadStandardOutput);
        textWindow.start(binary(QStringLiteral("text_window")), {text});
        if (!ready.wait(Patience::untilHung))
            return {};
        const QList<QByteArray> words = textWindow.readLine().trimmed().split(' ');
        return QRect(words.value(1).toInt(), words.value(2).toInt(), words.value(3).toInt(), words.value(4).toInt());
    }

    // Presses the hot key once the program holds it, and waits until the
    // overlay has the keyboard: what is typed before that reaches another window.
    bool pressHotKeyUntilTheOverlayIsUp()
    {
        if (!QTest::qWaitFor(launched, Patience::untilHung))
            return false;
        DesktopTools::xdotool({"key", "ctrl+alt+c"});
        return QTest::qWaitFor(theOverlayHoldsTheKeyboard, Patience::untilHung);
    }

    // A socket left by a killed instance refuses; the running one accepts.
    static bool instanceListens()
    {
        // Polling the connection tells a started instance apart from a stale socket file, which
        // refuses connections.
        return QTest::qWaitFor(
            [] {
                QLocalSocket socket;
                socket.connectToServer(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/app.ravelond.Ravelond.instance");
                return socket.waitForConnected(200);
            },
            Patience::untilHung);
    }

    // The program has started its local engine's worker (the only child
    // given a model folder: others, such as an interpreter check, may come
    // before the program handles signals).
    bool runsItsLocalWorker()
    {
        // -f matches the full command line, and the "--" stops pgrep from reading "--model-dir" as
        // its own option.
        return run(QStringLiteral("pgrep"), {"-P", QString::number(program.processId()), "-f", "--", "--model-dir"})
                   .trimmed()
                   .size() > 0;
    }

    bool clipboardBecomes(const QString &text)
    {
        // The check uses contains rather than equality, so surrounding whitespace in the
        // recognised text does not fail it.
        return QTest::qWaitFor([&] { return DesktopTools::clipboardText().contains(text); }, Patience::untilHung);
    }

    QProcess program;
    QProcess textWindow;
};

} // namespace

TEST_F(ShellProgramTest, TheHotKeyWithNumLockOnAndADragCopyTheTextAndTheKeyboardAloneDoesToo)
{
    const QRect text = showText(QStringLiteral("Kestrel 42"));
    ASSERT_FALSE(text.isEmpty());
    start();
    // With Num Lock on, the hot key arrives with an extra modifier and must still be recognised.
    DesktopTools::xdotool({"key", "Num_Lock"});
    ASSERT_TRUE(pressHotKeyUntilTheOverlayIsUp());
    // The drag starts and ends 8 pixels inside the text area, passing its centre, so the selection
    // lies within the text.
    DesktopTools::xdotool({"mousemove", QString::number(text.left() + 8), QString::number(text.top() + 8), "mousedown",
                           "1", "mousemove", QString::number(text.center().x()), QString::number(text.center().y()),
                           "mousemove", QString::number(text.right() - 8), QString::number(text.bottom() - 8),
                           "mouseup", "1"});
    ASSERT_TRUE(clipboardBecomes(QStringLiteral("Kestrel 42"))) << DesktopTools::clipboardText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return !mapped("Ravelond selection"); }, Patience::untilHung));

    // Emptying the clipboard makes the next check see a fresh result rather than the previous one.
    run(QStringLiteral("xclip"), {"-selection", "clipboard", "/dev/null"});
    ASSERT_TRUE(pressHotKeyUntilTheOverlayIsUp());
    // The hot key pressed while the overlay is up must close it, not open a second one.
    DesktopTools::xdotool({"key", "ctrl+alt+c"}); // the hot key again, while the overlay holds the keyboard: cancelled
    ASSERT_TRUE(QTest::qWaitFor([] { return !mapped("Ravelond selection"); }, Patience::untilHung));
    ASSERT_TRUE(pressHotKeyUntilTheOverlayIsUp());
    // Keys alone, without the mouse, must also produce a selection that is read.
    DesktopTools::xdotool({"key", "Right", "Left", "Return"});
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("Kestrel"))) << DesktopTools::clipboardText().toStdString();

    int mostOverlays = 0;
    QTimer watch;
    // The timer samples every 5 ms while twenty presses arrive 15 ms apart, and mostOverlays keeps
    // the highest count of overlays seen mapped at once.
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { mostOverlays = std::max(mostOverlays, mappedCount("Ravelond selection")); });
    watch.start(5);
    DesktopTools::xdotool({"key", "--repeat", "20", "--delay", "15", "ctrl+alt+c"});
    // An Escape typed before the last overlay holds the keyboard reaches
    // another window; the next one closes it.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            // Escape is pressed again on each poll until no overlay is left.
            if (!mapped("Ravelond selection"))
                return true;
            DesktopTools::xdotool({"key", "Escape"});
            return false;
        },
        Patience::untilHung));
    // How many of the twenty presses toggle depends on the load; never more than one overlay is up.
    EXPECT_LE(mostOverlays, 1);
    // The burst of hot keys must not end the program.
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_F(ShellProgramTest, ASecondLaunchHandsOverItsImageAndAHungOrKilledInstanceIsNoTrap)
{
    const QString image = QDir(TestEnvironment::root()).filePath("heron.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Heron 77"), 48).save(image));
    start();
    // The instance must listen before a later launch can hand over its image.
    ASSERT_TRUE(instanceListens());
    int exitCode = -1;
    run(ravelondPath(), {"--open-image", image}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("Heron 77"))) << DesktopTools::clipboardText().toStdString();

    QList<QProcess *> launches;
    // Twenty plain launches at once must each be answered and exit with 0.
    for (int i = 0; i < 20; ++i) {
        launches.append(new QProcess);
        launches.last()->start(ravelondPath(), {});
    }
    for (QProcess *launch : launches) {
        EXPECT_TRUE(launch->waitForFinished(Patience::untilHung));
        EXPECT_EQ(launch->exitCode(), 0);
        delete launch;
    }

    ::kill(pid_t(program.processId()), SIGSTOP);
    // A stopped instance cannot answer, so this launch must give up by itself, with exit code 1
    // and the timeout message. The instance is resumed straight after.
    const QByteArray said = run(ravelondPath(), {}, &exitCode);
    ::kill(pid_t(program.processId()), SIGCONT);
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(said.contains("did not answer within 10 seconds")) << said.constData();

    program.kill();
    program.waitForFinished(5000);
    // The kill leaves the old socket file behind. The new instance must replace it, which
    // instanceListens confirms.
    start(); // its socket is still there: replaced
    ASSERT_TRUE(instanceListens());
    run(QStringLiteral("xclip"), {"-selection", "clipboard", "/dev/null"});
    run(ravelondPath(), {"--open-image", image}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("Heron 77")));
}

TEST_F(ShellProgramTest, SigtermDuringARecognitionQuitsInOrderAndLeavesNoProcess)
{
    MLXTestRoot root;
    // Selects the mlx engine with the named fake worker, so recognition is under way once the
    // worker has started.
    root.installFakeWorker(QStringLiteral("silent"));
    setting("engine", "mlx");
    const QString image = QDir(TestEnvironment::root()).filePath("slow.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Slow"), 48).save(image));
    start({"--open-image", image});
    // The recognition is under way once the program has started its worker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runsItsLocalWorker(); }, Patience::untilHung));
    ::kill(pid_t(program.processId()), SIGTERM);
    // SIGTERM must lead to a normal exit with code 0 and take the worker down with it.
    ASSERT_TRUE(program.waitForFinished(Patience::untilHung));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(ChildProcesses::waitUntilNoneLeft(std::chrono::milliseconds(Patience::untilHung)))
        << "a worker outlived the program";
}

TEST_F(ShellProgramTest, TwentyColdLaunchesAtOnceAreEachReadOrFailClearlyAndNoFailedOneIsImported)
{
    // History is on and persisted, so every import that is read leaves its word in the history
    // file.
    setting("clipboardHistory", true);
    setting("persistClipboardHistory", true);
    const QStringList words = {"Alder", "Birch",    "Cedar",   "Dogwood", "Elm",    "Fir",   "Ginkgo",
                               "Hazel", "Ironwood", "Juniper", "Kapok",   "Larch",  "Maple", "Nutmeg",
                               "Oak",   "Pine",     "Quince",  "Rowan",   "Spruce", "Teak"};
    QList<QProcess *> launches;
    for (const QString &word : words) {
        const QString image = QDir(TestEnvironment::root()).filePath(word + QStringLiteral(".png"));
        ASSERT_TRUE(ImageFixtures::text(word, 48).save(image));
        launches.append(new QProcess);
        launches.last()->setProcessChannelMode(QProcess::MergedChannels);
    }
    for (int i = 0; i < launches.size(); ++i)
        launches[i]->start(ravelondPath(), {"--open-image", QDir(TestEnvironment::root()).filePath(words[i] + ".png")});

    // One launch becomes the instance and keeps running; every other one ends.
    QProcess *instance = nullptr;
    QStringList failed;
    QStringList handedOver;
    // Waits up to 60 seconds until all but one launch have ended; the one left running is the
    // instance.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::count_if(launches.begin(), launches.end(), [](QProcess *launch) {
                       return launch->state() == QProcess::NotRunning;
                   }) == launches.size() - 1;
        },
        60000));
    for (int i = 0; i < launches.size(); ++i) {
        QProcess *launch = launches[i];
        if (launch->state() != QProcess::NotRunning) {
            instance = launch;
            continue;
        }
        const QByteArray said = launch->readAll();
        // Exit 0 means a launch handed its image over. Any other launch must exit with 1 and a
        // message that starts with the program's name.
        if (launch->exitCode() == 0) {
            handedOver << words[i];
            continue;
        }
        EXPECT_EQ(launch->exitCode(), 1);
        EXPECT_TRUE(said.startsWith("Ravelond ")) << said.constData();
        failed << words[i];
    }
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(handedOver.size() + failed.size(), words.size() - 1);

    // The instance takes one import at a time; a launch that came while it was
    // busy said so and failed. What it recognised reaches the history; a
    // launch that said it failed must not be among it.
    const QString historyPath =
        QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("app.ravelond.Ravelond/clipboard-history.json");
    const auto recorded = [&] {
        QFile history(historyPath);
        // A missing history file reads as empty.
        return history.open(QIODevice::ReadOnly) ? history.readAll() : QByteArray();
    };
    // Waits until at least one word is in the history. SIGTERM then ends the instance, and after
    // that the file must hold no word of a failed launch.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray saved = recorded();
            return std::any_of(words.begin(), words.end(),
                               [&](const QString &word) { return saved.contains(word.toUtf8()); });
        },
        Patience::untilHung));
    ::kill(pid_t(instance->processId()), SIGTERM);
    ASSERT_TRUE(instance->waitForFinished(20000));
    for (const QString &word : std::as_const(failed))
        EXPECT_FALSE(recorded().contains(word.toUtf8())) << word.toStdString() << " failed, yet was imported";
    qDeleteAll(launches);
}

TEST_F(ShellProgramTest, AWaylandOrUnknownPlatformRunsOnX11AndWithoutADisplayTheProgramSaysSo)
{
    // The same QProcess is reused: its environment is set anew before each start, and the previous
    // run has already ended.
    for (const char *platform : {"wayland", "no-such-platform"}) {
        SCOPED_TRACE(platform);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", QString::fromLatin1(platform));
        program.setProcessEnvironment(environment);
        start();
        ASSERT_TRUE(instanceListens());
        // A second launch is answered once the instance's event loop runs, on a platform it could load.
        int exitCode = -1;
        // Exit 0 shows that the instance's event loop runs on the platform it actually loaded.
        run(ravelondPath(), {}, &exitCode);
        EXPECT_EQ(exitCode, 0);
        ASSERT_EQ(program.state(), QProcess::Running);
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }

    // Without DISPLAY, even the wayland platform request must end at once with exit code 1 and the
    // display message.
    QProcess displayless;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "wayland");
    environment.remove("DISPLAY");
    displayless.setProcessEnvironment(environment);
    displayless.start(ravelondPath(), {});
    ASSERT_TRUE(displayless.waitForFinished(20000));
    EXPECT_EQ(displayless.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(displayless.exitCode(), 1);
    EXPECT_TRUE(displayless.readAllStandardError().contains("needs an X11 display"));
}

// A launch that ends at once (no display) leaves no background work running
// into the statics its exit destroys: it crashed once in a few dozen tries.
TEST_F(ShellProgramTest, ALaunchWithoutADisplayEndsCleanlyEveryTime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // Sixty launches. The first crash or wrong exit code stops the test and names its launch
    // number.
    for (int launch = 0; launch < 60; ++launch) {
        QProcess displayless;
        displayless.setProcessEnvironment(environment);
        displayless.start(ravelondPath(), {});
        ASSERT_TRUE(displayless.waitForFinished(20000)) << "launch " << launch;
        ASSERT_EQ(displayless.exitStatus(), QProcess::NormalExit) << "launch " << launch << " crashed";
        ASSERT_EQ(displayless.exitCode(), 1) << "launch " << launch;
    }
}

TEST_F(ShellProgramTest, SigkillDuringALocalRecognitionLeavesNoProcessAndTheNextStartSweepsTheCrop)
{
    MLXTestRoot root;
    root.installFakeWorker(QStringLiteral("silent-with-child"));
    setting("engine", "mlx");
    const QString image = QDir(TestEnvironment::root()).filePath("killed.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Killed"), 48).save(image));
    const QDir temporary(TestEnvironment::temporaryDirectory());
    // Crop folders are found by their ravelond- prefix in the temporary directory, and the test
    // starts with none.
    const auto crops = [&] {
        return temporary.entryList({QStringLiteral("ravelond-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    ASSERT_TRUE(crops().isEmpty());
    start({"--open-image", image});
    // The worker and the child it leaves in its group.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The worker is found as a child of the program. Its pid is then used as a process
            // group id, which must contain at least three processes.
            const QByteArray worker = run("pgrep", {"-P", QString::number(program.processId())}).trimmed();
            return !worker.isEmpty() && run("pgrep", {"-g", worker}).trimmed().split('\n').count() >= 3;
        },
        20000));
    ASSERT_EQ(crops().size(), 1);

    // SIGKILL gives the program no chance to clean up: no process may outlive it, yet the crop
    // folder stays.
    program.kill();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_TRUE(ChildProcesses::waitUntilNoneLeft(std::chrono::milliseconds(10000))) << "a worker outlived the program";
    EXPECT_EQ(crops().size(), 1) << "nothing removed it yet";

    // The next start, on another engine, must sweep away the crop left behind.
    setting("engine", "vision");
    start();
    ASSERT_TRUE(instanceListens());
    EXPECT_TRUE(QTest::qWaitFor([&] { return crops().isEmpty(); }, Patience::untilHung));
}

TEST_F(ShellProgramTest, AFileNameThatIsNotValidTextIsImportedAtLaunchAndWhenHandedOver)
{
    // "café.png" in Latin-1: not valid UTF-8, so only its bytes name it.
    const QByteArray folder = QFile::encodeName(TestEnvironment::root());
    const QByteArray latin1 = folder + "/caf\xe9.png";
    const QString written = QDir(TestEnvironment::root()).filePath("written.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Latin 19"), 48).save(written));
    ASSERT_EQ(::rename(QFile::encodeName(written).constData(), latin1.constData()), 0);
    // QProcess would pass the name as text: a shell passes the bytes.
    const auto launch = [&](QProcess &process) {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // Octal 351 is byte 0xE9, the same byte as the renamed file. The shell gets the program as
        // $0 and the folder as $1.
        process.start("/bin/sh", {"-c", "exec \"$0\" --open-image \"$1/caf$(printf '\\351').png\"", ravelondPath(),
                                  QFile::decodeName(folder)});
    };

    launch(program);
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("Latin 19"))) << DesktopTools::clipboardText().toStdString();

    run(QStringLiteral("xclip"), {"-selection", "clipboard", "/dev/null"});
    // A second launch of the same name must be handed over and read by the running instance.
    QProcess second;
    launch(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("Latin 19"))) << DesktopTools::clipboardText().toStdString();
}

TEST_F(ShellProgramTest, WithoutARuntimeFolderASocketFolderPreparedBySomeoneElseIsNeverUsed)
{
    const QString image = QDir(TestEnvironment::root()).filePath("private.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Private 5"), 48).save(image));
    // With no XDG_RUNTIME_DIR, the socket folder tested is the one named after the effective user
    // id in the temporary directory.
    const QString folder = TestEnvironment::temporaryDirectory() + QStringLiteral("/app.ravelond.Ravelond-") +
                           QString::number(::geteuid());
    const QString elsewhere = TestEnvironment::root() + QStringLiteral("/elsewhere");
    enum Preparation { openToAll, aLink, anotherOwner };
    for (const Preparation preparation : {openToAll, aLink, anotherOwner}) {
        SCOPED_TRACE(int(preparation));
        if (preparation == anotherOwner && ::geteuid() != 0)
            continue; // only root can give a folder away
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        QDir(elsewhere).removeRecursively();
        const QString made = preparation == aLink ? elsewhere : folder;
        // mkdir's mode is reduced by the umask, so the open-to-all case sets 0777 with chmod
        // afterwards.
        ASSERT_EQ(::mkdir(QFile::encodeName(made).constData(), 0700), 0);
        if (preparation == openToAll) {
            ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0777), 0);
        }
        if (preparation == aLink) {
            ASSERT_TRUE(QFile::link(elsewhere, folder));
        }

        // Someone else's instance: holds the lock and listens.
        QLocalServer impostor;
        impostor.setSocketOptions(QLocalServer::WorldAccessOption);
        // The impostor listens and locks while the folder is still ours; only after that, as root,
        // is the folder given away.
        ASSERT_TRUE(impostor.listen(folder + QStringLiteral("/app.ravelond.Ravelond.instance")));
        const int lock = ::open(QFile::encodeName(folder + "/app.ravelond.Ravelond.instance.lock").constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        if (preparation == anotherOwner) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("XDG_RUNTIME_DIR");
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        run(QStringLiteral("xclip"), {"-selection", "clipboard", "/dev/null"});
        program.start(ravelondPath(), {"--open-image", image});
        ASSERT_TRUE(program.waitForStarted(10000));
        EXPECT_TRUE(clipboardBecomes(QStringLiteral("Private 5"))) << "it runs, on its own";
        // No connection may reach the impostor, and stderr must say the program runs on its own.
        EXPECT_FALSE(impostor.hasPendingConnections());
        EXPECT_EQ(impostor.nextPendingConnection(), nullptr);
        program.kill();
        program.waitForFinished(5000);
        EXPECT_TRUE(program.readAllStandardError().contains("runs on its own"));
        ::close(lock);
    }
}

namespace {

QProcessEnvironment withRuntimeFolder(const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every other variable is taken from the system environment.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    return environment;
}

// A launch of the program with `environment` that must end by itself; its exit code and what it said.
std::pair<int, QByteArray> launchToEnd(const QProcessEnvironment &environment, const QStringList &arguments)
{
    QProcess launch;
    launch.setProcessEnvironment(environment);
    launch.start(ravelondPath(), arguments);
    // A launch still running after the wait is killed and reported as code -1 with a marker text,
    // so a hang fails the checks instead of blocking them.
    if (!launch.waitForFinished(Patience::untilHung)) {
        launch.kill();
        launch.waitForFinished(5000);
        return {-1, "it never ended"};
    }
    return {launch.exitCode(), launch.readAllStandardError()};
}

} // namespace

TEST_F(ShellProgramTest, ALaunchWhoseRuntimeFolderCannotHoldItsLockRunsAsTheOneInstanceAndNeverHangs)
{
    const QDir root(TestEnvironment::root());
    const QString plainFile = root.filePath(QStringLiteral("runtime-file"));
    ASSERT_TRUE(QFile(plainFile).open(QIODevice::WriteOnly));
    // A lock file that cannot be opened: a folder has taken its name.
    const QString lockTaken = root.filePath(QStringLiteral("lock-taken"));
    // A folder sits where the lock file should be, so the lock cannot be opened there.
    ASSERT_EQ(::mkdir(QFile::encodeName(lockTaken).constData(), 0700), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(lockTaken + "/app.ravelond.Ravelond.instance.lock").constData(), 0700), 0);
    struct Case {
        const char *name;
        QString folder;
        bool alone;
    };
    QList<Case> cases = {{"a folder gone at logout", root.filePath(QStringLiteral("gone")), false},
                         {"a regular file", plainFile, false},
                         {"a lock that cannot be made", lockTaken, true}};
    // Handing a folder to another owner needs root, so that case exists only when running as root.
    if (::geteuid() == 0) {
        const QString theirs = root.filePath(QStringLiteral("theirs"));
        ASSERT_EQ(::mkdir(QFile::encodeName(theirs).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        cases.append({"another user's folder", theirs, false});
    }
    const QString first = QDir(TestEnvironment::root()).filePath("first.png");
    const QString second = QDir(TestEnvironment::root()).filePath("second.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Alpha 31"), 48).save(first));
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Bravo 62"), 48).save(second));
    for (const Case &example : cases) {
        SCOPED_TRACE(example.name);
        run(QStringLiteral("xclip"), {"-selection", "clipboard", "/dev/null"});
        program.setProcessEnvironment(withRuntimeFolder(example.folder));
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(ravelondPath(), {"--open-image", first});
        ASSERT_TRUE(program.waitForStarted(Patience::untilHung));
        EXPECT_TRUE(clipboardBecomes(QStringLiteral("Alpha 31"))) << "it runs as the instance";

        // The next launch in the same session: handed over, or on its own too.
        run(QStringLiteral("xclip"), {"-selection", "clipboard", "/dev/null"});
        QProcess next;
        next.setProcessEnvironment(withRuntimeFolder(example.folder));
        next.start(ravelondPath(), {"--open-image", second});
        EXPECT_TRUE(clipboardBecomes(QStringLiteral("Bravo 62")));
        // When the instance did not run alone, the next launch must hand its image over and exit
        // with 0. When it ran alone, the next launch runs as a separate program and is killed
        // below.
        if (!example.alone) {
            EXPECT_TRUE(next.state() == QProcess::NotRunning || next.waitForFinished(Patience::untilHung));
            EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().constData();
        }
        next.kill();
        next.waitForFinished(5000);

        // Without a display either: it says so and ends.
        QProcessEnvironment displayless = withRuntimeFolder(example.folder);
        displayless.remove(QStringLiteral("DISPLAY"));
        program.kill();
        program.waitForFinished(5000);
        const QByteArray said = program.readAllStandardError();
        // The "runs on its own" message must appear exactly for the case marked alone.
        EXPECT_EQ(said.contains("runs on its own"), example.alone) << said.constData();
        const auto [code, saidWithoutDisplay] = launchToEnd(displayless, {});
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(saidWithoutDisplay.contains("needs an X11 display")) << saidWithoutDisplay.constData();
    }
}

TEST_F(ShellProgramTest, ASharedRuntimeFolderNeverHandsAnImageToAnotherUsersInstance)
{
    const QString shared = QDir(TestEnvironment::root()).filePath(QStringLiteral("shared"));
    ASSERT_EQ(::mkdir(QFile::encodeName(shared).constData(), 0700), 0);
    // Mode 01777 makes the folder shared by all users, with the sticky bit set.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    // Another user's instance got there first: it holds the lock and listens.
    QLocalServer impostor;
    impostor.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(impostor.listen(shared + QStringLiteral("/app.ravelond.Ravelond.instance")));
    const int lock = ::open(QFile::encodeName(shared + "/app.ravelond.Ravelond.instance.lock").constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    QList<QLocalSocket *> reached;
    // Every connection that reaches the impostor is kept, so the test can show that none arrived.
    QObject::connect(&impostor, &QLocalServer::newConnection, [&] { reached << impostor.nextPendingConnection(); });

    const QString image = QDir(TestEnvironment::root()).filePath("victim.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Victim 8"), 48).save(image));
    program.setProcessEnvironment(withRuntimeFolder(shared));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(ravelondPath(), {});
    ASSERT_TRUE(program.waitForStarted(Patience::untilHung));
    // Its tray icon is up: it started, and as the instance (nobody else would answer our launch).
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return viewableOfClass(xcb_setup_roots_iterator(xcb_get_setup(x11())).data->root, "ravelond"); },
        Patience::untilHung));
    // The launch must be answered by our own instance, with exit 0, and never by the impostor's
    // socket.
    const auto [code, said] = launchToEnd(withRuntimeFolder(shared), {"--open-image", image});
    EXPECT_EQ(code, 0) << said.constData();
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("Victim 8"))) << "our own instance read it";
    EXPECT_TRUE(reached.isEmpty()) << "the other user's socket was reached";
    EXPECT_FALSE(impostor.hasPendingConnections());
    ::close(lock);
}

TEST_F(ShellProgramTest, ARemovedSocketAndLockAreMadeAgainAndTheNextLaunchIsHandedOver)
{
    start();
    ASSERT_TRUE(instanceListens());
    const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/app.ravelond.Ravelond.instance");
    ASSERT_TRUE(QFile::remove(socket));
    ASSERT_TRUE(QFile::remove(socket + QStringLiteral(".lock")));
    // The running instance must create both files again before the next launch.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(socket) && QFile::exists(socket + ".lock"); }, Patience::untilHung));
    const QString image = QDir(TestEnvironment::root()).filePath("again.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Again 4"), 48).save(image));
    int exitCode = -1;
    const QByteArray said = run(ravelondPath(), {"--open-image", image}, &exitCode);
    // Exit 0 shows that the launch was handed over, not started as a second instance and not
    // failed.
    EXPECT_EQ(exitCode, 0) << said.constData() << " (a second instance, or a failed hand-over)";
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("Again 4")));
}

TEST_F(ShellProgramTest, AnImageHandedOverWhileAnotherIsReadIsRefusedAloudNeverDroppedInSilence)
{
    MLXTestRoot root;
    root.installFakeWorker(QStringLiteral("silent"));
    setting("engine", "mlx");
    const QString slow = QDir(TestEnvironment::root()).filePath("slow.png");
    const QString second = QDir(TestEnvironment::root()).filePath("second.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Slow"), 48).save(slow));
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Second"), 48).save(second));
    start({"--open-image", slow});
    // The first recognition is still running while its worker is alive, so the second image
    // arrives while the instance is busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runsItsLocalWorker(); }, Patience::untilHung));
    const auto [code, said] = launchToEnd(QProcessEnvironment::systemEnvironment(), {"--open-image", second});
    // The refused launch must exit with 1 and say that the instance is busy.
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(said.contains("busy")) << said.constData();
}

TEST_F(ShellProgramTest, ALaunchIsHandedOverThroughAFloodOfIdleConnections)
{
    // The open-file limit asked for here exceeds the 1500 idle connections opened below.
    ASSERT_TRUE(IdleConnections::allowOpenFiles(3200));
    start();
    ASSERT_TRUE(instanceListens());
    const IdleConnections idle(
        qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/app.ravelond.Ravelond.instance"), 1500);
    EXPECT_EQ(idle.size(), 1500);
    const QString image = QDir(TestEnvironment::root()).filePath("flood.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Flood 15"), 48).save(image));
    // The launch must still be handed over and read while the 1500 idle connections stay open.
    const auto [code, said] = launchToEnd(QProcessEnvironment::systemEnvironment(), {"--open-image", image});
    EXPECT_EQ(code, 0) << said.constData();
    EXPECT_TRUE(clipboardBecomes(QStringLiteral("Flood 15")));
}
