/*
 * Builds the application's long-lived collaborators as members and hands them out as pointers and
 * callbacks. The constructor builds them from one another: settings from the defaults, history
 * from the pasteboard, the selection platform and design from the desktop, and the presenter from
 * the platform. modelDependencies and shellDependencies give out raw pointers and lambdas that
 * capture members by reference, so this composition must outlive the model and shell that hold
 * them.
 */
#include "app/AppComposition.h"

#include "app/QuitAlert.h"

#include "platform/CanberraSoundPlayer.h"
#include "platform/Pasteboard.h"
#include "services/ClipboardService.h"
#include "support/design/DesignPalette.h"
#include "views/ImageFileChooser.h"

#include <QCoreApplication>

// Uses the standard defaults domain; the other constructor lets a caller pick a separate domain.
AppComposition::AppComposition() : AppComposition(DefaultsDomain::standardDomainName())
{
}

AppComposition::AppComposition(const QString &defaultsDomainName)
    : defaults_(defaultsDomainName), settings_(defaults_), pasteboard_(Pasteboard::general()),
      history_(ClipboardHistoryStore::defaultStoragePath(), pasteboard_), copySound_(CanberraSoundPlayer::copySound()),
      platform_(desktop_.selectionPlatform()), design_(desktop_.accessibility(), desktop_.appearance()),
      presenter_(platform_)
{
    // The standard design environment points at a member, so it is valid only while this
    // composition lives.
    DesignEnvironment::setStandard(&design_);
    DesignPalette::followApplication();
}

// The standard design environment follows the destroyed one back to the desktop's.
AppComposition::~AppComposition() = default;

AppModel::Dependencies AppComposition::modelDependencies()
{
    AppModel::Dependencies dependencies;
    dependencies.settings = &settings_;
    dependencies.history = &history_;
    dependencies.vision = &vision_;
    dependencies.workspace = &workspace_;
    dependencies.dismissalTimer = &dismissalTimer_;
    dependencies.platform = platform_;
    dependencies.presenter = &presenter_;
    dependencies.chooseImageFile = chooseImageFile();
    dependencies.copySound = copySound_.get();
    dependencies.copyText = copyText();
    // The lambda captures the member pasteboard by reference; the stop token lets the caller
    // cancel a catch-up in progress.
    dependencies.catchUpClipboard = [&pasteboard = pasteboard_](std::stop_token token) {
        return pasteboard.catchUp(std::move(token));
    };
    dependencies.fileReveal = &fileReveal_;
    return dependencies;
}

ShellDependencies AppComposition::shellDependencies()
{
    ShellDependencies shell;
    shell.hotKeys = &hotKeys_;
    shell.activations = &activations_;
    shell.announcer = platform_.announcer;
    shell.accessibility = platform_.accessibility;
    shell.keepInstalling = QuitAlert::keepInstalling;
    shell.dismissQuestion = QuitAlert::dismiss;
    // Asks the event loop to end with status 0; it returns only once control is back in the loop.
    shell.terminate = [] { QCoreApplication::exit(0); };
    return shell;
}

AppModel::ChooseImageFile AppComposition::chooseImageFile()
{
    // Captures nothing, so it stays valid after the composition is gone.
    return [](std::function<void(const QString &path)> chosen) { ImageFileChooser::choose(std::move(chosen)); };
}

AppModel::CopyText AppComposition::copyText()
{
    return [&pasteboard = pasteboard_](const QString &text) { return ClipboardService::copy(text, pasteboard); };
}
