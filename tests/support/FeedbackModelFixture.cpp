/*
 * Builds a real AppModel around test doubles and drives it into each capture phase by setting what
 * the next selection and recognition will do, calling startCapture or importImage, and then
 * waiting. The built-in recogniser is a lambda that blocks on a shared Recognition record until
 * the test releases it or the request is cancelled; it answers with the record's text. Selections
 * come from selectPicture, which returns a picture, throws the stored failure, or waits for
 * selectionEnds. Most phase helpers wait up to ten seconds for the model to reach their phase with
 * no operation running. The destructor unblocks every waiter before it shuts the model down.
 */
#include "support/FeedbackModelFixture.h"

#include "support/Await.h"
#include "support/TestEnvironment.h"

#include "app/SmokeTest.h"
#include "services/MLXPaths.h"
#include "services/TextRecognitionRequest.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QTest>

// The vision lambda captures recognition_ by value, so the record stays alive for as long as the
// lambda is held.
FeedbackModelFixture::FeedbackModelFixture(const Adjust &adjust)
    : defaults_(SmokeTest::privateName()), settings_(defaults_),
      history_(QDir::temp().filePath(SmokeTest::privateName() + QStringLiteral(".json")), historyPasteboard_),
      recognition_(std::make_shared<Recognition>()),
      vision_([recognition = recognition_](const QImage &, TextRecognitionRequest &request) {
          // A cancel sets only the request's flag, which a recogniser polls.
          std::unique_lock lock(recognition->mutex);
          // While this is true, recognize() waits before it starts another capture.
          recognition->running = true;
          // Wakes every 5 ms to check isCancelled again, because a cancel never signals changed; a
          // release does.
          while (!recognition->released && !request.isCancelled())
              recognition->changed.wait_for(lock, std::chrono::milliseconds(5));
          recognition->running = false;
          return OCRResponse{recognition->answer, false};
      })
{
    // A local-engine worker that never answers, so an mlx recognition stays in progress.
    mlxRoot_.installFakeWorker(QStringLiteral("silent"));
    settings_.setPlaySound(false);
    AppModel::Dependencies dependencies;
    dependencies.settings = &settings_;
    dependencies.history = &history_;
    dependencies.vision = &vision_;
    // Records the practice flag and calls onSelect before the selection starts, then defers to
    // selectPicture with the model's stop token.
    dependencies.selectImage = [this](bool practice, OCREngine, std::stop_token token) {
        selections.append(practice);
        if (onSelect)
            onSelect(practice);
        return selectPicture(token);
    };
    // Reads mlxReady_ at each call, so a later change from a helper takes effect without
    // rebuilding the model.
    dependencies.mlxReady = [this] { return mlxReady_; };
    SelectionPlatform platform;
    platform.screens = &screens_;
    platform.permission = &permission_;
    dependencies.platform = platform;
    dependencies.workspace = &workspace_;
    dependencies.copySound = &sound_;
    dependencies.chooseImageFile = [this](std::function<void(const QString &)>) {
        calls << QStringLiteral("choose image");
    };
    // Runs after every default is set and before the model exists, so a test can replace any
    // dependency.
    if (adjust)
        adjust(dependencies);
    model_ = std::make_unique<AppModel>(std::move(dependencies));
    // These hooks are set on the built model; copyText follows clipboardAccepts at the moment of
    // each copy.
    model_->copyText = [this](const QString &) { return clipboardAccepts; };
    model_->onSettings = [this] { calls << QStringLiteral("settings"); };
    model_->onDismissFeedback = [this] { calls << QStringLiteral("dismiss"); };
    model_->onReview = [this](const CaptureResult &result) { calls << QStringLiteral("review: ") + result.text; };
    model_->onHideSurfaces = [this] {
        calls << QStringLiteral("hide surfaces");
        if (onHideSurfaces)
            onHideSurfaces();
    };
}

// Order matters here. A held recognition is released first, then a pending selection is ended,
// then the model is cancelled. Only after that is the model awaited and shut down, and its
// defaults domain is removed last.
FeedbackModelFixture::~FeedbackModelFixture()
{
    {
        const std::lock_guard lock(recognition_->mutex);
        recognition_->released = true;
    }
    recognition_->changed.notify_all();
    // Resumes a selectPicture still waiting in the pending mode.
    Q_EMIT selectionEnds();
    model_->cancel();
    if (!QTest::qWaitFor([this] { return !model_->isOperationRunning(); }, 10000))
        qWarning("an operation was still running at the end of the test");
    await(model_->shutdown());
    model_.reset();
    defaults_.removeDomain();
}

QCoro::Task<QImage> FeedbackModelFixture::selectPicture(std::stop_token token)
{
    if (selection_ == Selection::failure)
        throw failure_;
    if (selection_ == Selection::pending) {
        // The stop callback may run on whichever thread requests the stop. A queued invoke
        // delivers selectionEnds on this object's thread, where the co_await listens. The callback
        // is deregistered when onStop leaves scope.
        std::stop_callback onStop(token, [this] {
            QMetaObject::invokeMethod(this, &FeedbackModelFixture::selectionEnds, Qt::QueuedConnection);
        });
        co_await qCoro(this, &FeedbackModelFixture::selectionEnds);
        // Tells a stop apart from a plain selectionEnds, which goes on to return the picture.
        if (token.stop_requested())
            throw TrovError::of(TrovError::cancelled);
    }
    // A 40×20 all-white picture stands in for every successful selection.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    co_return picture;
}

bool FeedbackModelFixture::reaches(CapturePhase::Kind kind)
{
    // Returns false after 10 s without that phase; the helpers here ignore the result.
    return QTest::qWaitFor([&] { return model_->phase().kind() == kind && !model_->isOperationRunning(); }, 10000);
}

void FeedbackModelFixture::useBuiltInRecognizer()
{
    settings_.setEngine(OCREngine::vision);
    mlxReady_ = true;
}

void FeedbackModelFixture::recognize(OCREngine engine)
{
    // A recognition cancelled earlier may still be polling; starting another before it returns
    // would share the same record.
    const bool idle = QTest::qWaitFor(
        [this] {
            const std::lock_guard lock(recognition_->mutex);
            return !recognition_->running;
        },
        10000);
    if (!idle)
        qWarning("the recogniser is still busy with an earlier recognition");
    mlxReady_ = true;
    settings_.setEngine(engine);
    selection_ = Selection::picture;
    model_->startCapture();
}

// Sets the answer and release under the lock, wakes the recogniser, and waits for copied. It then
// clears released, so the next recognition is held again.
void FeedbackModelFixture::finishRecognition(const QString &text)
{
    {
        const std::lock_guard lock(recognition_->mutex);
        recognition_->answer = text;
        recognition_->released = true;
    }
    recognition_->changed.notify_all();
    reaches(CapturePhase::copied);
    const std::lock_guard lock(recognition_->mutex);
    recognition_->released = false;
}

void FeedbackModelFixture::copy(const QString &text)
{
    recognize(OCREngine::vision);
    finishRecognition(text);
}

void FeedbackModelFixture::copyAgain(const QString &text)
{
    model_->copyAgain(text);
}

void FeedbackModelFixture::cancel()
{
    useBuiltInRecognizer();
    // A failure stored with the cancelled error makes selectPicture throw at once.
    selection_ = Selection::failure;
    failure_ = TrovError::of(TrovError::cancelled);
    model_->startCapture();
    reaches(CapturePhase::cancelled);
}

void FeedbackModelFixture::fail(const QString &message)
{
    useBuiltInRecognizer();
    selection_ = Selection::failure;
    failure_ = TrovError::platformFailure(message);
    model_->startCapture();
    reaches(CapturePhase::failed);
}

// Does not wait; the caller checks the resulting phase itself.
void FeedbackModelFixture::failNeedingSettings()
{
    settings_.setEngine(OCREngine::mlx);
    mlxReady_ = false;
    model_->startCapture();
}

void FeedbackModelFixture::select()
{
    useBuiltInRecognizer();
    // Leaves the selection waiting on selectionEnds, which the destructor or a stop ends.
    selection_ = Selection::pending;
    model_->startCapture();
}

void FeedbackModelFixture::importImage(const QString &path, const QString &text)
{
    useBuiltInRecognizer();
    model_->importImage(path);
    finishRecognition(text);
}

void FeedbackModelFixture::setLocalEngineInstalled(bool installed)
{
    if (installed)
        mlxRoot_.markReady();
    else
        QFile::remove(MLXPaths::readyMarker());
    // Makes the set-up look again at the ready marker that was just written or removed.
    model_->mlxSetup().refresh();
}

QUuid FeedbackModelFixture::saveInHistory(const QString &text, int secondsAgo, bool pinned)
{
    // The timestamp is set secondsAgo before now; 60 by default puts the item one minute back.
    history_.record(text, QDateTime::currentDateTime().addSecs(-secondsAgo));
    QUuid id;
    // Scans every item; if several have this text, the last one in items() order gives the id.
    for (const ClipboardHistoryItem &item : history_.items()) {
        if (item.text == text)
            id = item.id;
    }
    if (pinned)
        history_.togglePin(id);
    return id;
}
