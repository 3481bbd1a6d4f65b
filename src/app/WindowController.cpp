/*
 * Owns the program's top-level windows (welcome, settings, history and captured text), each built
 * on first use by makeWindow around its view and shown through WindowFront. When a new result
 * arrives, a result window with unsaved edits is kept, cascaded beside the new one and deleted
 * only when the user closes it; keptResults_ tracks such windows through QPointer, so deleted ones
 * drop out by themselves. hideForCapture() and restoreAfterCapture() work as a pair: the first
 * hides every window and records the result windows that were up, the second shows just those
 * again without taking the keyboard. warmUpSteps() hands IdleWarmUp steps that build and render
 * windows ahead of their first use.
 */
#include "app/WindowController.h"

#include "stores/AppModel.h"
#include "stores/Preferences.h"
#include "support/design/DesignAccessibility.h"
#include "support/design/WindowFront.h"
#include "views/HistoryView.h"
#include "views/PreferencesView.h"
#include "views/ResultView.h"
#include "views/WelcomeView.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

const QString WindowController::welcomeTitle = QStringLiteral("Welcome to Ravelond");
const QString WindowController::preferencesTitle = QStringLiteral("Ravelond Settings");
const QString WindowController::resultTitle = QStringLiteral("Ravelond — Captured Text");
const QString WindowController::historyTitle = QStringLiteral("Ravelond — Clipboard History");

WindowController::WindowController(Announcer *announcer, AccessibilityPreferences *accessibility, QObject *parent)
    : QObject(parent), announcer_(announcer), feedback_(announcer, accessibility)
{
}

void WindowController::setWindowActions(QList<QAction *> actions)
{
    // feedback_ is handed the list before it is moved into windowActions_; the other order would
    // give it a moved-from list.
    feedback_.setWindowActions(actions);
    windowActions_ = std::move(actions);
}

WindowController::~WindowController()
{
    // makeWindow gives windows no parent, so nothing deletes them but this destructor.
    for (QWidget *window : windows())
        delete window;
    for (QWidget *window : keptResultWindows())
        delete window;
}

QWidget *WindowController::makeWindow(const QString &title, QSize size, QWidget *content, bool resizable)
{
    // A fixed-size window offers only its close button; one that can be
    // resized can also be minimised and maximised.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (resizable)
        flags |= Qt::WindowMinMaxButtonsHint;
    // Parentless, so it is a top-level window whose lifetime the controller manages itself.
    auto *window = new QWidget(nullptr, flags);
    window->setWindowTitle(title);
    // Read as a window with its title; its content in the order on screen.
    DesignAccessibility::install();
    // Every window carries the shared actions, so their shortcuts work whichever window has focus.
    window->addActions(windowActions_);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(window);
    layout->addWidget(content);
    // A resizable window starts at its designed size and may grow but never shrink below it.
    if (resizable) {
        window->setMinimumSize(size);
        window->resize(size);
    } else {
        window->setFixedSize(size);
    }
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size);
        // Centred in the primary screen's available area: an 800×600 window on a 1920×1080 area at
        // the origin gets its top-left corner at (560, 240).
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return window;
}

void WindowController::show(QWidget *window)
{
    // Accepts null because a window may not have been built yet.
    if (window)
        WindowFront::bring(*window);
}

void WindowController::bringForward()
{
    // Only windows already up and not minimised are raised; closed ones stay closed.
    for (QWidget *window : windows()) {
        if (window && window->isVisible() && !window->isMinimized())
            show(window);
    }
    // Minimised ones too: nothing else leads back to the edits they hold.
    for (QWidget *window : keptResultWindows()) {
        if (window->isVisible())
            show(window);
    }
}

void WindowController::showWelcome(AppModel &model)
{
    // Built once and reused on every later call.
    if (!welcome_) {
        welcome_ = makeWindow(welcomeTitle, welcomeSize, new WelcomeView(model, model.settings()), false);
        // A dialog to a screen reader, which then speaks its text when it
        // opens; a frame gets only its title and the focused button read.
        DesignAccessibility::setWindowKind(*welcome_, DesignAccessibility::WindowKind::dialog);
    }
    show(welcome_);
}

void WindowController::showPreferences(AppModel &model)
{
    preparePreferences(model);
    // Refreshed at each opening so the settings show the permission as it is now.
    model.refreshPermission();
    show(preferences_);
}

void WindowController::preparePreferences(AppModel &model)
{
    if (!preferences_) {
        preferencesView_ = new PreferencesView(model, model.settings(), model.mlxSetup());
        preferencesView_->setAnnouncer(announcer_);
        preferences_ = makeWindow(preferencesTitle, preferencesSize, preferencesView_, false);
        DesignAccessibility::setWindowKind(*preferences_, DesignAccessibility::WindowKind::dialog);
    }
}

void WindowController::showHistory(AppModel &model)
{
    prepareHistory(model);
    show(history_);
}

void WindowController::prepareHistory(AppModel &model)
{
    if (!history_) {
        historyView_ = new HistoryView(model, model.history());
        historyView_->setAnnouncer(announcer_);
        history_ = makeWindow(historyTitle, historySize, historyView_, true);
    }
}

void WindowController::showResult(const CaptureResult &result, AppModel &model)
{
    QWidget *previous = result_;
    const bool keep = resultHoldsUnsavedEdits();
    // Discarded only when it holds no unsaved edits; otherwise keepBeside adopts it below.
    if (previous && !keep) {
        // Gone for good: the end of the operation that hid it must not bring it back.
        hiddenForCapture_.removeAll(previous);
        previous->close();
        previous->deleteLater();
    }
    resultView_ = new ResultView(result, model);
    result_ = makeWindow(resultTitle, resultSize, resultView_, true);
    // Placed before show() so the new window first appears already offset from the kept one.
    if (previous && keep)
        keepBeside(previous, result_);
    show(result_);
}

bool WindowController::resultHoldsUnsavedEdits() const
{
    // A hidden result window still counts when it was hidden only for a capture, so its edits
    // survive the capture that replaces it.
    if (!result_ || (!result_->isVisible() && !hiddenForCapture_.contains(result_)))
        return false;
    return resultView_ && resultView_->hasUnsavedEdits();
}

QList<IdleWarmUp::Step> WindowController::warmUpSteps(AppModel &model)
{
    // Either may be gone by the time a step runs.
    const QPointer<WindowController> self(this);
    const QPointer<AppModel> owner(&model);
    return {
        [self, owner] {
            // Every step checks both pointers and does nothing once either object is gone.
            if (self && owner)
                self->preparePreferences(*owner);
            return false;
        },
        IdleWarmUp::render([self] { return self ? IdleWarmUp::unopened(self->preferences_) : nullptr; },
                           [self]() -> WindowWarmUp * { return self ? self->preferencesView_.data() : nullptr; }),
        [self, owner] {
            // The history window is built ahead of time only when clipboard history is turned on.
            if (self && owner && owner->settings().clipboardHistory())
                self->prepareHistory(*owner);
            return false;
        },
        IdleWarmUp::render([self] { return self ? IdleWarmUp::unopened(self->history_) : nullptr; },
                           [self]() -> WindowWarmUp * { return self ? self->historyView_.data() : nullptr; }),
        IdleWarmUp::throwaway([self, owner]() -> QWidget * {
            if (!self || !owner)
                return nullptr;
            // A result with no text, enough to build the window's widgets for the throwaway step.
            const CaptureResult empty(QString(), OCREngine::vision, 0);
            return self->makeWindow(resultTitle, resultSize, new ResultView(empty, *owner), true);
        }),
        IdleWarmUp::throwaway([self, owner]() -> QWidget * {
            // Once the welcome window exists it has painted all it shares.
            if (!self || !owner || self->welcome_)
                return nullptr;
            return self->makeWindow(welcomeTitle, welcomeSize, new WelcomeView(*owner, owner->settings()), false);
        }),
    };
}

void WindowController::keepBeside(QWidget *kept, QWidget *fresh)
{
    // Closing it is the user's way to let the edits go; then it goes for good.
    kept->setAttribute(Qt::WA_DeleteOnClose);
    // Held through QPointer, so once the window deletes itself on close keptResultWindows() skips
    // it.
    keptResults_.append(kept);
    // Down and to the right, so both title bars show.
    constexpr int cascade = 32;
    // A kept window at (1800, 900) sized 400×300 on a 1920×1080 area moves to (1832, 932), its
    // right edge 2231 is pulled to 1919 and its bottom 1231 to 1079, giving a top-left of (1520,
    // 780).
    QRect frame = kept->geometry().translated(cascade, cascade);
    if (QScreen *screen = kept->screen()) {
        const QRect available = screen->availableGeometry();
        frame.moveRight(std::min(frame.right(), available.right()));
        frame.moveBottom(std::min(frame.bottom(), available.bottom()));
        // Applied last so the top-left corner stays on screen even when the window is larger than
        // the available area.
        frame.moveTopLeft(QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
    }
    fresh->move(frame.topLeft());
}

QList<QWidget *> WindowController::keptResultWindows() const
{
    QList<QWidget *> kept;
    for (const QPointer<QWidget> &window : keptResults_) {
        if (window)
            kept.append(window);
    }
    return kept;
}

bool WindowController::hasVisibleWindow() const
{
    for (const QWidget *window : windows()) {
        if (window && window->isVisible() && !window->isMinimized())
            return true;
    }
    // A kept result window counts even when minimised: a second launch brings it back.
    for (const QWidget *window : keptResultWindows()) {
        if (window->isVisible())
            return true;
    }
    return false;
}

void WindowController::hideForCapture()
{
    QList<QWidget *> results = keptResultWindows();
    if (result_)
        results.append(result_);
    for (QWidget *window : results) {
        // Recorded only when visible and not yet listed, so a second hide during one capture adds
        // no duplicate and a window already closed stays closed afterwards.
        if (window->isVisible() && !hiddenForCapture_.contains(window))
            hiddenForCapture_.append(window);
        window->hide();
    }
    for (QWidget *window : windows()) {
        if (window)
            window->hide();
    }
    feedback_.hide(true);
}

void WindowController::restoreAfterCapture()
{
    // std::exchange empties the list, so a second restore shows nothing again.
    const QList<QPointer<QWidget>> hidden = std::exchange(hiddenForCapture_, {});
    for (const QPointer<QWidget> &window : hidden) {
        // Skips windows deleted meanwhile and those the user has already shown again.
        if (!window || window->isVisible())
            continue;
        // The application the copy went back to keeps the keyboard.
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
        // Cleared right after showing, so later shows of the window take focus as usual.
        window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}
