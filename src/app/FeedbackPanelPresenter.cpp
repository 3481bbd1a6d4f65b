/*
 * Shows and hides the floating feedback card for a capture. The first presentation wraps a
 * FeedbackView in a FeedbackPanel and centres it near the top of the feedback screen's available
 * area, then slides and fades it in. Hiding fades it out and tears it down. A recognizing phase
 * that arrives while no panel exists waits through a grace interval first. presentationID_ counts
 * presentations and dismissals, so a fade that ends after a newer presentation leaves the panel
 * alone. Each new phase is announced once, and an event filter reports the panel's activation to
 * the model as feedback focus.
 */
#include "app/FeedbackPanelPresenter.h"

#include "app/FeedbackPanel.h"
#include "platform/AccessibilityPreferences.h"
#include "platform/Announcer.h"
#include "platform/X11Connection.h"
#include "stores/AppModel.h"
#include "views/FeedbackView.h"

#include <QAction>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>

#include <utility>

// The fixed texts spoken for a phase; a failure speaks the model's own error instead.
const QString FeedbackPanelPresenter::copiedAnnouncement =
    QStringLiteral("Text copied to clipboard. Press Control V to paste.");
const QString FeedbackPanelPresenter::cancelledAnnouncement =
    QStringLiteral("Capture cancelled. Your clipboard is unchanged.");
const QString FeedbackPanelPresenter::recognizingAnnouncement = QStringLiteral("Recognizing text on your computer.");

namespace {

// Qt hands a change of a window's opacity alone to the X server with whatever
// is sent next: without a flush each step of a fade would arrive with the
// last one, and the panel would vanish or appear at once.
void sendEachStep(QVariantAnimation &animation)
{
    // The connection's context is the animation itself, so the connection ends when the animation
    // is deleted.
    QObject::connect(&animation, &QVariantAnimation::valueChanged, &animation, [] { X11Connection::flush(); });
}

// The ease-in-ease-out curve of the platform the panel's motion was drawn for.
QEasingCurve easeInEaseOut()
{
    // A single segment from (0,0) to (1,1) with control points (0.42,0) and (0.58,1), which starts
    // and ends slowly and runs fastest in the middle.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

FeedbackPanelPresenter::FeedbackPanelPresenter(Announcer *announcer, AccessibilityPreferences *accessibility,
                                               QObject *parent)
    : QObject(parent), announcer_(announcer), accessibility_(accessibility)
{
    // PreciseTimer keeps the grace from being stretched by the timer slack that Qt's default
    // coarse timers allow.
    grace_.setSingleShot(true);
    grace_.setTimerType(Qt::PreciseTimer);
    // When the grace runs out, the panel appears only if the phase is still recognizing. An
    // outcome that arrives in time comes through show(), which stops this timer and presents the
    // outcome directly.
    connect(&grace_, &QTimer::timeout, this, [this] {
        if (graceModel_ && graceModel_->phase().kind() == CapturePhase::recognizing)
            present(*graceModel_);
    });
}

FeedbackPanelPresenter::~FeedbackPanelPresenter()
{
    // tearDownPanel expects a panel and would otherwise dereference null.
    if (panel_)
        tearDownPanel();
}

QWidget *FeedbackPanelPresenter::panel() const
{
    return panel_;
}

QRect FeedbackPanelPresenter::frame(const QRect &available, bool failed)
{
    // For example, an available area at x 0 with width 1920 and a card 400 wide give x = 0 + 960 -
    // 200 = 760. The card's top sits topInset below the area's top, and a failed card has its own
    // size.
    const QSize size = FeedbackView::cardSize(failed);
    const int x = available.x() + available.width() / 2 - size.width() / 2;
    return QRect(QPoint(x, available.y() + topInset), size);
}

void FeedbackPanelPresenter::show(AppModel &model)
{
    grace_.stop();
    // Only a recognizing phase that arrives with no panel waits, and each such call restarts the
    // grace. Any other phase, or one arriving while a panel exists, is presented at once.
    if (model.phase().kind() == CapturePhase::recognizing && !panel_) {
        graceModel_ = &model;
        grace_.start(grace);
        return;
    }
    present(model);
}

void FeedbackPanelPresenter::makePanel(AppModel &model)
{
    panel_ = new FeedbackPanel(new FeedbackView(model));
    // The application actions go on the panel so their shortcuts work while it has the focus. The
    // filter watches its activation.
    panel_->addActions(windowActions_);
    panel_->installEventFilter(this);
    panelModel_ = &model;
}

void FeedbackPanelPresenter::present(AppModel &model)
{
    // A new presentation invalidates the teardown of any fade started by an earlier hide.
    ++presentationID_;
    if (!panel_)
        makePanel(model);
    QScreen *screen = model.feedbackScreen() ? model.feedbackScreen() : QGuiApplication::primaryScreen();
    // With no screen at all, the panel exists but stays hidden and nothing is announced.
    if (!screen)
        return;
    const CapturePhase phase = model.phase();
    const QRect target = frame(screen->availableGeometry(), phase.kind() == CapturePhase::failed);
    const bool reduced = reduceMotion();
    // A visible panel animates from its current geometry and opacity, so presenting during a
    // fade-out turns the fade around.
    stopAnimation();
    // Only a hidden panel is reset to transparent and, unless motion is reduced, moved
    // entranceSlide pixels above its place.
    if (!panel_->isVisible()) {
        panel_->setWindowOpacity(0);
        // Starts a little higher and slides down into place.
        panel_->setGeometry(reduced ? target : target.translated(0, -entranceSlide));
    }
    panel_->show();
    panel_->raise();

    // Geometry and opacity run together. The group belongs to the panel and deletes itself when it
    // stops, including when stopAnimation stops it.
    auto *entrance = new QParallelAnimationGroup(panel_);
    for (const auto &[property, end] :
         {std::pair<QByteArray, QVariant>{"geometry", target}, std::pair<QByteArray, QVariant>{"windowOpacity", 1.0}}) {
        auto *animation = new QPropertyAnimation(panel_, property, entrance);
        if (property == "windowOpacity")
            sendEachStep(*animation);
        animation->setDuration(reduced ? reducedEntranceMilliseconds : entranceMilliseconds);
        animation->setEasingCurve(easeInEaseOut());
        animation->setEndValue(end);
        entrance->addAnimation(animation);
    }
    animation_ = entrance;
    entrance->start(QAbstractAnimation::DeleteWhenStopped);
    announce(phase, model.lastError());
}

void FeedbackPanelPresenter::hide(bool immediate)
{
    grace_.stop();
    // This is read before the reset, because only a progress announcement is withdrawn below.
    const bool reportedProgress = lastAnnouncedPhase_ && lastAnnouncedPhase_->kind() == CapturePhase::recognizing;
    // Forgetting the last phase makes the next presentation speak, even when its phase equals the
    // one before.
    lastAnnouncedPhase_.reset();
    // A hide also advances the counter, so the fade's end can tell whether anything was presented
    // after it began; without a panel, only the timer and the counter change.
    const quint64 dismissal = ++presentationID_;
    if (!panel_)
        return;
    // Progress no longer holds once the panel is gone. An outcome (copied,
    // cancelled, failed) still does: withdrawn with the panel, a copy followed
    // at once by the next capture would never reach a reader still catching up.
    if (announcer_ && reportedProgress)
        announcer_->withdraw(QCoreApplication::instance());
    stopAnimation();
    if (immediate) {
        tearDownPanel();
        return;
    }
    // The fade is parented to the panel, so it goes with the panel if something else tears the
    // panel down first.
    auto *fade = new QPropertyAnimation(panel_, "windowOpacity", panel_);
    fade->setDuration(reduceMotion() ? reducedFadeMilliseconds : fadeMilliseconds);
    fade->setEndValue(0.0);
    sendEachStep(*fade);
    const QPointer<FeedbackPanel> panel = panel_;
    connect(fade, &QAbstractAnimation::finished, this, [this, panel, dismissal] {
        // A presentation after this dismissal keeps the panel.
        if (panel && presentationID_ == dismissal && panel_ == panel)
            tearDownPanel();
    });
    animation_ = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void FeedbackPanelPresenter::tearDownPanel()
{
    // Callers must have a panel. The members are cleared first, so anything that runs during the
    // steps below already sees no panel.
    FeedbackPanel *panel = panel_;
    const QPointer<AppModel> model = panelModel_;
    panel_ = nullptr;
    panelModel_ = nullptr;
    // The focus-out event of a window torn down while active arrives after it
    // is gone, if at all: tell the model now.
    if (panel->isActiveWindow() && model)
        model->setFeedbackFocused(false);
    // The filter is removed before hide(), so any deactivation the hide causes does not reach the
    // model a second time.
    panel->removeEventFilter(this);
    panel->hide();
    // The view is deleted now, and the panel only on a later turn of the event loop.
    panel->removeContent();
    panel->close();
    panel->deleteLater();
}

void FeedbackPanelPresenter::stopAnimation()
{
    if (animation_)
        animation_->stop();
}

bool FeedbackPanelPresenter::reduceMotion() const
{
    return accessibility_ && accessibility_->reduceMotion();
}

QString FeedbackPanelPresenter::announcement(const CapturePhase &phase, const QString &lastError)
{
    // There is no default case, so every kind is listed. Idle, selecting and recognizing all fall
    // through to the progress text after the switch.
    switch (phase.kind()) {
    case CapturePhase::copied:
        return copiedAnnouncement;
    case CapturePhase::cancelled:
        return cancelledAnnouncement;
    case CapturePhase::failed:
        return lastError;
    case CapturePhase::idle:
    case CapturePhase::selecting:
    case CapturePhase::recognizing:
        break;
    }
    return recognizingAnnouncement;
}

void FeedbackPanelPresenter::announce(const CapturePhase &phase, const QString &lastError)
{
    // A second show in the same phase, such as one more call during a recognition, speaks nothing
    // new.
    if (lastAnnouncedPhase_ == phase)
        return;
    lastAnnouncedPhase_ = phase;
    // It is spoken at medium priority and attributed to the application object, which is also the
    // object hide() names when it withdraws progress.
    if (announcer_)
        announcer_->announce(QCoreApplication::instance(), announcement(phase, lastError), Announcer::medium);
}

bool FeedbackPanelPresenter::eventFilter(QObject *watched, QEvent *event)
{
    // Only events of the current panel count, and only while it has a model. The event is never
    // consumed.
    if (watched == panel_.data() && panelModel_) {
        if (event->type() == QEvent::WindowActivate)
            panelModel_->setFeedbackFocused(true);
        else if (event->type() == QEvent::WindowDeactivate)
            panelModel_->setFeedbackFocused(false);
    }
    return QObject::eventFilter(watched, event);
}
