/*
 * Drives the window controller with a real AppModel whose text recognition waits on a gate the
 * test opens. The fixture wires the model's feedback and hide callbacks to the controller, so each
 * importImage call turns model phase changes into showFeedback or hideForCapture calls. The
 * feedback tests check when the panel appears, where it sits, how it slides, fades and grows, and
 * what it announces and withdraws. The other tests check that the idle warm-up makes windows ahead
 * without showing them and waits while the program is busy, and that windows are made once, kept
 * when edited, and restored after a capture.
 */
#include "app/FeedbackPanelPresenter.h"
#include "app/IdleWarmUp.h"
#include "app/WindowController.h"
#include "doubles/FakeAccessibilityPreferences.h"
#include "doubles/FakePermission.h"
#include "doubles/FakeScreens.h"
#include "doubles/RecordingAnnouncer.h"
#include "doubles/RecordingSoundPlayer.h"
#include "doubles/RecordingWorkspace.h"
#include "platform/DefaultsDomain.h"
#include "platform/MemoryPasteboard.h"
#include "services/VisionOCR.h"
#include "stores/AppModel.h"
#include "stores/ClipboardHistoryStore.h"
#include "stores/Preferences.h"
#include "support/Gate.h"
#include "support/ImageFixtures.h"
#include "support/Patience.h"
#include "support/TestEnvironment.h"
#include "views/PreferencesView.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QUuid>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// A real model whose recognitions wait for the test's gate, wired to the
// controller as the delegate wires it.
class WindowControllerTest : public ::testing::Test {
protected:
    WindowControllerTest()
    {
        // Every member, image included, is initialized before this body runs, so these pointers
        // and the path saved below refer to finished objects.
        AppModel::Dependencies dependencies;
        dependencies.settings = &preferences;
        dependencies.history = &history;
        dependencies.vision = &vision;
        dependencies.workspace = &workspace;
        dependencies.copySound = &sound;
        dependencies.platform.screens = &screens;
        dependencies.platform.permission = &permission;
        model = std::make_unique<AppModel>(dependencies);
        // Copying always reports success, so a recognition that yields text can end in the copied
        // phase.
        model->copyText = [](const QString &) { return true; };
        // The model calls this on each feedback change; the controller decides whether to show,
        // announce or skip.
        model->onFeedback = [this] { windows.showFeedback(*model); };
        model->onHideSurfaces = [this] { windows.hideForCapture(); };
        // The recognizer below ignores the pixels and answers with the test's chosen text, so this
        // one image serves every import.
        ImageFixtures::text(QStringLiteral("Grace"), 40).save(image);
    }

    // Expected final frame of the panel, computed by the presenter from the primary screen's
    // available area, so tests compare geometry without fixed numbers.
    QRect target(bool failed) const
    {
        return FeedbackPanelPresenter::frame(QGuiApplication::primaryScreen()->availableGeometry(), failed);
    }

    // Only the texts, in the order the recorder kept them, so a test can compare the whole list or
    // just its last entry.
    QStringList announced() const
    {
        QStringList texts;
        for (const auto &announcement : announcer.announcements)
            texts << announcement.text;
        return texts;
    }

    // A fresh random domain per fixture keeps stored preferences from one test reaching the next.
    DefaultsDomain defaults{QStringLiteral("windows.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces)};
    Preferences preferences{defaults};
    MemoryPasteboard pasteboard;
    // History persists to a file under the test root and reads the in-memory pasteboard, not the
    // system clipboard.
    ClipboardHistoryStore history{TestEnvironment::root() + QStringLiteral("/windows-history.json"), pasteboard};
    // Replaced between recognitions; each recognition waits for the gate of its start.
    void holdRecognitions(bool hold, QString answer = QStringLiteral("Grace"))
    {
        const std::lock_guard lock(mutex);
        // A new gate per call, so replacing it never releases a recognition already waiting on an
        // older gate, which holds its own shared pointer to it.
        gate = std::make_shared<Gate>();
        // Without a hold the gate opens at once, and recognitions finish as soon as they start.
        if (!hold)
            gate->open();
        this->answer = std::move(answer);
    }
    void releaseRecognition()
    {
        const std::lock_guard lock(mutex);
        // Opens only the current gate; a recognition that began before the latest holdRecognitions
        // call stays on its older one.
        gate->open();
    }

    std::mutex mutex;
    // Empty until the first holdRecognitions call, so each test that imports an image calls that
    // first.
    std::shared_ptr<Gate> gate;
    QString answer;
    // The test thread opens the gate while this waits, so recognition runs on another thread;
    // hence the mutex around gate and answer.
    VisionOCR vision{[this](const QImage &, TextRecognitionRequest &) {
        std::shared_ptr<Gate> held;
        QString text;
        {
            const std::lock_guard lock(mutex);
            held = gate;
            text = answer;
        }
        // Waits outside the lock; holding it here would block releaseRecognition, which needs the
        // same mutex to open the gate.
        held->wait();
        // An empty answer makes the model end in the failed phase, as the slow-recognition test
        // shows.
        return OCRResponse{text, false};
    }};
    RecordingWorkspace workspace;
    RecordingSoundPlayer sound;
    FakeScreens screens;
    FakePermission permission;
    RecordingAnnouncer announcer;
    FakeAccessibilityPreferences accessibility;
    WindowController windows{&announcer, &accessibility};
    // Built in the constructor body because its callbacks capture this and reach the controller.
    std::unique_ptr<AppModel> model;
    QString image = TestEnvironment::root() + QStringLiteral("/grace.png");
};

} // namespace

TEST_F(WindowControllerTest, AQuickRecognitionShowsOnlyItsOutcomeAndASlowOneItsProgressAfterTheGrace)
{
    holdRecognitions(false);
    // A panel already up when copied is reported could only be a progress panel, which a quick
    // recognition must not show.
    bool panelWhileRecognizing = false;
    QObject::connect(model.get(), &AppModel::phaseChanged, [&](const CapturePhase &phase) {
        if (phase.kind() == CapturePhase::copied)
            panelWhileRecognizing = windows.feedbackPanel() != nullptr;
    });
    model->importImage(image);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->phase().kind() == CapturePhase::copied; }, Patience::untilHung));
    EXPECT_FALSE(panelWhileRecognizing);
    // Only the outcome is announced; the quick recognition never reached the recognizing
    // announcement.
    EXPECT_EQ(announced(), QStringList{FeedbackPanelPresenter::copiedAnnouncement});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return windows.feedbackPanel()->geometry() == target(false); }, Patience::untilHung));
    EXPECT_EQ(windows.feedbackPanel()->windowTitle(), QStringLiteral("Ravelond feedback"));
    EXPECT_EQ(windows.feedbackPanel()->windowType(), Qt::Window)
        << "a normal window, which Alt+Tab offers; a tool window it leaves out";
    EXPECT_TRUE(windows.feedbackPanel()->testAttribute(Qt::WA_ShowWithoutActivating)) << "never takes the focus itself";

    // Passing true removes the panel at once, unlike the plain call, which fades it first as the
    // fade test shows.
    windows.hideFeedback(true);
    EXPECT_EQ(windows.feedbackPanel(), nullptr);
    // Held, with an empty answer, so this import stays in progress and fails once released.
    holdRecognitions(true, QString());
    QElapsedTimer clock;
    clock.start();
    model->importImage(image);
    EXPECT_EQ(windows.feedbackPanel(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.feedbackPanel() != nullptr; }, Patience::untilHung));
    // The progress panel waits out a grace period of at least 160 ms after the import starts.
    EXPECT_GE(clock.elapsed(), 160);
    EXPECT_EQ(announced().last(), FeedbackPanelPresenter::recognizingAnnouncement);
    EXPECT_EQ(windows.feedbackPanel()->geometry().top(), target(false).top() - FeedbackPanelPresenter::entranceSlide)
        << "a new panel starts a little higher and slides down";

    releaseRecognition(); // an empty answer: the panel grows, keeping its top edge
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->phase().kind() == CapturePhase::failed; }, Patience::untilHung));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return windows.feedbackPanel()->geometry() == target(true); }, Patience::untilHung));
    EXPECT_EQ(announced().last(), model->lastError());
    // Counted before a second showFeedback for the unchanged failed phase, which must add nothing.
    const int announcements = int(announcer.announcements.size());
    windows.showFeedback(*model);
    EXPECT_EQ(announcer.announcements.size(), announcements) << "the same phase is announced once";
    // Every announcement so far, progress and outcome alike, comes from the application object at
    // medium priority.
    for (const auto &announcement : announcer.announcements) {
        EXPECT_EQ(announcement.source, QCoreApplication::instance()) << "announced by the application";
        EXPECT_EQ(announcement.priority, Announcer::medium);
    }
    windows.hideFeedback(true);
    EXPECT_TRUE(announcer.withdrawn.isEmpty()) << "an outcome still holds once the panel is gone";
}

TEST_F(WindowControllerTest, OnlyProgressIsWithdrawnWithThePanel)
{
    holdRecognitions(true);
    model->importImage(image);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.feedbackPanel() != nullptr; }, Patience::untilHung));
    ASSERT_EQ(announced().last(), FeedbackPanelPresenter::recognizingAnnouncement);
    // Hidden while recognition is still held, so the recognizing announcement is the one
    // withdrawn.
    windows.hideFeedback(true);
    ASSERT_EQ(announcer.withdrawn.size(), 1) << "the progress report no longer holds";
    EXPECT_EQ(announcer.withdrawn[0], QCoreApplication::instance());
    // The held recognition then finishes as copied; hiding that outcome's panel adds no
    // withdrawal.
    releaseRecognition();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->phase().kind() == CapturePhase::copied; }, Patience::untilHung));
    windows.hideFeedback(true);
    EXPECT_EQ(announcer.withdrawn.size(), 1) << "the copy is not withdrawn";
}

TEST_F(WindowControllerTest, AFadeOverTakenByANewPresentationKeepsThePanel)
{
    accessibility.motion = true; // also: no slide, the short durations
    holdRecognitions(false);
    model->importImage(image);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->phase().kind() == CapturePhase::copied; }, Patience::untilHung));
    QWidget *panel = windows.feedbackPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), target(false));

    // A plain hideFeedback starts a fade instead of removing the panel.
    windows.hideFeedback();
    // Showing again before the fade ends must cancel the removal: the same widget stays and its
    // opacity climbs back to 1.
    windows.showFeedback(*model);
    QTest::qWait(FeedbackPanelPresenter::fadeMilliseconds * 2); // well past the fade's end
    EXPECT_EQ(windows.feedbackPanel(), panel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->windowOpacity() == 1.0; }, Patience::untilHung));

    // Left alone this time, the fade runs out and the panel is deleted.
    windows.hideFeedback();
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows.feedbackPanel() == nullptr; }, Patience::untilHung));
}

TEST_F(WindowControllerTest, TheIdleWarmUpMakesAndPaintsTheSettingsWindowAheadAndItsOpeningShowsThatWindow)
{
    // With a zero delay the warm-up starts at once; finished fires after its last step.
    IdleWarmUp warmUp(IdleWarmUp::windowsOf(windows, nullptr, *model), std::chrono::milliseconds(0));
    QSignalSpy finished(&warmUp, &IdleWarmUp::finished);
    ASSERT_TRUE(finished.wait(10000));
    const QPointer<QWidget> preferences = windows.preferencesWindow();
    ASSERT_NE(preferences, nullptr);
    EXPECT_FALSE(preferences->isVisible()) << "made ahead, not shown";
    // Polished means the widget has already been styled, first-show work done ahead without
    // showing it.
    EXPECT_TRUE(preferences->testAttribute(Qt::WA_WState_Polished));
    EXPECT_FALSE(windows.hasVisibleWindow());
    EXPECT_EQ(windows.welcomeWindow(), nullptr) << "made on first use only";

    windows.showPreferences(*model);
    // Opening reuses the window made ahead rather than building another.
    EXPECT_EQ(windows.preferencesWindow(), preferences);
    EXPECT_TRUE(preferences->isVisible());
}

TEST_F(WindowControllerTest, TheIdleWarmUpWaitsWhileAnOperationRunsAndCallsAStepAgainUntilItIsDone)
{
    bool busy = true;
    int busyLooks = 0;
    int slices = 0;
    QStringList ran;
    // A step is called again while it returns true: the first returns true twice and then false,
    // so it runs three times; the second runs once.
    IdleWarmUp warmUp({[&] {
                           ran << QStringLiteral("sliced");
                           return ++slices < 3;
                       },
                       [&] {
                           ran << QStringLiteral("whole");
                           return false;
                       }},
                      std::chrono::milliseconds(0), [&] {
                          ++busyLooks;
                          return busy;
                      });
    QSignalSpy finished(&warmUp, &IdleWarmUp::finished);
    // Three polls show the warm-up kept checking instead of giving up or running a step anyway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return busyLooks >= 3; }));
    EXPECT_TRUE(ran.isEmpty()) << "a step ran while the program was busy";
    busy = false;
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(ran, (QStringList{"sliced", "sliced", "sliced", "whole"}));
}

TEST_F(WindowControllerTest, WindowsAreMadeOnceWithTheirTitlesAndSizesAndOnlyTheResultIsReplaced)
{
    windows.showWelcome(*model);
    windows.showPreferences(*model);
    windows.showHistory(*model);
    const CaptureResult first(QStringLiteral("one"), OCREngine::vision, 0.1);
    windows.showResult(first, *model);
    QPointer<QWidget> firstResult = windows.resultWindow();
    // An untouched result is replaced, and the old window is deleted later, hence the wait on the
    // QPointer.
    windows.showResult(CaptureResult(QStringLiteral("two"), OCREngine::vision, 0.1), *model);
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstResult.isNull(); }, Patience::untilHung));

    const struct {
        QWidget *window;
        const char *title;
        QSize size;
        bool resizable;
    } expected[] = {
        {windows.welcomeWindow(), "Welcome to Ravelond", {670, 510}, false},
        {windows.preferencesWindow(), "Ravelond Settings", {580, 565}, false},
        {windows.resultWindow(), "Ravelond — Captured Text", {640, 470}, true},
        {windows.historyWindow(), "Ravelond — Clipboard History", {520, 560}, true},
    };
    for (const auto &window : expected) {
        ASSERT_NE(window.window, nullptr);
        EXPECT_EQ(window.window->windowTitle(), QString::fromUtf8(window.title));
        // The minimum size is the expected size; a fixed window also has it as maximum, a
        // resizable one does not.
        EXPECT_EQ(window.window->minimumSize(), window.size);
        EXPECT_EQ(window.window->maximumSize() == window.size, !window.resizable);
        EXPECT_TRUE(window.window->isVisible());
    }
    QWidget *welcome = windows.welcomeWindow();
    welcome->close();
    // Closing only hides the welcome window; hideForCapture hides the rest, leaving nothing
    // visible.
    windows.hideForCapture();
    EXPECT_FALSE(windows.hasVisibleWindow());
    windows.showWelcome(*model);
    EXPECT_EQ(windows.welcomeWindow(), welcome) << "closing does not delete; the same window comes back";
    EXPECT_TRUE(welcome->isVisible());
}

TEST_F(WindowControllerTest, AnEditedResultIsKeptAndComesBackFromMinimisedAndAReplacedOneStaysGoneAfterTheOperation)
{
    windows.showResult(CaptureResult(QStringLiteral("one"), OCREngine::vision, 0.1), *model);
    QWidget *edited = windows.resultWindow();
    edited->findChild<QTextEdit *>(QStringLiteral("editor"))->setPlainText(QStringLiteral("one, edited"));
    // The edited window survives its replacement and is listed as kept.
    windows.showResult(CaptureResult(QStringLiteral("two"), OCREngine::vision, 0.1), *model);
    ASSERT_EQ(windows.keptResultWindows(), QList<QWidget *>{edited});

    // Minimised, and the only window left: a second launch brings it back.
    windows.resultWindow()->close();
    edited->setWindowState(Qt::WindowMinimized);
    // A minimised window still counts as visible, so bringForward has something to restore.
    EXPECT_TRUE(windows.hasVisibleWindow());
    windows.bringForward();
    EXPECT_FALSE(edited->isMinimized());
    EXPECT_TRUE(edited->isVisible());

    // An untouched window hidden for an operation and replaced meanwhile (a
    // copy that failed opens the result) does not come back when it ends.
    edited->close();
    windows.showResult(CaptureResult(QStringLiteral("three"), OCREngine::vision, 0.1), *model);
    const QPointer<QWidget> replaced = windows.resultWindow();
    windows.hideForCapture();
    windows.showResult(CaptureResult(QStringLiteral("four"), OCREngine::vision, 0.1), *model);
    windows.restoreAfterCapture();
    // Passes whether the replaced window was deleted or only left hidden.
    EXPECT_TRUE(!replaced || !replaced->isVisible());
    EXPECT_TRUE(windows.resultWindow()->isVisible());
}

TEST_F(WindowControllerTest, TheWarmUpRunsEachWindowsOwnStepsAndMakesTheHistoryWindowOnlyWhileHistoryIsOn)
{
    for (const bool historyOn : {false, true}) {
        SCOPED_TRACE(historyOn ? "history on" : "history off");
        preferences.setClipboardHistory(historyOn);
        // A separate controller per pass, without announcer or accessibility preferences, so the
        // fixture's windows play no part.
        WindowController controller(nullptr, nullptr);
        IdleWarmUp warmUp(controller.warmUpSteps(*model), std::chrono::milliseconds(0));
        QSignalSpy finished(&warmUp, &IdleWarmUp::finished);
        ASSERT_TRUE(finished.wait(Patience::untilHung));
        // The history window exists exactly when the preference was on for this pass.
        EXPECT_EQ(controller.historyWindow() != nullptr, historyOn);
        EXPECT_EQ(controller.resultWindow(), nullptr) << "the result window is made and thrown away";
        EXPECT_EQ(controller.welcomeWindow(), nullptr) << "the welcome window is made and thrown away";
        ASSERT_NE(controller.preferencesWindow(), nullptr);
        const auto *settings = controller.preferencesWindow()->findChild<PreferencesView *>();
        ASSERT_NE(settings, nullptr);
        // Listed by the settings view's own step: the window was never shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !settings->languages().isEmpty(); }, Patience::untilHung));
        EXPECT_FALSE(controller.preferencesWindow()->isVisible());
    }
}
