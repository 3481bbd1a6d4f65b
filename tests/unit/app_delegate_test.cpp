/*
 * Tests the application shell. One part is the delegate, which launches from command-line options,
 * follows preference changes, routes Escape and the hot key, reopens windows and opens files. The
 * other part is the quit controller, which decides whether and when the process terminates while a
 * local setup installs. Every delegate test gets its instance from AppDelegateTest::make, which
 * wires private preferences and history, fakes for the hot key and permission, and a selection
 * that ends only when it is stopped. Copies are collected in `copied`, and terminations are
 * counted instead of ending the process. Modal quit questions are answered from zero-delay timers:
 * requestQuit does not return while its question is open, so those timers fire inside it.
 */
#include "app/AppDelegate.h"
#include "app/QuitAlert.h"
#include "app/QuitController.h"
#include "app/WindowController.h"
#include "doubles/FakeHotKeyGrabber.h"
#include "doubles/FakePermission.h"
#include "doubles/RecordingSoundPlayer.h"
#include "doubles/RecordingWorkspace.h"
#include "platform/DefaultsDomain.h"
#include "platform/DesktopServices.h"
#include "platform/MemoryPasteboard.h"
#include "services/GlobalShortcut.h"
#include "services/MLXSetup.h"
#include "services/VisionOCR.h"
#include "stores/ClipboardHistoryStore.h"
#include "stores/Preferences.h"
#include "support/ImageFixtures.h"
#include "support/MLXTestRoot.h"
#include "support/Patience.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Remembers the keys that reach it.
class KeyTarget : public QWidget {
public:
    // Key codes in arrival order. A test compares this list to tell whether Escape reached the
    // widget or was swallowed first.
    QList<int> keys;

protected:
    // Records every key and does not call the base handler, so the widget only observes and never
    // forwards the key.
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

// One real recogniser for the whole suite: loading Tesseract is the slow part.
VisionOCR &recognizer()
{
    // Built on first call and kept for the rest of the process, so every delegate in every test
    // shares one recogniser.
    static VisionOCR vision;
    return vision;
}

// The delegate over private settings, history and clipboard, the real
// recogniser, a fake hot key and a selection that waits until it is stopped.
class AppDelegateTest : public ::testing::Test {
protected:
    // Builds a delegate for `arguments`, after prepending a program name so the parser sees them
    // as options after argv[0]. `seenWelcome` is written to preferences before construction,
    // because the delegate is built from those preferences. Only the model's clipboard writer is
    // replaced afterwards.
    std::unique_ptr<AppDelegate> make(QStringList arguments, bool seenWelcome = true)
    {
        preferences.setHasSeenWelcome(seenWelcome);
        AppModel::Dependencies model;
        model.settings = &preferences;
        model.history = &history;
        model.workspace = &workspace;
        model.copySound = &sound;
        model.vision = &recognizer();
        model.platform = desktop.selectionPlatform();
        model.platform.permission = &permission;
        // Polls the stop token every 5 ms and throws the cancelled error once a stop arrives. A
        // capture therefore stays in the selecting phase until Escape, the hot key or cancel()
        // stops it, and it never yields a picture.
        model.selectImage = [](bool, OCREngine, std::stop_token token) -> QCoro::Task<QImage> {
            while (!token.stop_requested())
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            throw TrovError::of(TrovError::cancelled);
        };
        ShellDependencies shell;
        shell.hotKeys = &grabber;
        shell.statusItem = false;
        // Reads the fixture member at call time, so a test can assign its own keepInstalling
        // before calling make.
        shell.keepInstalling = [this] { return keepInstalling(); };
        shell.dismissQuestion = QuitAlert::dismiss;
        // Only counts, so a quit never ends the test process; tests wait for this count to reach
        // 1.
        shell.terminate = [this] { ++terminations; };
        arguments.prepend(QStringLiteral("ravelond"));
        auto delegate = std::make_unique<AppDelegate>(model, shell, CommandLineOptions::parse(arguments));
        // Set after construction so that recognized text lands in `copied` and every copy reports
        // success.
        delegate->model().copyText = [this](const QString &text) {
            copied.append(text);
            return true;
        };
        return delegate;
    }

    static QString textImage(const QString &text)
    {
        // The file name is the text itself, so two calls with the same text write the same file;
        // the text is rendered at size 48.
        const QString path = QDir(TestEnvironment::root()).filePath(text + QStringLiteral(".png"));
        ImageFixtures::text(text, 48).save(path);
        return path;
    }

    // A fresh UUID in the domain name keeps each test's preferences apart from those of other
    // tests.
    DefaultsDomain defaults{QStringLiteral("shell.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces)};
    Preferences preferences{defaults};
    MemoryPasteboard pasteboard;
    ClipboardHistoryStore history{TestEnvironment::root() + QStringLiteral("/history.json"), pasteboard};
    RecordingWorkspace workspace;
    RecordingSoundPlayer sound;
    FakeHotKeyGrabber grabber;
    FakePermission permission;
    DesktopServices desktop;
    // By default a question about the running setup is answered with false, which is not "keep
    // installing".
    std::function<bool()> keepInstalling = [] { return false; };
    int terminations = 0;
    QStringList copied;
};

} // namespace

// With "--open-image --welcome", the welcome window opens even though "--welcome" is also consumed
// as the image path. Importing that nonexistent path ends in the failed phase with nothing copied.
// "--smoke-test" on its own opens no window and leaves the model idle.
TEST_F(AppDelegateTest, LaunchShowsTheWelcomeFirstThenImportsAnOptionsValueWhateverItIs)
{
    auto delegate = make({"--open-image", "--welcome"}, true);
    delegate->launch();
    ASSERT_NE(delegate->windows().welcomeWindow(), nullptr) << "--welcome counts although it is the value";
    EXPECT_EQ(delegate->windows().welcomeWindow()->windowTitle(), QStringLiteral("Welcome to Ravelond"));
    // The import runs asynchronously after launch, so the test waits for the failure instead of
    // checking it at once.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return delegate->model().phase().kind() == CapturePhase::failed; }, Patience::untilHung));
    EXPECT_TRUE(copied.isEmpty());

    auto quiet = make({"--smoke-test"}, true);
    quiet->launch();
    EXPECT_EQ(quiet->windows().welcomeWindow(), nullptr) << "a valueless option is ignored";
    EXPECT_EQ(quiet->model().phase().kind(), CapturePhase::idle);
}

// The hot key is grabbed on a turn of the event loop after launch returns, and again on every
// shortcut assignment, even an unchanged one. Trace of the grab count: 1 after launch, 2 after
// controlOptionC is set again, 3 after controlShift2.
TEST_F(AppDelegateTest, SettingsAreFollowedOnEveryAssignmentAndTheHotKeyOnALaterTurn)
{
    auto delegate = make({});
    delegate->launch();
    EXPECT_TRUE(grabber.grabs.isEmpty()) << "registered only once the launch has returned";
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabber.grabs.size() == 1; }, Patience::untilHung));
    EXPECT_FALSE(delegate->model().shortcutConflict());

    // The grabber now refuses this chord, so the next grab, triggered by re-setting the same
    // preset, reports a conflict.
    grabber.refused = {GlobalShortcut::chord(ShortcutPreset::controlOptionC)};
    preferences.setShortcut(ShortcutPreset::controlOptionC); // the same preset again
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->model().shortcutConflict(); }, Patience::untilHung));
    preferences.setShortcut(ShortcutPreset::controlShift2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate->model().shortcutConflict(); }, Patience::untilHung));
    EXPECT_EQ(grabber.grabs.size(), 3);
    // Another keyboard map puts the chord on keys another program holds, then a later one frees it.
    grabber.changeKeymap(true);
    // Checked without waiting: a keymap change updates the conflict flag synchronously.
    EXPECT_TRUE(delegate->model().shortcutConflict());
    grabber.changeKeymap(false);
    EXPECT_FALSE(delegate->model().shortcutConflict());

    // Setting rememberSession to false clears the results even when the value does not change, and
    // setting it to true does not clear them. The spy therefore sees exactly one emission.
    QSignalSpy cleared(&delegate->model(), &AppModel::resultsChanged);
    preferences.setRememberSession(false); // already false: clears again
    preferences.setRememberSession(true);
    EXPECT_EQ(cleared.size(), 1);

    preferences.setClipboardHistory(true);
    EXPECT_TRUE(history.isEnabled());
    history.record(QStringLiteral("kept"));
    preferences.setClipboardHistory(false);
    EXPECT_FALSE(history.isEnabled());
    // Turning history off both disables it and drops the item recorded just before.
    EXPECT_TRUE(history.items().isEmpty());
}

// Escape and the hot key cancel only while an operation runs. Reopening shows nothing while busy,
// and shows the welcome window once no window is visible.
TEST_F(AppDelegateTest, EscapeAndTheHotKeyCancelOnlyWhileBusyAndEscapeThenReachesNoWindow)
{
    auto delegate = make({});
    delegate->launch();
    KeyTarget target;
    target.show();
    QTest::keyClick(&target, Qt::Key_Escape);
    EXPECT_EQ(target.keys, QList<int>{Qt::Key_Escape}) << "idle: Escape passes on";

    AppModel &model = delegate->model();
    model.startPractice();
    ASSERT_EQ(model.phase().kind(), CapturePhase::selecting);
    EXPECT_FALSE(delegate->reopen()) << "busy: reopening shows nothing";
    QTest::keyClick(&target, Qt::Key_Escape);
    EXPECT_EQ(target.keys.size(), 1) << "busy: Escape is swallowed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.phase().kind() == CapturePhase::cancelled; }, Patience::untilHung));

    // Waits until the grabber holds a chord and the cancelled operation has fully ended; until
    // then, a press could meet a running operation instead of starting one.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return grabber.held.has_value() && !model.isOperationRunning(); }, Patience::untilHung));
    // The first press starts a capture, which the selection hook keeps in the selecting phase; the
    // second press cancels it.
    grabber.press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.phase().kind() == CapturePhase::selecting; }, Patience::untilHung));
    grabber.press();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.phase().kind() == CapturePhase::cancelled; }, Patience::untilHung));

    EXPECT_TRUE(delegate->reopen());
    ASSERT_NE(delegate->windows().welcomeWindow(), nullptr) << "no window visible: the welcome window";
    EXPECT_TRUE(delegate->windows().welcomeWindow()->isVisible());
}

// The tray menu takes Escape to close itself: a capture running behind it goes on.
TEST_F(AppDelegateTest, EscapeInAnOpenMenuOnlyClosesTheMenu)
{
    auto delegate = make({});
    delegate->launch();
    AppModel &model = delegate->model();
    model.startPractice();
    ASSERT_EQ(model.phase().kind(), CapturePhase::selecting);
    // A menu popped up by the test; Escape sent to it must close only the menu.
    QMenu menu;
    menu.addAction(QStringLiteral("Capture Text"));
    menu.popup(QPoint(10, 10));
    // Escape is sent only once the menu is the active popup, so the key goes to the menu and not
    // to another widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }, Patience::untilHung));
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }, Patience::untilHung));
    EXPECT_EQ(model.phase().kind(), CapturePhase::selecting) << "the capture goes on";
    // Cancelled explicitly, so the operation ends before the delegate is destroyed.
    model.cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.phase().kind() == CapturePhase::cancelled; }, Patience::untilHung));
}

TEST_F(AppDelegateTest, OpeningSeveralFilesImportsTheFirstOnly)
{
    auto delegate = make({});
    delegate->launch();
    // Two files are opened; only "Kestrel" must be recognized and copied.
    delegate->openFiles({textImage(QStringLiteral("Kestrel")), textImage(QStringLiteral("Heron"))});
    // Real recognition of a rendered image can take a while, hence the 20-second limit instead of
    // Patience::untilHung.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->model().phase().kind() == CapturePhase::copied; }, 20000));
    EXPECT_EQ(copied, QStringList{QStringLiteral("Kestrel")});
}

// Each case sets whether a setup is installing, the answer to the quit question (`keep`), and
// whether a second quit request arrives while the question is open. It then expects how many
// questions are asked and whether the process quits. Example for {true, true, false, 1, false}:
// shouldTerminate asks once and the answer keeps installing; the later requestQuit asks again,
// giving 2 questions and no shutdown.
TEST(QuitControllerTest, EveryRequestTakesOneRoadAndNoneQuitsBehindTheUsersAnswer)
{
    struct Case {
        bool installing;
        bool keep;
        bool askAgainDuringTheQuestion;
        int questions;
        bool quits;
    } cases[] = {
        {false, false, false, 0, true},
        {true, true, false, 1, false},
        {true, false, false, 1, true},
        // A signal or the session ending while the question is open.
        {true, true, true, 1, false},
        {true, false, true, 1, true},
    };
    for (const Case &expected : cases) {
        int questions = 0, shutdowns = 0, terminations = 0;
        // Set right after construction, so the question callback can re-enter the controller while
        // it is still asking.
        QuitController *self = nullptr;
        // Five callbacks: installing predicate, question, asynchronous shutdown, terminate, and an
        // empty fifth one.
        QuitController quit({[&] { return expected.installing; },
                             [&] {
                                 ++questions;
                                 if (expected.askAgainDuringTheQuestion)
                                     self->requestQuit();
                                 return expected.keep;
                             },
                             [&]() -> QCoro::Task<void> {
                                 ++shutdowns;
                                 co_await QCoro::sleepFor(std::chrono::milliseconds(20));
                             },
                             [&] { ++terminations; },
                             {}});
        self = &quit;
        // The first reply is cancel in every case: either the asynchronous shutdown has only just
        // started, or the answer was to keep installing.
        EXPECT_EQ(quit.shouldTerminate(), QuitController::Reply::cancel);
        quit.requestQuit(); // a second request while shutting down, or a later one after "Keep installing"
        // When quitting, the request made during shutdown asks nothing, so the question count
        // stays at the expected value. When the user kept installing, the later request asks again
        // and doubles it.
        EXPECT_EQ(questions, expected.quits ? expected.questions : 2 * expected.questions);
        EXPECT_EQ(shutdowns, expected.quits ? 1 : 0);
        if (expected.quits) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return terminations == 1; }, Patience::untilHung));
            EXPECT_TRUE(quit.mayTerminate());
            // Once terminate has been called, a repeated system request gets terminateNow.
            EXPECT_EQ(quit.shouldTerminate(), QuitController::Reply::terminateNow);
        }
        // Waits twice the shutdown's 20 ms sleep, to show that no second shutdown or termination
        // started afterwards.
        QTest::qWait(40);
        EXPECT_EQ(terminations, expected.quits ? 1 : 0);
        EXPECT_EQ(shutdowns, expected.quits ? 1 : 0);
    }
}

// quitWithoutAsking skips the question while a setup installs. If the question is already open, it
// dismisses the question once and quits, even though the question callback then returns "keep".
TEST(QuitControllerTest, AQuitSignalStopsTheInstallationWithoutAskingAndOverrulesAnOpenQuestion)
{
    for (const bool duringTheQuestion : {false, true}) {
        SCOPED_TRACE(duringTheQuestion ? "during the question" : "while installing");
        int questions = 0, dismissals = 0, shutdowns = 0, terminations = 0;
        QuitController *self = nullptr;
        // The fifth callback counts dismissals of an open question.
        QuitController quit({[] { return true; },
                             [&] {
                                 ++questions;
                                 if (duringTheQuestion)
                                     self->requestQuitWithoutAsking();
                                 return true; // closed as Escape would: "Keep installing"
                             },
                             [&]() -> QCoro::Task<void> {
                                 ++shutdowns;
                                 co_await QCoro::sleepFor(std::chrono::milliseconds(20));
                             },
                             [&] { ++terminations; }, [&] { ++dismissals; }});
        self = &quit;
        if (duringTheQuestion)
            quit.requestQuit();
        else
            quit.requestQuitWithoutAsking();
        EXPECT_EQ(questions, duringTheQuestion ? 1 : 0);
        EXPECT_EQ(dismissals, duringTheQuestion ? 1 : 0);
        EXPECT_TRUE(quit.isQuitting());
        EXPECT_TRUE(QTest::qWaitFor([&] { return terminations == 1; }, Patience::untilHung));
        EXPECT_EQ(shutdowns, 1);
    }
}

// Through the delegate, with a fake setup interpreter that waits: a quit without asking calls
// keepInstalling zero times, terminates within 10 s and leaves the setup cancelled with a
// resumable status.
TEST_F(AppDelegateTest, AQuitSignalDuringTheInstallationStopsTheSetUpWithoutAQuestion)
{
    MLXTestRoot root;
    const QString python = root.fakeSetupPython(QStringLiteral("wait"));
    int questions = 0;
    keepInstalling = [&] {
        ++questions;
        return true;
    };
    auto delegate = make({});
    delegate->launch();
    MLXSetup &setup = delegate->model().mlxSetup();
    setup.setPythonPath(python);
    setup.install();
    ASSERT_TRUE(setup.isInstalling());
    delegate->quitWithoutAsking(); // what SIGTERM or SIGHUP leads to
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return terminations == 1; }, 10000));
    EXPECT_FALSE(setup.isInstalling());
    EXPECT_EQ(setup.status(), QStringLiteral("Setup cancelled. Downloaded files can resume."));
}

// The zero-delay timer fires inside requestQuit while the real question is modal. It records that
// a message box is active and then quits without asking. After requestQuit returns, no modal
// widget remains.
TEST_F(AppDelegateTest, AQuitSignalWhileTheQuestionIsOpenClosesItAndQuits)
{
    MLXTestRoot root;
    keepInstalling = QuitAlert::keepInstalling;
    auto delegate = make({});
    delegate->launch();
    MLXSetup &setup = delegate->model().mlxSetup();
    setup.setPythonPath(root.fakeSetupPython(QStringLiteral("wait")));
    setup.install();
    ASSERT_TRUE(setup.isInstalling());

    bool questionWasOpen = false;
    QTimer signalArrives;
    signalArrives.setSingleShot(true);
    QObject::connect(&signalArrives, &QTimer::timeout, [&] {
        questionWasOpen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        delegate->quitWithoutAsking();
    });
    signalArrives.start(0);
    delegate->requestQuit(); // the user's quit: the question opens, and nobody answers it
    EXPECT_TRUE(questionWasOpen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return terminations == 1; }, 10000));
    EXPECT_FALSE(setup.isInstalling());
}

// The real question: its texts, its two buttons in order, and "Keep installing" as the default
// button. A second request made while it is open must not stack another alert. Clicking the second
// button then stops the setup and terminates.
TEST_F(AppDelegateTest, QuittingDuringTheInstallationAsksOnceStopsTheSetUpAndThenTerminates)
{
    MLXTestRoot root;
    const QString python = root.fakeSetupPython(QStringLiteral("wait"));
    keepInstalling = QuitAlert::keepInstalling;
    auto delegate = make({});
    delegate->launch();
    MLXSetup &setup = delegate->model().mlxSetup();
    setup.setPythonPath(python);
    setup.install();
    ASSERT_TRUE(setup.isInstalling());

    int alerts = 0;
    QStringList buttons;
    QTimer inspect;
    inspect.setSingleShot(true);
    QObject::connect(&inspect, &QTimer::timeout, [&] {
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), QStringLiteral("Local MLX setup is still running"));
        EXPECT_EQ(alert->informativeText(),
                  QStringLiteral("Let the private runtime and model finish installing before quitting."));
        for (QAbstractButton *button : alert->buttons())
            buttons << button->text();
        EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Keep installing"));
        // Re-enters the delegate while its own question is open; the count below shows only one
        // message box visible.
        delegate->requestQuit(); // as SIGTERM would, while the question is open
        for (QWidget *widget : QApplication::topLevelWidgets())
            alerts += qobject_cast<QMessageBox *>(widget) && widget->isVisible();
        // Index 1 is "Quit and stop setup", matching the order checked against `buttons` after
        // requestQuit returns.
        alert->buttons().at(1)->click();
    });
    inspect.start(0);
    delegate->requestQuit();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Keep installing"), QStringLiteral("Quit and stop setup")}));
    EXPECT_EQ(alerts, 1);
    EXPECT_TRUE(delegate->quitController().isQuitting());
    EXPECT_TRUE(QTest::qWaitFor([&] { return terminations == 1; }, 10000));
    EXPECT_FALSE(setup.isInstalling());
}
