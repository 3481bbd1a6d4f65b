/*
 * Carries each screen capture, practice run or image import through one CaptureOperation at a
 * time: a starter checks the local engine and permission, sets the phase, then startOperation
 * snapshots the options and detaches runOperation. runOperation obtains the picture, recognises it
 * through the pipeline and keeps and copies the text; any exception is turned into a TrovError and
 * reported through handle() or fail(). operation_ is the shared state: while it is set, new starts
 * are refused, and every resumption checks isCurrent before touching the model. endOperation
 * clears it and emits operationEnded, which shutdown() waits for with a bound; the destructor
 * abandons a running operation so it ends without reporting.
 */
#include "stores/AppModel.h"

#include "foundation/BoundedWait.h"
#include "foundation/Cancellation.h"
#include "foundation/Detached.h"
#include "foundation/TextFileWriter.h"
#include "models/TextProcessing.h"
#include "platform/BootClockTimer.h"
#include "platform/FileReveal.h"
#include "platform/Screens.h"
#include "platform/SoundPlayer.h"
#include "services/ImageLoader.h"
#include "services/MLXPaths.h"
#include "services/VisionOCR.h"
#include "stores/ClipboardHistoryStore.h"
#include "stores/Preferences.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScreen>

#include <stdexcept>

namespace {

// Returns the collaborator dereferenced so it can bind a reference member in the initializer list;
// a null one throws there, before the model exists.
template <typename T>
T &required(T *collaborator, const char *name)
{
    if (!collaborator)
        throw std::invalid_argument(std::string("AppModel needs ") + name);
    return *collaborator;
}

// Returns the platform itself, so the check can sit inside platform_'s initializer.
const SelectionPlatform &withScreensAndPermission(const SelectionPlatform &platform)
{
    required(platform.screens, "the screens");
    required(platform.permission, "the screen-recording permission");
    return platform;
}

} // namespace

// Members are built in declaration order, so ownDismissalTimer_ exists before dismissal_ binds to
// it, and mlx_ before pipeline_ takes it.
AppModel::AppModel(Dependencies dependencies, QObject *parent)
    : QObject(parent), copyText(std::move(dependencies.copyText)),
      settings_(required(dependencies.settings, "its settings")),
      history_(required(dependencies.history, "a clipboard history")),
      vision_(required(dependencies.vision, "a recogniser")),
      platform_(withScreensAndPermission(dependencies.platform)), copySound_(dependencies.copySound),
      selectImage_(std::move(dependencies.selectImage)), mlxReady_(std::move(dependencies.mlxReady)),
      catchUpClipboard_(std::move(dependencies.catchUpClipboard)),
      chooseImageFile_(std::move(dependencies.chooseImageFile)), fileReveal_(dependencies.fileReveal),
      ownDismissalTimer_(dependencies.dismissalTimer ? nullptr : std::make_unique<BootClockTimer>()),
      mlxSetup_(settings_.defaults(), nullptr, std::move(dependencies.findSetupScript)),
      selection_(platform_, dependencies.presenter), pipeline_(vision_, mlx_),
      destination_(required(dependencies.workspace, "a workspace"), QCoreApplication::applicationPid()),
      dismissal_(dependencies.dismissalTimer ? *dependencies.dismissalTimer : *ownDismissalTimer_,
                 [this] { dismissedByTimer(); })
{
    // With no writer, every copy is refused and ends as a clipboard failure, rather than calling
    // an empty function.
    if (!copyText)
        copyText = [](const QString &) { return false; };
    permissionGranted_ = selection_.hasPermission();
}

AppModel::~AppModel()
{
    // Whatever it is still waiting for, it resumes without us and ends there.
    if (operation_)
        operation_->abandon();
}

void AppModel::setShortcutConflict(bool conflict)
{
    if (shortcutConflict_ == conflict)
        return;
    shortcutConflict_ = conflict;
    Q_EMIT shortcutConflictChanged(conflict);
}

// The selection is cancelled directly as well, even when no operation holds a stop source.
void AppModel::cancel()
{
    if (operation_)
        operation_->stop.request_stop();
    selection_.cancel();
}

void AppModel::startSelection(bool practice)
{
    if (operation_)
        return;
    // Recorded before the checks below, so a start that fails at once can still be retried as the
    // same kind.
    retrySource_ = {practice ? RetrySource::practice : RetrySource::screen, {}, {}};
    prepareFeedback();
    if (!localEngineIsReady()) {
        fail(TrovError::of(TrovError::mlxNotReady));
        return;
    }
    setPermissionGranted(selection_.hasPermission());
    // A practice run needs no screen access; only the engine check applies to it.
    if (!practice && !permissionGranted_) {
        fail(TrovError::of(TrovError::permission));
        return;
    }
    rememberDestination();
    call(onHideSurfaces);
    setPhase(CapturePhase::selectingPhase());
    startOperation();
}

void AppModel::chooseImage()
{
    if (operation_ || !chooseImageFile_)
        return;
    rememberDestination();
    QPointer<AppModel> self(this);
    // The dialog calls back later; the guard drops the path if the model has been destroyed
    // meanwhile, and an empty path means nothing was chosen.
    chooseImageFile_([self](const QString &path) {
        if (self && !path.isEmpty())
            self->importImage(path);
    });
}

bool AppModel::importImage(const QString &path, std::shared_ptr<const void> keepsPathValid)
{
    if (operation_)
        return false;
    // Keeping keepsPathValid in retrySource_ holds it for as long as a retry may reopen the path.
    retrySource_ = {RetrySource::image, path, std::move(keepsPathValid)};
    prepareFeedback();
    if (!localEngineIsReady()) {
        // Taken: its failure is reported like any other import's.
        fail(TrovError::of(TrovError::mlxNotReady));
        return true;
    }
    call(onHideSurfaces);
    // No selection phase precedes an import, so the recognising phase is shown now; runOperation
    // calls this again, which keeps the first start time.
    beginRecognition(settings_.engine());
    startOperation();
    return true;
}

QCoro::Task<QStringList> AppModel::supportedLanguages()
{
    return vision_.supportedLanguages();
}

QCoro::Task<std::optional<QString>> AppModel::saveText(QString path, QString text) const
{
    return TextFileWriter::writeInBackground(std::move(path), std::move(text));
}

void AppModel::showModelFiles()
{
    if (fileReveal_)
        fileReveal_->revealFolder(MLXPaths::root());
}

void AppModel::refreshPermission()
{
    setPermissionGranted(selection_.hasPermission());
    mlxSetup_.refresh();
}

bool AppModel::localEngineIsReady() const
{
    if (settings_.engine() != OCREngine::mlx)
        return true;
    // The injected check, when set, takes precedence over the set-up's own.
    return mlxReady_ ? mlxReady_() : mlxSetup_.isReady();
}

void AppModel::startOperation()
{
    // Options are snapshotted, so settings changed mid-operation do not affect it; runOperation
    // gets a copy of retrySource_, so a later start cannot change this one's source.
    operation_ = std::make_shared<CaptureOperation>(RecognitionOptions::snapshot(settings_));
    Detached::start(runOperation(operation_, retrySource_), "a capture operation");
}

QCoro::Task<void> AppModel::runOperation(std::shared_ptr<CaptureOperation> operation, RetrySource source)
{
    // Every wait below ends early once the operation is stopped, and the stop
    // is checked right after it: past that check the model is alive, because
    // destroying it stops the operation first.
    const std::stop_token token = operation->stop.get_token();
    // Stays valid for the whole coroutine, since it holds the operation's shared_ptr.
    const RecognitionOptions &options = operation->options;
    std::exception_ptr failure;
    try {
        QImage picture = co_await obtainPicture(source, options.engine, token);
        // A picture that arrives after a cancel is never recognised.
        Cancellation::throwIfRequested(token);
        if (!isCurrent(*operation))
            co_return;
        // The feedback appears on the display where the user selected.
        if (source.kind != RetrySource::image)
            feedbackScreen_ = selection_.selectedScreen();
        beginRecognition(options.engine);
        // The timing covers only recognition, not the selection or file load.
        QElapsedTimer clock;
        clock.start();
        const QString text = co_await pipeline_.recognize(std::move(picture), options, token);
        if (isCurrent(*operation))
            co_await keepAndCopy(CaptureResult(text, options.engine, double(clock.nsecsElapsed()) / 1e9), operation,
                                 token);
    } catch (...) {
        failure = std::current_exception();
    }
    // The model may already be destroyed: nothing of it may be touched.
    if (operation->abandoned)
        co_return;
    // A failure is reported and the slot freed only by the current operation; a stale one ends
    // silently.
    if (failure && isCurrent(*operation))
        handle(TrovError::from(failure));
    endOperation(*operation);
}

QCoro::Task<QImage> AppModel::obtainPicture(const RetrySource &source, OCREngine engine, std::stop_token token)
{
    // An image file is decoded even when the operation is cancelled meanwhile;
    // the check after the picture has arrived drops it.
    if (source.kind == RetrySource::image)
        co_return co_await ImageLoader::load(source.path);
    const bool practice = source.kind == RetrySource::practice;
    if (selectImage_)
        co_return co_await selectImage_(practice, engine, token);
    if (practice)
        co_return co_await selection_.practice(engine, token);
    co_return co_await selection_.capture(engine, token);
}

QCoro::Task<void> AppModel::keepAndCopy(CaptureResult result, std::shared_ptr<CaptureOperation> operation,
                                        std::stop_token token)
{
    // Kept for dropResult, to undo the trimming below if the copy is abandoned.
    const QList<CaptureResult> before = results_;
    results_.prepend(result);
    // For example, with remembering on and six results kept, prepending makes seven and the erase
    // from index 6 leaves the newest six; with it off only the new result stays.
    const int limit = settings_.rememberSession() ? keptResultsWhenRemembering : 1;
    if (results_.size() > limit)
        results_.erase(results_.begin() + limit, results_.end());
    Q_EMIT resultsChanged();

    bool taken = copyText(result.text);
    if (!taken && catchUpClipboard_) {
        // Another program may have taken the clipboard at the same moment,
        // later than anything we had seen: once we have seen it, one more
        // write can win.
        co_await catchUpClipboard_(token);
        if (operation->abandoned)
            co_return;
        if (token.stop_requested() || !isCurrent(*operation)) {
            // Stopped before the copy was settled: the result is not kept
            // either, so the operation ends as if it had stopped before.
            dropResult(result.id, before);
            // runOperation sees a cancellation and handle() shows the cancelled phase.
            throw TrovError::of(TrovError::taskCancelled);
        }
        taken = copyText(result.text);
    }
    if (!taken) {
        // The text is shown for review before the clipboard failure, so it is not lost.
        if (onReview)
            onReview(result);
        throw TrovError::of(TrovError::clipboard);
    }
    ++completedCount_;
    Q_EMIT completedCountChanged(completedCount_);
    // Reads like "12 words · engine title · timing".
    setCopySummary(wordsLabel(result.wordCount()) + QStringLiteral(" · ") + result.engine.title() +
                   QStringLiteral(" · ") + result.timing());
    copied();
    destination_.restore();
}

void AppModel::dropResult(const QUuid &id, const QList<CaptureResult> &before)
{
    // The list as it was, unless it was changed meanwhile (cleared): then
    // only the result itself goes.
    if (!results_.isEmpty() && results_.first().id == id)
        results_ = before;
    else
        results_.removeIf([&id](const CaptureResult &kept) { return kept.id == id; });
    Q_EMIT resultsChanged();
}

void AppModel::endOperation(const CaptureOperation &operation)
{
    if (!isCurrent(operation))
        return;
    operation_.reset();
    Q_EMIT operationEnded();
}

void AppModel::beginRecognition(OCREngine engine)
{
    // prepareFeedback resets the start time, so only the first call of an operation sets it.
    if (!recognitionStartedAt_)
        setRecognitionStartedAt(QDateTime::currentDateTime());
    setPhase(CapturePhase::recognizingWith(engine));
    call(onFeedback);
}

void AppModel::handle(const TrovError &error)
{
    if (!error.isCancellation()) {
        fail(error);
        return;
    }
    setPhase(CapturePhase::cancelledPhase());
    destination_.restore();
    call(onFeedback);
    dismissal_.scheduleFor(phase_);
}

void AppModel::fail(const TrovError &error)
{
    dismissal_.cancel();
    // Only these two errors are ones the user resolves in settings.
    failureNeedsSettings_ = error.kind() == TrovError::permission || error.kind() == TrovError::mlxNotReady;
    setLastError(error.errorDescription());
    setPhase(CapturePhase::failedPhase());
    call(onFeedback);
}

void AppModel::copied()
{
    setPhase(CapturePhase::copiedPhase());
    // A sound still playing from an earlier copy is neither restarted nor doubled.
    if (settings_.playSound() && copySound_ && !copySound_->isPlaying())
        copySound_->play(copySoundVolume);
    call(onFeedback);
    dismissal_.scheduleFor(phase_);
}

void AppModel::prepareFeedback()
{
    setPhase(CapturePhase::idlePhase());
    dismissal_.cancel();
    // Cancels any pending dismissal and releases the panel's hover/focus hold before a new
    // operation shows feedback.
    dismissal_.release();
    setRecognitionStartedAt(std::nullopt);
    // Where the pointer is now; a capture replaces this with the selected screen once its picture
    // arrives.
    feedbackScreen_ = platform_.screens->screenUnderPointer();
}

void AppModel::dismissedByTimer()
{
    setPhase(CapturePhase::idlePhase());
    call(onDismissFeedback);
}

void AppModel::dismissFeedback()
{
    dismissal_.cancel();
    // A busy panel is not hidden: the cancel is reported by the operation itself when it ends.
    if (phase_.isBusy()) {
        cancel();
        return;
    }
    setPhase(CapturePhase::idlePhase());
    call(onDismissFeedback);
}

void AppModel::retryLastOperation()
{
    switch (retrySource_.kind) {
    case RetrySource::image:
        importImage(retrySource_.path, retrySource_.keepsPathValid);
        break;
    case RetrySource::screen:
        startCapture();
        break;
    case RetrySource::practice:
        startPractice();
        break;
    }
}

bool AppModel::copyAgain(const QString &text)
{
    if (operation_)
        return false;
    // A refused copy shows the clipboard failure, as a capture's would.
    if (!copyText(text)) {
        fail(TrovError::of(TrovError::clipboard));
        return false;
    }
    setCopySummary(wordsLabel(int(TextProcessing::wordCount(text))) + QStringLiteral(" · Ready for your next idea"));
    copied();
    return true;
}

void AppModel::clearResults()
{
    results_.clear();
    Q_EMIT resultsChanged();
}

void AppModel::reviewLatest()
{
    if (!results_.isEmpty())
        review(results_.first());
}

QCoro::Task<void> AppModel::shutdown()
{
    // Order: the history watch stops first, the operation is cancelled and waited for, then the
    // local engine and the history file are awaited.
    history_.stopMonitoring();
    dismissal_.cancel();
    cancel();
    // A cancelled operation still removes its crop and reports its cancel:
    // wait for it, but not for ever, as one blocked in a file open never ends.
    co_await awaitOperationEnd(shutdownGrace);
    // Cancelled again after the wait, for a selection still up if the operation did not end in
    // time.
    selection_.cancel();
    co_await mlx_.shutdown();
    // The history's last change reaches its file before the process ends.
    co_await BoundedWait::forAtMost(history_.whenFileIdle(), shutdownGrace);
}

QCoro::Task<void> AppModel::awaitOperationEnd(std::chrono::milliseconds grace)
{
    const QDeadlineTimer deadline(grace);
    // One started meanwhile (a queued file open) is cancelled in turn.
    while (operation_ && !deadline.hasExpired()) {
        cancel();
        co_await qCoro(this, &AppModel::operationEnded, std::chrono::milliseconds(deadline.remainingTime()));
    }
}

QString AppModel::wordsLabel(int count)
{
    // Singular only for exactly one: 0 gives "0 words", 1 gives "1 word".
    return QString::number(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

void AppModel::call(const std::function<void()> &callback)
{
    // Lets every shell callback be invoked unchecked at its call sites.
    if (callback)
        callback();
}
