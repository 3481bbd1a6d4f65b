/*
 * Tests AppModel's capture workflow: readiness and permission checks, selection, recognition,
 * clipboard copy with a catch-up retry, kept results, feedback dismissal, retry, import and
 * shutdown. Further tests cover the program's composition and the smoke test's report writer. The
 * fixture builds each model with a FakeSelection steered by its mode and a ScriptedRecognizer
 * behind a VisionOCR, whose answer and optional gate the test sets. It also supplies a manual
 * dismissal timer and a copy hook that counts attempts and writes an in-memory clipboard.
 * Callbacks append to `events` and `reviewed`, so tests compare whole sequences.
 * AppModelLocalEngineTest switches to the local MLX engine with a fake worker and checks that
 * crops and workers are cleaned up.
 */
#include "doubles/FakePermission.h"
#include "doubles/FakeScreens.h"
#include "doubles/ManualTimer.h"
#include "doubles/RecordingSoundPlayer.h"
#include "doubles/RecordingWorkspace.h"
#include "support/Await.h"
#include "support/ChildProcesses.h"
#include "support/Gate.h"
#include "support/ImageFixtures.h"
#include "support/MLXTestRoot.h"
#include "support/TestEnvironment.h"

#include "app/AppComposition.h"
#include "app/SmokeTest.h"
#include "foundation/Background.h"
#include "foundation/Detached.h"
#include "platform/DefaultsDomain.h"
#include "platform/MemoryPasteboard.h"
#include "services/MLXService.h"
#include "services/VisionOCR.h"
#include "stores/AppModel.h"
#include "stores/ClipboardHistoryStore.h"
#include "stores/Preferences.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

// A selection the test steers: hands back a picture at once, fails, or waits
// until the test resolves it or the operation is stopped.
class FakeSelection : public QObject {
    Q_OBJECT
public:
    // picture returns `picture` at once; failure throws `failure`; pending waits for settled,
    // which comes from resolve() or from a stop.
    enum class Mode { picture, failure, pending };

    // The lambda captures this, so the FakeSelection must outlive every model handed the hook. The
    // fixture declares `selection` before `model`, so `model` is destroyed first.
    AppModel::SelectImage hook()
    {
        return
            [this](bool practice, OCREngine engine, std::stop_token token) { return select(practice, engine, token); };
    }

    // Wakes a pending select that is awaiting settled.
    void resolve() { Q_EMIT settled(); }

    Mode mode = Mode::picture;
    // A selection that keeps going when asked to stop, as a slow one might.
    bool ignoresStop = false;
    QImage picture = QImage(40, 20, QImage::Format_RGB32);
    // Thrown by select in failure mode; the default is the cancelled error, and tests can set
    // another one.
    TrovError failure = TrovError::of(TrovError::cancelled);
    // Each call's practice flag and engine, in order. A call is recorded before the mode decides
    // its outcome, so failures count too.
    QList<std::pair<bool, OCREngine>> calls;

Q_SIGNALS:
    void settled();

private:
    QCoro::Task<QImage> select(bool practice, OCREngine engine, std::stop_token token)
    {
        calls.append({practice, engine});
        if (mode == Mode::failure)
            throw failure;
        if (mode == Mode::pending) {
            // While this callback object lives, a stop request queues settled so the await below
            // wakes. If the token is already stopped, std::stop_callback runs the lambda at once.
            // The queued connection makes the coroutine resume from the event loop, not inside
            // whoever requested the stop.
            std::stop_callback onStop(token, [this] {
                if (!ignoresStop)
                    QMetaObject::invokeMethod(this, &FakeSelection::settled, Qt::QueuedConnection);
            });
            co_await qCoro(this, &FakeSelection::settled);
            // After waking, a stop turns into the cancelled error. With ignoresStop, the picture
            // is returned even after a cancel, which is how a picture can arrive late.
            if (!ignoresStop && token.stop_requested())
                throw TrovError::of(TrovError::cancelled);
        }
        // A copy: QCoro moves from an lvalue handed to co_return.
        co_return QImage(picture);
    }
};

namespace {

// The recogniser's answer, set by the test; optionally held until a gate opens.
struct ScriptedRecognizer {
    // Guards `response` and `gate`, which the test thread writes and recognize reads on a pool
    // thread.
    std::mutex mutex;
    OCRResponse response{QStringLiteral("Hello world"), false};
    std::shared_ptr<Gate> gate;
    // Atomics because recognize runs on a pool thread while the test polls these counters.
    std::atomic<int> calls = 0;
    std::atomic<bool> running = false;
    std::atomic<int> inside = 0; // calls that have not returned yet

    // Copies the answer and the gate under the lock, then waits outside it. A test can therefore
    // change the answer, or drop the gate, while a call is blocked. The copied shared_ptr keeps
    // that call's gate alive and shut until it is opened.
    OCRResponse recognize()
    {
        ++calls;
        ++inside;
        running = true;
        std::shared_ptr<Gate> waitFor;
        OCRResponse answer;
        {
            const std::lock_guard lock(mutex);
            waitFor = gate;
            answer = response;
        }
        if (waitFor)
            waitFor->wait();
        // `running` and `inside` drop only after the gate opens; tests poll them to know a call is
        // still blocked.
        running = false;
        --inside;
        return answer;
    }
};

QString writeTextImage(const QString &text)
{
    // A fresh UUID per file, so successive imports never read an earlier image.
    const QString path = QDir(TestEnvironment::root())
                             .filePath(QStringLiteral("import-%1.png").arg(QUuid::createUuid().toString(QUuid::Id128)));
    ImageFixtures::text(text, 40).save(path);
    return path;
}

bool eventually(const std::function<bool()> &condition)
{
    // Allows 10 seconds, longer than the usual patience, for work on pool threads.
    return QTest::qWaitFor(condition, 10000);
}

// A picture that never comes: the selection waits in the open of a FIFO that
// nobody writes to, as a file open on a dead mount would, and no stop reaches it.
QCoro::Task<QImage> pictureBehindFifo(QString fifo)
{
    // Opening a FIFO read-only blocks until some writer opens it. The token is never consulted, so
    // nothing but a writer ends this wait.
    auto openFifo = [fifo] { QFile(fifo).open(QIODevice::ReadOnly); };
    // Blocks on a pool thread, so the event loop keeps running while the picture never comes.
    co_await Background::run(std::move(openFifo));
    co_return QImage(40, 20, QImage::Format_RGB32);
}

// Lets a detached task report that it finished. The flag is shared, so it stays valid however long
// the task outlives its caller.
QCoro::Task<void> setWhenDone(QCoro::Task<void> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

} // namespace

class AppModelTest : public ::testing::Test {
protected:
    // `vision` forwards every recognition to `recognizer`, declared before it, so the recogniser
    // exists when vision can first call it. Sound is switched on so that copies play it.
    AppModelTest()
        : defaults(SmokeTest::privateName()), settings(defaults),
          history(QDir(TestEnvironment::root()).filePath(QStringLiteral("history.json")), historyPasteboard),
          vision([this](const QImage &, TextRecognitionRequest &) { return recognizer.recognize(); })
    {
        settings.setPlaySound(true);
    }

    // The model is shut down and destroyed before the gate opens, so no operation is left to use a
    // released recognition. Private settings are removed last.
    ~AppModelTest() override
    {
        if (model)
            await(model->shutdown());
        model.reset();
        if (recognizerGate) {
            recognizerGate->open();
            // A cancelled recognition still runs on its pool thread: the
            // recogniser it writes to goes with this fixture.
            eventually([this] { return recognizer.inside == 0; });
        }
        defaults.removeDomain();
    }

    // Uses `selectImage` when a test set one, and the FakeSelection hook otherwise. An empty
    // `mlxReady` leaves the readiness check to the model.
    AppModel &makeModel(AppModel::MLXReady mlxReady = {})
    {
        AppModel::Dependencies dependencies;
        dependencies.settings = &settings;
        dependencies.history = &history;
        dependencies.vision = &vision;
        dependencies.selectImage = selectImage ? selectImage : selection.hook();
        dependencies.mlxReady = std::move(mlxReady);
        SelectionPlatform platform;
        platform.screens = &screens;
        platform.permission = &permission;
        dependencies.platform = platform;
        dependencies.workspace = &workspace;
        dependencies.copySound = &sound;
        dependencies.dismissalTimer = &dismissalTimer;
        // Counts every attempt, refused ones included. While clipboardAccepts is false, the
        // clipboard is not touched at all because of short-circuit evaluation.
        dependencies.copyText = [this](const QString &text) {
            ++copies;
            return clipboardAccepts && ClipboardService_copy(text);
        };
        // Runs between a refused copy and the second write, as the case table below traces.
        dependencies.catchUpClipboard = [this](std::stop_token) -> QCoro::Task<> {
            ++catchUps;
            if (cancelDuringCatchUp)
                model->cancel();
            // What the clipboard does with the second write once we have caught up.
            if (acceptsAfterCatchUp)
                clipboardAccepts = *acceptsAfterCatchUp;
            co_return;
        };
        model = std::make_unique<AppModel>(std::move(dependencies));
        // Each hook appends a marker; feedback records the phase current at that moment.
        model->onHideSurfaces = [this] { events << QStringLiteral("hide"); };
        model->onFeedback = [this] { events << QStringLiteral("feedback:") + phaseName(); };
        model->onDismissFeedback = [this] { events << QStringLiteral("dismiss"); };
        model->onReview = [this](const CaptureResult &result) { reviewed << result.text; };
        return *model;
    }

    // Clears first, so a refused write leaves the clipboard empty rather than holding an earlier
    // capture.
    bool ClipboardService_copy(const QString &text)
    {
        clipboard.clearContents();
        return clipboard.setString(text);
    }

    QString phaseName() const
    {
        // Indexed by the phase kind's value, so this list's order has to match CapturePhase::Kind.
        static const char *names[] = {"idle", "selecting", "recognizing", "copied", "cancelled", "failed"};
        return QLatin1String(names[model->phase().kind()]);
    }

    void holdRecognizer()
    {
        // Also kept in the fixture, so the destructor can open it and wait for the blocked call to
        // return.
        recognizerGate = std::make_shared<Gate>();
        const std::lock_guard lock(recognizer.mutex);
        recognizer.gate = recognizerGate;
    }

    void answer(const QString &text, bool truncated = false)
    {
        const std::lock_guard lock(recognizer.mutex);
        recognizer.response = {text, truncated};
    }

    bool finishes(CapturePhase::Kind kind)
    {
        // Requires the operation to have ended as well: a phase can be published before its
        // operation's coroutine completes.
        return eventually([&] { return model->phase().kind() == kind && !model->isOperationRunning(); });
    }

    DefaultsDomain defaults;
    Preferences settings;
    MemoryPasteboard historyPasteboard;
    ClipboardHistoryStore history;
    ScriptedRecognizer recognizer;
    std::shared_ptr<Gate> recognizerGate;
    VisionOCR vision;
    FakeSelection selection;
    FakePermission permission;
    FakeScreens screens;
    RecordingWorkspace workspace;
    RecordingSoundPlayer sound;
    ManualTimer dismissalTimer;
    MemoryPasteboard clipboard;
    bool clipboardAccepts = true;
    std::optional<bool> acceptsAfterCatchUp;
    bool cancelDuringCatchUp = false;
    int copies = 0;
    int catchUps = 0;
    QStringList events;
    QStringList reviewed;
    AppModel::SelectImage selectImage;
    // Declared last, so it is destroyed before every collaborator it points to.
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelTest, ACaptureGoesFromSelectionToClipboardWithEveryPhasePublished)
{
    AppModel &app = makeModel();
    QList<CapturePhase::Kind> phases;
    QObject::connect(&app, &AppModel::phaseChanged, [&](const CapturePhase &phase) { phases << phase.kind(); });
    workspace.frontmost = RunningApplication{42, 4242};
    // Leading and trailing whitespace is trimmed, but inner indentation is kept: "  Hello\n  world
    // " is copied as "Hello\n  world", which counts as 2 words.
    answer(QStringLiteral("  Hello\n  world  "));

    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::copied));

    // The list starts with idle, published once the capture starts; recognizing and copied follow
    // selecting with no other phase between.
    EXPECT_EQ(phases, (QList<CapturePhase::Kind>{CapturePhase::idle, CapturePhase::selecting, CapturePhase::recognizing,
                                                 CapturePhase::copied}));
    EXPECT_EQ(events, (QStringList{"hide", "feedback:recognizing", "feedback:copied"}));
    EXPECT_EQ(clipboard.string(), QStringLiteral("Hello\n  world"));
    ASSERT_TRUE(app.latest());
    EXPECT_EQ(app.latest()->text, QStringLiteral("Hello\n  world"));
    EXPECT_EQ(app.completedCount(), 1);
    EXPECT_EQ(app.copySummary(), QStringLiteral("2 words · Tesseract · ") + app.latest()->timing());
    EXPECT_TRUE(app.recognitionStartedAt().has_value());
    // The application that was frontmost at the start is brought back once the text is copied.
    EXPECT_EQ(workspace.activated, (QList<RunningApplication>{RunningApplication{42, 4242}}));
    EXPECT_EQ(sound.volumes, (QList<double>{0.28}));
    EXPECT_EQ(selection.calls, (QList<std::pair<bool, OCREngine>>{{false, OCREngine::vision}}));
}

TEST_F(AppModelTest, FailedChecksShowTheirMessageWithoutHidingAnythingOrSelecting)
{
    // Readiness is false and MLX is the engine, so the capture fails at once with mlxNotReady:
    // nothing is hidden and no selection starts.
    AppModel &app = makeModel([] { return false; });
    settings.setEngine(OCREngine::mlx);
    app.startCapture();
    EXPECT_EQ(app.phase(), CapturePhase::failedPhase());
    EXPECT_EQ(app.lastError(), TrovError::of(TrovError::mlxNotReady).errorDescription());
    EXPECT_TRUE(app.failureNeedsSettings());
    EXPECT_EQ(events, QStringList{"feedback:failed"});
    EXPECT_TRUE(selection.calls.isEmpty());

    settings.setEngine(OCREngine::vision);
    // The engine is back to the other one; with permission refused, the capture fails with the
    // permission error instead.
    permission.granted = false;
    events.clear();
    app.startCapture();
    EXPECT_EQ(app.lastError(), TrovError::of(TrovError::permission).errorDescription());
    EXPECT_FALSE(app.permissionGranted());
    EXPECT_TRUE(app.failureNeedsSettings());
    EXPECT_EQ(events, QStringList{"feedback:failed"});
    EXPECT_TRUE(selection.calls.isEmpty());

    // Practice needs no permission.
    app.startPractice();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    EXPECT_EQ(selection.calls, (QList<std::pair<bool, OCREngine>>{{true, OCREngine::vision}}));
}

// A readiness hook that answers true lets the local engine reach selecting with no installation
// present.
TEST_F(AppModelTest, TheReadinessHookReplacesTheInstallationCheck)
{
    AppModel &app = makeModel([] { return true; });
    settings.setEngine(OCREngine::mlx);
    selection.mode = FakeSelection::Mode::pending;
    app.startCapture();
    EXPECT_EQ(app.phase(), CapturePhase::selectingPhase());
    app.cancel();
    EXPECT_TRUE(finishes(CapturePhase::cancelled));
}

// While a practice run is pending, every start, import, file choice and copy is refused without
// events, copies or a second selection call.
TEST_F(AppModelTest, ASecondStartWhileRunningChangesNothing)
{
    AppModel &app = makeModel();
    selection.mode = FakeSelection::Mode::pending;
    app.startPractice();
    events.clear();
    app.startCapture();
    EXPECT_FALSE(app.importImage(QStringLiteral("/nowhere.png"))) << "refused, so that whoever asked can say so";
    app.chooseImage();
    EXPECT_FALSE(app.copyAgain(QStringLiteral("text")));
    EXPECT_EQ(app.phase(), CapturePhase::selectingPhase());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(selection.calls.size(), 1);
    EXPECT_EQ(copies, 0);

    // The retry source is still the practice run.
    selection.resolve();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    selection.mode = FakeSelection::Mode::picture;
    // Retry repeats the practice run, not the capture refused while it was busy.
    app.retryLastOperation();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    EXPECT_TRUE(selection.calls.last().first);
}

TEST_F(AppModelTest, TruncatedAndEmptyAnswersFailWithoutTouchingClipboardOrResults)
{
    AppModel &app = makeModel();
    // A truncated answer fails with truncated. An answer of only whitespace fails with noText.
    answer(QStringLiteral("cut off"), true);
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::failed));
    EXPECT_EQ(app.lastError(), TrovError::of(TrovError::truncated).errorDescription());

    answer(QStringLiteral(" \n\t\r\n "));
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::failed));
    EXPECT_EQ(app.lastError(), TrovError::of(TrovError::noText).errorDescription());
    // Neither failure points to settings, and neither copies, keeps, counts or reactivates
    // anything.
    EXPECT_FALSE(app.failureNeedsSettings());
    EXPECT_TRUE(app.results().isEmpty());
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(app.completedCount(), 0);
    EXPECT_TRUE(workspace.activated.isEmpty());
}

// Each case sets the first write's outcome and the outcome after catch-up (`second`), and whether
// the catch-up cancels. Example "the race lost once is won": the first copy is refused, catch-up
// runs once and makes the clipboard accept, and the second copy succeeds, giving 2 copies, 1
// catch-up and the copied phase.
TEST_F(AppModelTest, ARefusedCopyIsWrittenOnceMoreAfterCatchingUpAndOnlyThenReportedAsTheClipboardError)
{
    struct Case {
        const char *name;
        bool first;
        std::optional<bool> second;
        bool cancelled;
        CapturePhase::Kind ends;
        int copies;
        int catchUps;
        qsizetype kept;
    };
    const Case cases[] = {
        {"taken at once", true, std::nullopt, false, CapturePhase::copied, 1, 0, 1},
        {"the race lost once is won", false, true, false, CapturePhase::copied, 2, 1, 1},
        {"the race lost twice", false, false, false, CapturePhase::failed, 2, 1, 1},
        // Neither copied nor reported: the result is not kept either.
        {"cancelled while catching up", false, true, true, CapturePhase::cancelled, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for every case; resetting the counters afterwards keeps each case's counts
        // separate.
        AppModel &app = makeModel();
        copies = 0;
        catchUps = 0;
        reviewed.clear();
        clipboard.clearContents();
        clipboardAccepts = c.first;
        acceptsAfterCatchUp = c.second;
        cancelDuringCatchUp = c.cancelled;
        app.startCapture();
        ASSERT_TRUE(finishes(c.ends));
        EXPECT_EQ(copies, c.copies);
        EXPECT_EQ(catchUps, c.catchUps);
        EXPECT_EQ(app.results().size(), c.kept);
        const bool copied = c.ends == CapturePhase::copied;
        const bool failed = c.ends == CapturePhase::failed;
        EXPECT_EQ(app.completedCount(), copied ? 1 : 0);
        // Only when both writes fail is the result opened for review.
        EXPECT_EQ(reviewed, failed ? QStringList{"Hello world"} : QStringList());
        EXPECT_EQ(app.lastError(), failed ? TrovError::of(TrovError::clipboard).errorDescription() : QString());
        EXPECT_EQ(clipboard.string(), copied ? std::optional<QString>(QStringLiteral("Hello world")) : std::nullopt);
    }
}

// A refused copy keeps the result and opens it, but does not count a completion or bring the
// earlier application back.
TEST_F(AppModelTest, ARefusedClipboardKeepsTheResultAndOpensIt)
{
    AppModel &app = makeModel();
    workspace.frontmost = RunningApplication{7, 77};
    clipboardAccepts = false;
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::failed));
    EXPECT_EQ(reviewed, QStringList{"Hello world"});
    EXPECT_EQ(app.results().size(), 1);
    EXPECT_EQ(app.lastError(), TrovError::of(TrovError::clipboard).errorDescription());
    EXPECT_EQ(app.completedCount(), 0);
    EXPECT_TRUE(workspace.activated.isEmpty());
}

// The second toggle cancels the pending selection. A cancel leaves lastError at the earlier
// failure's text, and only a dismissal timer of 2 s returns the model to idle.
TEST_F(AppModelTest, CancellingWhileSelectingEndsCancelledAndDismissesByItself)
{
    AppModel &app = makeModel();
    workspace.frontmost = RunningApplication{9, 99};
    selection.mode = FakeSelection::Mode::failure;
    selection.failure = TrovError::of(TrovError::invalidImage);
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::failed));
    const QString previousError = app.lastError();

    selection.mode = FakeSelection::Mode::pending;
    app.toggleCapture();
    EXPECT_EQ(app.phase(), CapturePhase::selectingPhase());
    app.toggleCapture();
    ASSERT_TRUE(finishes(CapturePhase::cancelled));
    EXPECT_EQ(app.lastError(), previousError);
    // One reactivation across both operations.
    EXPECT_EQ(workspace.activated.size(), 1);
    ASSERT_TRUE(dismissalTimer.active);
    EXPECT_EQ(dismissalTimer.lastInterval, 2s);
    dismissalTimer.fire();
    EXPECT_EQ(events.last(), QStringLiteral("dismiss"));
    EXPECT_EQ(app.phase(), CapturePhase::idlePhase());
    EXPECT_EQ(recognizer.calls, 0);
}

TEST_F(AppModelTest, APictureThatArrivesAfterTheCancelIsNeverRecognized)
{
    AppModel &app = makeModel();
    QList<CapturePhase::Kind> phases;
    QObject::connect(&app, &AppModel::phaseChanged, [&](const CapturePhase &phase) { phases << phase.kind(); });
    selection.mode = FakeSelection::Mode::pending;
    // The selection hands back its picture after the cancel; that picture must not be recognized.
    selection.ignoresStop = true;
    app.startCapture();
    app.cancel();
    selection.resolve();
    ASSERT_TRUE(finishes(CapturePhase::cancelled));
    // Not even for a moment: the recogniser would stop at once, but the
    // feedback would have shown the progress of a recognition never asked for.
    EXPECT_EQ(phases,
              (QList<CapturePhase::Kind>{CapturePhase::idle, CapturePhase::selecting, CapturePhase::cancelled}));
    // No recognizing feedback event was published either.
    EXPECT_FALSE(events.contains(QStringLiteral("feedback:recognizing")));
    EXPECT_EQ(recognizer.calls, 0);
    EXPECT_EQ(copies, 0);
}

// Dismissing the feedback during recognition cancels it. The blocked answer released afterwards is
// dropped, even after processEvents has delivered any queued completion.
TEST_F(AppModelTest, CancellingARecognitionDropsItsLateAnswer)
{
    AppModel &app = makeModel();
    holdRecognizer();
    app.startCapture();
    ASSERT_TRUE(eventually([&] { return recognizer.running.load(); }));
    EXPECT_EQ(app.phase(), CapturePhase::recognizingWith(OCREngine::vision));
    app.dismissFeedback();
    ASSERT_TRUE(finishes(CapturePhase::cancelled));
    recognizerGate->open();
    EXPECT_TRUE(eventually([&] { return !recognizer.running.load(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(app.results().isEmpty());
    EXPECT_EQ(copies, 0);
}

TEST_F(AppModelTest, AfterACancelledRecognitionTheNextImportIsAcceptedAtOnce)
{
    AppModel &app = makeModel();
    holdRecognizer();
    app.startCapture();
    ASSERT_TRUE(eventually([&] { return recognizer.running.load(); }));
    app.cancel();
    ASSERT_TRUE(finishes(CapturePhase::cancelled));

    // The cancelled recognition has not returned; the next one answers at once.
    {
        const std::lock_guard lock(recognizer.mutex);
        recognizer.gate.reset();
    }
    answer(QStringLiteral("next"));
    EXPECT_TRUE(app.importImage(writeTextImage(QStringLiteral("next"))));
    ASSERT_TRUE(finishes(CapturePhase::copied)) << phaseName().toStdString();
    // The earlier call is still inside the recogniser while the import has already finished.
    EXPECT_EQ(recognizer.inside, 1) << "the cancelled recognition was waited for";
    EXPECT_EQ(clipboard.string(), QStringLiteral("next"));
}

TEST_F(AppModelTest, KeepsSixResultsWhenRememberingAndOneOtherwise)
{
    AppModel &app = makeModel();
    settings.setRememberSession(true);
    // Seven captures while remembering the session.
    for (int i = 1; i <= 7; ++i) {
        answer(QStringLiteral("capture %1").arg(i));
        app.startCapture();
        ASSERT_TRUE(finishes(CapturePhase::copied));
    }
    // Six results, newest first: "capture 7" leads and "capture 1" has been dropped.
    ASSERT_EQ(app.results().size(), 6);
    EXPECT_EQ(app.results().first().text, QStringLiteral("capture 7"));
    EXPECT_EQ(app.results().last().text, QStringLiteral("capture 2"));

    settings.setRememberSession(false);
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    // With remembering off, one result is kept, while the completed count still covers all 8.
    EXPECT_EQ(app.results().size(), 1);
    EXPECT_EQ(app.completedCount(), 8);
}

TEST_F(AppModelTest, TheOptionsAreTakenWhenTheOperationStarts)
{
    AppModel &app = makeModel();
    settings.setKeepLineBreaks(false);
    selection.mode = FakeSelection::Mode::pending;
    answer(QStringLiteral("one\ntwo"));
    app.startCapture();
    // Changed mid-operation; the copy still joins the lines, as the options were at the start.
    settings.setKeepLineBreaks(true);
    selection.resolve();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    EXPECT_EQ(clipboard.string(), QStringLiteral("one two"));
}

TEST_F(AppModelTest, HoverAndFocusHoldTheDismissalAndRestartTheFullDelay)
{
    AppModel &app = makeModel();
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    ASSERT_TRUE(dismissalTimer.active);
    // A copied phase waits 6 s before dismissing itself.
    EXPECT_EQ(dismissalTimer.lastInterval, 6s);

    app.setFeedbackHovered(true);
    app.setFeedbackFocused(true);
    EXPECT_FALSE(dismissalTimer.active) << "held while hovered and focused";
    app.setFeedbackHovered(false);
    EXPECT_FALSE(dismissalTimer.active) << "still held by the focus";
    const int startsBefore = dismissalTimer.starts;
    // The last hold is released, so the timer starts again with the full 6 s instead of resuming.
    app.setFeedbackFocused(false);
    ASSERT_TRUE(dismissalTimer.active);
    EXPECT_EQ(dismissalTimer.starts, startsBefore + 1) << "the full delay starts again";
    EXPECT_EQ(dismissalTimer.lastInterval, 6s);
    dismissalTimer.fire();
    EXPECT_EQ(app.phase(), CapturePhase::idlePhase());
    EXPECT_EQ(events.last(), QStringLiteral("dismiss"));
}

TEST_F(AppModelTest, AFailureIsNeverDismissedByTheClock)
{
    AppModel &app = makeModel();
    answer(QString());
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::failed));
    // A failure starts no dismissal timer, and neither hover nor leave starts one. Only
    // dismissFeedback ends it.
    EXPECT_FALSE(dismissalTimer.active);
    app.setFeedbackHovered(true);
    app.setFeedbackHovered(false);
    EXPECT_FALSE(dismissalTimer.active);
    app.dismissFeedback();
    EXPECT_EQ(app.phase(), CapturePhase::idlePhase());
    EXPECT_EQ(events.last(), QStringLiteral("dismiss"));
}

TEST_F(AppModelTest, CopyAgainSummarisesWordsAndKeepsTheCount)
{
    AppModel &app = makeModel();
    EXPECT_TRUE(app.copyAgain(QStringLiteral("three little words")));
    // The summary counts words, with the singular for one. copyAgain does not count a completion,
    // keep a result or reactivate an application.
    EXPECT_EQ(app.copySummary(), QStringLiteral("3 words · Ready for your next idea"));
    EXPECT_EQ(app.phase(), CapturePhase::copiedPhase());
    EXPECT_TRUE(app.copyAgain(QStringLiteral("one")));
    EXPECT_EQ(app.copySummary(), QStringLiteral("1 word · Ready for your next idea"));
    EXPECT_EQ(app.completedCount(), 0);
    EXPECT_TRUE(app.results().isEmpty());
    EXPECT_TRUE(workspace.activated.isEmpty());

    clipboardAccepts = false;
    // A refused copyAgain returns false and moves to the failed phase with the clipboard error.
    EXPECT_FALSE(app.copyAgain(QStringLiteral("refused")));
    EXPECT_EQ(app.phase(), CapturePhase::failedPhase());
    EXPECT_EQ(app.lastError(), TrovError::of(TrovError::clipboard).errorDescription());
}

TEST_F(AppModelTest, TheCopySoundIsNotRestartedWhilePlayingNorPlayedWhenOff)
{
    AppModel &app = makeModel();
    // While the sound is still playing, a copy does not restart it; with the setting off, nothing
    // plays. Only "c" adds a volume.
    sound.playing = true;
    EXPECT_TRUE(app.copyAgain(QStringLiteral("a")));
    sound.playing = false;
    settings.setPlaySound(false);
    EXPECT_TRUE(app.copyAgain(QStringLiteral("b")));
    EXPECT_TRUE(sound.volumes.isEmpty());
    settings.setPlaySound(true);
    EXPECT_TRUE(app.copyAgain(QStringLiteral("c")));
    EXPECT_EQ(sound.volumes.size(), 1);
}

TEST_F(AppModelTest, OurOwnWindowInFrontKeepsTheEarlierDestination)
{
    AppModel &app = makeModel();
    workspace.frontmost = RunningApplication{5, 55};
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    // The frontmost window belongs to this process, so the earlier destination, pid 55, is
    // activated again.
    workspace.frontmost = RunningApplication{6, QCoreApplication::applicationPid()};
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    EXPECT_EQ(workspace.activated, (QList<RunningApplication>{RunningApplication{5, 55}, RunningApplication{5, 55}}));
}

TEST_F(AppModelTest, AnImportRecognizesTheFileAndRetryImportsItAgain)
{
    AppModel &app = makeModel();
    const QString path = writeTextImage(QStringLiteral("imported"));
    // Held, so a small file that decodes at once cannot finish the import before we look.
    holdRecognizer();
    app.importImage(path);
    // The phase turns to recognizing, and the surfaces are hidden, before the file has been
    // decoded.
    EXPECT_EQ(app.phase(), CapturePhase::recognizingWith(OCREngine::vision)) << "recognizing before decoding";
    EXPECT_EQ(events.first(), QStringLiteral("hide"));
    recognizerGate->open();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    EXPECT_EQ(app.completedCount(), 1);
    // Retry imports the same file again without a selection.
    app.retryLastOperation();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    EXPECT_EQ(app.completedCount(), 2);
    EXPECT_TRUE(selection.calls.isEmpty());
}

TEST_F(AppModelTest, AnUndecodableImportFailsWithTheImageMessage)
{
    AppModel &app = makeModel();
    // The file does not exist, so decoding fails and the error is the invalid-image one.
    app.importImage(QDir(TestEnvironment::root()).filePath(QStringLiteral("missing.png")));
    ASSERT_TRUE(finishes(CapturePhase::failed));
    EXPECT_EQ(app.lastError(), TrovError::of(TrovError::invalidImage).errorDescription());
}

TEST_F(AppModelTest, RetryBeforeAnyOperationStartsAScreenCapture)
{
    AppModel &app = makeModel();
    // With no earlier operation, retry starts a non-practice screen capture.
    app.retryLastOperation();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    EXPECT_EQ(selection.calls, (QList<std::pair<bool, OCREngine>>{{false, OCREngine::vision}}));
}

TEST_F(AppModelTest, ShutdownDuringASelectionWaitsForTheOperationToEnd)
{
    AppModel &app = makeModel();
    selection.mode = FakeSelection::Mode::pending;
    history.setEnabled(true);
    app.startCapture();
    // Shutdown cancels the selection and waits until the operation has ended. It also stops
    // history monitoring.
    await(app.shutdown());
    EXPECT_FALSE(app.isOperationRunning());
    EXPECT_EQ(app.phase(), CapturePhase::cancelledPhase());
    EXPECT_FALSE(history.isMonitoring());
}

TEST_F(AppModelTest, ShutdownDuringARecognitionWaitsForTheOperationToEnd)
{
    AppModel &app = makeModel();
    holdRecognizer();
    app.startCapture();
    ASSERT_TRUE(eventually([&] { return recognizer.running.load(); }));
    await(app.shutdown());
    EXPECT_FALSE(app.isOperationRunning());
    // The held recognition is abandoned, so nothing is copied.
    EXPECT_EQ(copies, 0);
}

TEST_F(AppModelTest, ShutdownGoesOnWhenTheCancelledOperationCannotEnd)
{
    const QString fifo = QDir(TestEnvironment::root()).filePath(QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A selection that no stop can end, because its open of the FIFO never returns.
    selectImage = [fifo](bool, OCREngine, std::stop_token) { return pictureBehindFifo(fifo); };
    AppModel &app = makeModel();
    history.setEnabled(true);
    app.startCapture();

    auto done = std::make_shared<bool>(false);
    QElapsedTimer waited;
    waited.start();
    // Detached, so the test can watch the shutdown finish and time it.
    Detached::start(setWhenDone(app.shutdown(), done), "the shutdown under test");
    ASSERT_TRUE(eventually([&] { return *done; })) << "the shutdown waits for ever";
    // Shutdown waits at least AppModel::shutdownGrace and then returns, with the operation still
    // running.
    EXPECT_GE(waited.elapsed(), AppModel::shutdownGrace.count()) << "it gave the operation its grace";
    EXPECT_TRUE(app.isOperationRunning()) << "the operation could not end";
    EXPECT_FALSE(history.isMonitoring());

    // The model goes while its operation is stuck; once the open returns, the
    // operation resumes without it and ends without a trace.
    model.reset();
    // Opening a FIFO write-only and non-blocking succeeds only while a reader has it open. Success
    // shows the selection is still stuck in its open, and the open lets that reader return.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ::close(writer);
    // Lets the pool job finish; processEvents then lets the orphaned operation resume and end
    // without recognizing or copying.
    Background::pool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(recognizer.calls, 0);
    EXPECT_EQ(copies, 0);
}

TEST_F(AppModelTest, ReviewLatestAndClearResults)
{
    AppModel &app = makeModel();
    // With no result yet, nothing is opened.
    app.reviewLatest();
    EXPECT_TRUE(reviewed.isEmpty());
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::copied));
    app.reviewLatest();
    EXPECT_EQ(reviewed, QStringList{"Hello world"});
    app.clearResults();
    EXPECT_FALSE(app.latest().has_value());
}

// The local engine's road: a real worker client and a fake worker process.
class AppModelLocalEngineTest : public AppModelTest {
protected:
    // The fake worker writes every image path it receives to `imageLog`, through this environment
    // variable.
    AppModelLocalEngineTest()
    {
        ChildProcesses::adoptOrphans();
        settings.setEngine(OCREngine::mlx);
        qputenv("FAKE_WORKER_IMAGES", imageLog.toLocal8Bit());
    }

    ~AppModelLocalEngineTest() override
    {
        if (model)
            await(model->shutdown());
        model.reset();
        qunsetenv("FAKE_WORKER_IMAGES");
        // Every worker process must be gone within 10 s of the shutdown.
        EXPECT_TRUE(ChildProcesses::waitUntilNoneLeft(10s)) << "a worker was left behind";
    }

    void installWorker(const QString &reply)
    {
        // Marking the root ready is what lets the local engine's readiness check pass.
        MLXTestRoot::writeFakeInterpreter(root.python(), QStringLiteral("reply_worker.py"), reply);
        root.markReady();
    }

    QStringList imagesGiven() const
    {
        QFile log(imageLog);
        // No log means the worker was never given an image.
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QStringList temporaryCropFolders()
    {
        // Crop folders created in the temporary directory under the prefix matched here.
        return QDir(QDir::tempPath()).entryList({QStringLiteral("ravelond-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    MLXTestRoot root;
    QString imageLog = QDir(TestEnvironment::root()).filePath(QUuid::createUuid().toString(QUuid::Id128));
};

TEST_F(AppModelLocalEngineTest, FormulaAndTableAnswersKeepTheirLinesAndTheCropIsRemoved)
{
    // The formula task keeps the reply's line breaks even though line breaks are off. The text
    // task joins them: "a = b\n  + c" becomes "a = b + c", 5 words.
    installWorker(QStringLiteral("a = b\n  + c"));
    AppModel &app = makeModel();
    settings.setKeepLineBreaks(false);
    settings.setMlxTask(MLXTask::formula);
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::copied)) << app.lastError().toStdString();
    EXPECT_EQ(clipboard.string(), QStringLiteral("a = b\n  + c"));
    EXPECT_EQ(app.copySummary(), QStringLiteral("5 words · Local MLX · ") + app.latest()->timing());

    settings.setMlxTask(MLXTask::text);
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::copied)) << app.lastError().toStdString();
    EXPECT_EQ(clipboard.string(), QStringLiteral("a = b + c"));

    const QStringList images = imagesGiven();
    ASSERT_EQ(images.size(), 2);
    for (const QString &image : images) {
        // Each crop was written under the temporary prefix and deleted after use.
        EXPECT_TRUE(image.startsWith(QDir::tempPath() + QStringLiteral("/ravelond-"))) << image.toStdString();
        EXPECT_FALSE(QFile::exists(image));
    }
    EXPECT_TRUE(temporaryCropFolders().isEmpty());
}

TEST_F(AppModelLocalEngineTest, AnAnswerReadInTheSameTurnAsACancelIsNeverUsed)
{
    // The worker's answer has been read and handed over, but the recognition
    // has not resumed yet when the user cancels: the answer must be dropped.
    installWorker(QStringLiteral("together:too late"));
    AppModel &app = makeModel();
    app.startCapture();
    // Waits until the worker process exists, so its output signal can be connected.
    ASSERT_TRUE(eventually([&] { return app.mlx().findChild<QProcess *>() != nullptr; }));
    QObject::connect(app.mlx().findChild<QProcess *>(), &QProcess::readyReadStandardOutput, &app,
                     [&app] { app.cancel(); });
    ASSERT_TRUE(finishes(CapturePhase::cancelled)) << app.lastError().toStdString();
    EXPECT_EQ(copies, 0);
    EXPECT_TRUE(app.results().isEmpty());
}

TEST_F(AppModelLocalEngineTest, ATruncatedLocalAnswerFailsAndLeavesNoCrop)
{
    // The reply is marked truncated, which fails like a truncated answer from the other engine and
    // still removes the crop.
    installWorker(QStringLiteral("truncated:half a sen"));
    AppModel &app = makeModel();
    app.startCapture();
    ASSERT_TRUE(finishes(CapturePhase::failed));
    EXPECT_EQ(app.lastError(), TrovError::of(TrovError::truncated).errorDescription());
    EXPECT_EQ(copies, 0);
    EXPECT_TRUE(temporaryCropFolders().isEmpty());
}

TEST_F(AppModelLocalEngineTest, CancellingALocalRecognitionStopsTheWorkerAndRemovesTheCrop)
{
    root.installFakeWorker(QStringLiteral("silent"));
    AppModel &app = makeModel();
    app.startCapture();
    ASSERT_TRUE(eventually([&] { return app.mlx().hasWorker(); }));
    // One crop exists while the silent worker holds the recognition; cancelling stops it and
    // removes the crop.
    EXPECT_EQ(temporaryCropFolders().size(), 1);
    app.cancel();
    ASSERT_TRUE(finishes(CapturePhase::cancelled));
    EXPECT_TRUE(temporaryCropFolders().isEmpty());
}

TEST_F(AppModelLocalEngineTest, ShutdownDuringALocalRecognitionLeavesNothingBehind)
{
    root.installFakeWorker(QStringLiteral("silent"));
    AppModel &app = makeModel();
    app.startCapture();
    ASSERT_TRUE(eventually([&] { return app.mlx().hasWorker(); }));
    // Shutdown ends the operation, stops the worker and removes the crop before it returns.
    await(app.shutdown());
    EXPECT_FALSE(app.isOperationRunning());
    EXPECT_FALSE(app.mlx().hasWorker());
    EXPECT_TRUE(temporaryCropFolders().isEmpty());
}

TEST_F(AppModelLocalEngineTest, AModelDestroyedWhileItsCropIsWrittenLeavesNoCropAndNoWorker)
{
    root.installFakeWorker(QStringLiteral("silent"));
    // The model is destroyed right after the start, while its crop is still being written on the
    // pool.
    makeModel().startCapture();
    ASSERT_EQ(model->phase(), CapturePhase::recognizingWith(OCREngine::mlx));
    model.reset();
    // The crop is written on the pool; the operation resumes without its model.
    Background::pool().waitForDone();
    // Once the pool is idle, the orphaned operation still removes its crop folder; the fixture's
    // destructor checks that no worker remains.
    EXPECT_TRUE(eventually([] { return temporaryCropFolders().isEmpty(); }));
}

// The program's own composition, and the smoke test's report.

TEST(AppCompositionTest, HandsTheModelEveryCollaboratorItBuilt)
{
    // Built on a private settings domain that the test removes at the end.
    AppComposition composition(SmokeTest::privateName());
    const AppModel::Dependencies dependencies = composition.modelDependencies();
    EXPECT_EQ(dependencies.settings, &composition.settings());
    EXPECT_EQ(dependencies.history, &composition.history());
    EXPECT_EQ(dependencies.vision, &composition.vision());
    EXPECT_EQ(dependencies.workspace, &composition.workspace());
    EXPECT_EQ(dependencies.dismissalTimer, &composition.dismissalTimer());
    EXPECT_EQ(dependencies.presenter, &composition.presenter());
    EXPECT_EQ(dependencies.copySound, composition.copySound());
    EXPECT_EQ(dependencies.platform.appearance, &composition.appearance());
    EXPECT_EQ(dependencies.platform.accessibility, &composition.accessibility());
    EXPECT_EQ(dependencies.platform.announcer, &composition.announcer());
    EXPECT_TRUE(dependencies.platform.screens && dependencies.platform.grabber && dependencies.platform.permission &&
                dependencies.platform.windows && dependencies.platform.pointer);
    EXPECT_TRUE(dependencies.chooseImageFile);
    EXPECT_EQ(composition.history().storagePath(), ClipboardHistoryStore::defaultStoragePath());
    {
        // In its own scope, so the model is shut down and gone before the composition's domain is
        // removed.
        AppModel model(composition.modelDependencies());
        // Its copies reach the desktop clipboard.
        EXPECT_TRUE(model.copyAgain(QStringLiteral("composed")));
        EXPECT_EQ(composition.pasteboard().string(), QStringLiteral("composed"));
        await(model.shutdown());
    }
    composition.defaults().removeDomain();
}

TEST(AppCompositionTest, EveryWindowReadsTheDesignOfItsDesktopServicesWhileItLives)
{
    const Appearance *composed = nullptr;
    {
        AppComposition composition(SmokeTest::privateName());
        composed = &composition.appearance();
        // While the composition lives, the standard design environment reads its appearance and
        // accessibility.
        EXPECT_EQ(&DesignEnvironment::standard().appearance(), composed);
        EXPECT_EQ(&DesignEnvironment::standard().accessibility(), &composition.accessibility());
        composition.defaults().removeDomain();
    }
    // Once the composition is destroyed, the environment no longer points at its appearance.
    EXPECT_NE(&DesignEnvironment::standard().appearance(), composed) << "the composition's readers are gone";
}

TEST(AppCompositionTest, AModelWithoutItsRequiredCollaboratorsIsRefused)
{
    // Constructing from empty dependencies throws invalid_argument.
    EXPECT_THROW(AppModel(AppModel::Dependencies{}), std::invalid_argument);
}

TEST(SmokeTestReportTest, AReportThatCannotBeWrittenIsSaidOnStderr)
{
    QTemporaryDir folder;
    const QString notAFolder = folder.filePath(QStringLiteral("plain-file"));
    // Creates an empty file, so a path beneath it cannot be a folder and the report cannot be
    // written there.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    const QString reportPath = notAFolder + QStringLiteral("/report.json");
    const QVariantMap report{{QStringLiteral("passed"), true}};

    testing::internal::CaptureStderr();
    EXPECT_FALSE(SmokeTest::writeReport(reportPath, report));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be written"), std::string::npos) << said;
    EXPECT_NE(said.find(reportPath.toStdString()), std::string::npos) << said;
    // Exactly one line is written, naming the path.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    testing::internal::CaptureStderr();
    // A writable path succeeds and prints nothing to stderr.
    EXPECT_TRUE(SmokeTest::writeReport(folder.filePath(QStringLiteral("report.json")), report));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

#include "app_model_test.moc"
