/*
 * Runs the program's shell around one AppModel. The constructor builds the model, the window
 * controller and a quit controller whose steps reach back into this delegate. launch() then adds
 * the tray item, the menus, the global shortcut, the settings subscriptions, the window callbacks
 * and an application-wide Escape filter. Most callbacks handed to the model, the shortcut and the
 * quit controller hold a QPointer to this delegate or to the model, so they do nothing once it is
 * gone. A quit may first ask whether to stop an installation, then awaits shutDown() and ends with
 * willTerminate() and the shell's terminate; the destructor undoes the wiring before the owned
 * objects go.
 */
#include "app/AppDelegate.h"

#include "app/IdleWarmUp.h"
#include "app/QuitController.h"
#include "app/StatusBarController.h"
#include "app/WindowController.h"
#include "platform/ActivationWatcher.h"
#include "services/GlobalShortcut.h"
#include "services/MLXSetup.h"
#include "stores/ClipboardHistoryStore.h"
#include "stores/Preferences.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

AppDelegate::AppDelegate(AppModel::Dependencies modelDependencies, ShellDependencies shell, CommandLineOptions options,
                         QObject *parent)
    : QObject(parent), shell_(std::move(shell)), options_(std::move(options)),
      model_(std::make_unique<AppModel>(std::move(modelDependencies))),
      windows_(std::make_unique<WindowController>(shell_.announcer, shell_.accessibility))
{
    // The quit steps may run after this delegate is destroyed, because the shutdown step is a
    // coroutine. So each step checks this guarded pointer rather than capturing this.
    QPointer<AppDelegate> self(this);
    quit_ = std::make_unique<QuitController>(QuitController::Steps{
        [self] { return self && self->model_->mlxSetup().isInstalling(); },
        shell_.keepInstalling,
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->shutDown();
        },
        [self] {
            if (self)
                self->willTerminate();
            // The shell's terminate is optional; without one, this step only removes the Escape
            // filter.
            if (self && self->shell_.terminate)
                self->shell_.terminate();
        },
        shell_.dismissQuestion,
    });
}

AppDelegate::~AppDelegate()
{
    // willTerminate is guarded by escapeMonitorInstalled_, so calling it here after a quit has
    // already run it does nothing.
    willTerminate();
    // The window callbacks point at what goes first.
    model_->onHideSurfaces = nullptr;
    model_->onFeedback = nullptr;
    model_->onDismissFeedback = nullptr;
    model_->onReview = nullptr;
    model_->onSettings = nullptr;
    model_->onWelcome = nullptr;
    model_->onHistory = nullptr;
    // Drops every connection from the settings to this delegate made in subscribeToSettings, whose
    // lambdas use model_ and shortcut_.
    disconnect(&model_->settings(), nullptr, this, nullptr);
    // The explicit order destroys the warm-up, the shortcut, the status bar and the windows while
    // the model still lives. It also destroys windows_ before the menu bar and the quit
    // controller, which the default member order would destroy before it.
    warmUp_.reset();
    shortcut_.reset();
    statusBar_.reset();
    windows_.reset();
}

void AppDelegate::launch()
{
    // The tray icon before anything else: it is what the first frame shows.
    if (shell_.statusItem) {
        // The status bar holds the model by reference; the destructor resets it before model_
        // goes.
        statusBar_ = std::make_unique<StatusBarController>(*model_);
        connect(statusBar_.get(), &StatusBarController::quitRequested, this, &AppDelegate::requestQuit);
    }
    installMenus();
    if (shell_.hotKeys) {
        shortcut_ = std::make_unique<GlobalShortcut>(*shell_.hotKeys);
        QPointer<AppModel> model(model_.get());
        shortcut_->onCapture = [model] {
            if (model)
                model->toggleCapture();
        };
        // Another keyboard map may put the chord on keys another program holds.
        connect(shortcut_.get(), &GlobalShortcut::keymapFollowed, this,
                [this](bool held) { model_->setShortcutConflict(!held); });
    }
    subscribeToSettings();
    applyHistorySettings();
    wireWindowCallbacks();
    // Each time the program is activated, the model rechecks its permission.
    if (shell_.activations) {
        QPointer<AppModel> model(model_.get());
        connect(shell_.activations, &ActivationWatcher::activated, this, [model] {
            if (model)
                model->refreshPermission();
        });
    }
    // An application-wide filter sees every key event before any window does, which is how Escape
    // can cancel an operation whatever has the focus; see eventFilter.
    qApp->installEventFilter(this);
    escapeMonitorInstalled_ = true;

    // The welcome window opens on the first run, or whenever the command-line option asks for it.
    if (!model_->settings().hasSeenWelcome() || options_.welcome)
        windows_->showWelcome(*model_);
    // The command-line import runs only after wireWindowCallbacks, so its result can reach the
    // review window.
    if (options_.openImage)
        model_->importImage(*options_.openImage);
    // Nothing is warmed up while a capture or import runs.
    const QPointer<AppModel> model(model_.get());
    // The warm-up starts after warmUpDelay and runs a step only while this lambda reports no
    // operation running. A destroyed model counts as not busy.
    warmUp_ = std::make_unique<IdleWarmUp>(IdleWarmUp::windowsOf(*windows_, statusBar_.get(), *model_), warmUpDelay,
                                           [model] { return model && model->isOperationRunning(); });
}

void AppDelegate::installMenus()
{
    // Parentless: a desktop with a global menu shows it; elsewhere it is the
    // home of the actions every window carries.
    mainMenu_ = std::make_unique<QMenuBar>();
    QMenu *application = mainMenu_->addMenu(QStringLiteral("Ravelond"));
    QAction *capture = application->addAction(QStringLiteral("Capture Text"), this, &AppDelegate::captureText);
    QAction *about = application->addAction(QStringLiteral("About Ravelond"), this, &AppDelegate::showWelcome);
    QAction *settings = application->addAction(QStringLiteral("Settings…"), this, &AppDelegate::showSettings);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    application->addSeparator();
    QAction *quit = application->addAction(QStringLiteral("Quit Ravelond"), this, &AppDelegate::requestQuit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The same four actions are handed to every window, so Ctrl+, and Ctrl+Q work in any of them.
    applicationActions_ = {capture, about, settings, quit};
    windows_->setWindowActions(applicationActions_);

    QMenu *edit = mainMenu_->addMenu(QStringLiteral("Edit"));
    const struct {
        const char *title;
        const char *slot;
        Qt::Key key;
    } entries[] = {{"Undo", "undo", Qt::Key_Z},
                   {"Cut", "cut", Qt::Key_X},
                   {"Copy", "copy", Qt::Key_C},
                   {"Paste", "paste", Qt::Key_V},
                   {"Select All", "selectAll", Qt::Key_A}};
    // Each entry becomes an action on Ctrl plus its key, for example Ctrl+Z for Undo, which calls
    // the slot named "undo".
    for (const auto &entry : entries) {
        QAction *action = edit->addAction(QString::fromLatin1(entry.title));
        action->setShortcut(QKeySequence(Qt::CTRL | entry.key));
        // No target of its own: whatever text field has the focus does it.
        const QByteArray slot(entry.slot);
        connect(action, &QAction::triggered, this, [slot] {
            // The slot is looked up by name at call time, so invokeMethod just returns false for a
            // focused widget that has no such slot. With no focus widget, nothing happens.
            if (QWidget *focus = QApplication::focusWidget())
                QMetaObject::invokeMethod(focus, slot.constData());
        });
    }
}

void AppDelegate::subscribeToSettings()
{
    Preferences &settings = model_->settings();
    const auto registerLater = [this](ShortcutPreset preset) {
        // On a later turn, so the first registration happens once the launch has returned.
        QMetaObject::invokeMethod(
            this, [this, preset] { registerShortcut(preset); }, Qt::QueuedConnection);
    };
    // The current preset is registered once at launch, and each later change registers the new
    // one. Every registration updates the conflict flag.
    registerLater(settings.shortcut());
    connect(&settings, &Preferences::shortcutChanged, this, registerLater);
    // Turning off session memory throws the current results away; turning it on changes nothing
    // here.
    connect(&settings, &Preferences::rememberSessionChanged, this, [this](bool remember) {
        if (!remember)
            model_->clearResults();
    });
    connect(&settings, &Preferences::clipboardHistoryChanged, this, [this](bool enabled) {
        // Switching the history off both stops recording and clears what was kept.
        if (enabled)
            model_->history().setEnabled(true);
        else
            model_->history().disableAndClear();
    });
    connect(&settings, &Preferences::persistClipboardHistoryChanged, this,
            [this](bool persists) { model_->history().setPersistence(persists); });
}

void AppDelegate::registerShortcut(ShortcutPreset preset)
{
    // Without a hot-key grabber there is no shortcut object, so there is never a conflict.
    // Otherwise, a failed registration is reported as a conflict.
    model_->setShortcutConflict(shortcut_ ? !shortcut_->registerPreset(preset) : false);
}

void AppDelegate::applyHistorySettings()
{
    // The file switch first, so that switching recording on reads a saved history.
    model_->history().setPersistence(model_->settings().persistClipboardHistory());
    model_->history().setEnabled(model_->settings().clipboardHistory());
}

void AppDelegate::wireWindowCallbacks()
{
    QPointer<AppDelegate> self(this);
    // Every surface the model asks for first closes the tray popover, so the popover never stays
    // open over the window that follows.
    auto closePopover = [self] {
        if (self && self->statusBar_)
            self->statusBar_->close();
    };
    model_->onHideSurfaces = [self, closePopover] {
        closePopover();
        if (self)
            self->windows_->hideForCapture();
    };
    model_->onFeedback = [self] {
        if (self)
            self->windows_->showFeedback(*self->model_);
    };
    model_->onDismissFeedback = [self] {
        if (self)
            self->windows_->hideFeedback(false);
    };
    // Whatever ended the operation, the result windows it hid come back.
    connect(model_.get(), &AppModel::phaseChanged, this, [self](const CapturePhase &phase) {
        if (self && !phase.isBusy())
            self->windows_->restoreAfterCapture();
    });
    model_->onReview = [self, closePopover](const CaptureResult &result) {
        closePopover();
        if (self)
            self->windows_->showResult(result, *self->model_);
    };
    model_->onSettings = [self, closePopover] {
        closePopover();
        if (self)
            self->windows_->showPreferences(*self->model_);
    };
    model_->onWelcome = [self, closePopover] {
        closePopover();
        if (self)
            self->windows_->showWelcome(*self->model_);
    };
    model_->onHistory = [self, closePopover] {
        closePopover();
        if (self)
            self->windows_->showHistory(*self->model_);
    };
}

bool AppDelegate::reopen()
{
    // While a capture or import runs, the request is refused with false and no window is raised
    // over the selection.
    if (model_->phase().isBusy())
        return false;
    if (windows_->hasVisibleWindow())
        windows_->bringForward();
    else
        windows_->showWelcome(*model_);
    return true;
}

bool AppDelegate::openFiles(const QStringList &paths, std::shared_ptr<const void> keepsPathsValid)
{
    // Only the first path is tried. An empty list and a refused import both answer false.
    return !paths.isEmpty() && model_->importImage(paths.first(), std::move(keepsPathsValid));
}

void AppDelegate::requestQuit()
{
    quit_->requestQuit();
}

void AppDelegate::quitWithoutAsking()
{
    quit_->requestQuitWithoutAsking();
}

QCoro::Task<void> AppDelegate::shutDown()
{
    // The installation is shut down before the model. After the first co_await this delegate may
    // already be destroyed, so the second step goes through the guarded pointer and not through
    // this.
    QPointer<AppDelegate> self(this);
    co_await model_->mlxSetup().shutdown();
    if (self)
        co_await self->model_->shutdown();
}

void AppDelegate::willTerminate()
{
    // qApp is null once the QApplication is gone. The flag makes repeated calls, such as a quit
    // followed by the destructor, remove the filter only once.
    if (escapeMonitorInstalled_ && qApp) {
        qApp->removeEventFilter(this);
        escapeMonitorInstalled_ = false;
    }
}

void AppDelegate::captureText()
{
    model_->startCapture();
}

void AppDelegate::showWelcome()
{
    windows_->showWelcome(*model_);
}

void AppDelegate::showSettings()
{
    windows_->showPreferences(*model_);
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Escape arrives here first as a ShortcutOverride and then as a KeyPress. Every other event
    // passes through untouched.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || !model_->phase().isBusy())
        return QObject::eventFilter(watched, event);
    // An open menu (the tray's) takes Escape to close itself, and only that.
    if (qobject_cast<QMenu *>(QApplication::activePopupWidget()))
        return QObject::eventFilter(watched, event);
    // Escape while busy cancels, and no window of ours (the overlay included) sees it.
    event->accept();
    // Both events are swallowed, so no shortcut fires and no window sees the key. The model is
    // cancelled only on the KeyPress, so one Escape press cancels once.
    if (type == QEvent::KeyPress)
        model_->cancel();
    return true;
}
