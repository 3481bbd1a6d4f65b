/*
 * Runs the bundled set-up script with the chosen Python as a child leading its own process group,
 * and turns the stage lines it prints into the status property. install() builds the QProcess,
 * wires its output, error and exit handlers, and only then starts it. launchFailed() and
 * scriptFinished() each clear process_, pid_ and the lifeline, but only for the current process,
 * and each hands the process to deleteLater. cancel() sends SIGTERM and killLater() arms a SIGKILL
 * for the end of the grace period; groupAwaitingKill_ lets the destructor send that SIGKILL at
 * once if this object goes first.
 */
#include "services/MLXSetup.h"

#include "foundation/ChildLifeline.h"
#include "foundation/ChildProcessSignals.h"
#include "foundation/ProcessExit.h"
#include "platform/DefaultsDomain.h"
#include "services/MLXPaths.h"
#include "services/WorkerLineBuffer.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// The script's path is taken as given: a bare name is not looked up on PATH
// (QProcess would), it names a file in the current folder.
QString launchablePath(const QString &pythonPath)
{
    // An empty path stays empty rather than becoming the current folder; "python3" becomes
    // "<current folder>/python3", and that file is what install() checks for being executable.
    return pythonPath.isEmpty() ? QString() : QFileInfo(pythonPath).absoluteFilePath();
}

// A stage line is a JSON object whose members are all strings, one of them "stage".
std::optional<QString> stageOf(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Any member that is not a string rejects the whole line, so
    // {"stage":"Downloading","pct":"40"} is shown but {"stage":"Downloading","pct":40} is ignored.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
    }
    if (!object.contains(QStringLiteral("stage")))
        return std::nullopt;
    return object.value(QStringLiteral("stage")).toString();
}

} // namespace

QString MLXSetup::installedStatus()
{
    return QStringLiteral("Installed \u00B7 ready for offline use");
}

QString MLXSetup::notInstalledStatus()
{
    return QStringLiteral("Optional \u00B7 about 1.25 GB, plus the runtime");
}

QString MLXSetup::preparingStatus()
{
    return QStringLiteral("Preparing your local engine\u2026");
}

QString MLXSetup::launchFailedStatus()
{
    return QStringLiteral("Couldn't launch Python. Choose a native Python 3.10+ executable.");
}

QString MLXSetup::cancelledStatus()
{
    return QStringLiteral("Setup cancelled. Downloaded files can resume.");
}

QString MLXSetup::failedStatus()
{
    return QStringLiteral(
        "Setup could not finish. Check Python 3.10+, your connection and free disk space. Retry when ready.");
}

QString MLXSetup::missingScriptStatus()
{
    return QStringLiteral("Setup files are missing. Reinstall Ravelond.");
}

MLXSetup::MLXSetup(DefaultsDomain &defaults, QObject *parent, FindScript findScript)
    : QObject(parent), defaults_(defaults),
      findScript_(findScript ? std::move(findScript)
                             : FindScript([] { return MLXPaths::resource(QStringLiteral("setup_mlx")); })),
      isReady_(MLXPaths::isReady()), status_(isReady_ ? installedStatus() : notInstalledStatus())
{
    const QVariant stored = defaults_.value(QLatin1String(kPythonPathKey));
    // Only a stored string is used, an empty one included; a missing key or a value of another
    // type falls back to the preferred interpreter.
    pythonPath_ = stored.typeId() == QMetaType::QString ? stored.toString() : MLXPaths::preferredPython();
}

MLXSetup::~MLXSetup()
{
    // The group is signalled only when the script still leads one; otherwise only the script's own
    // pid gets SIGKILL.
    if (process_ && process_->state() != QProcess::NotRunning)
        ChildProcessSignals::send(static_cast<pid_t>(pid_), SIGKILL, ChildProcessSignals::leadsOwnGroup(pid_));
    // A cancelled script whose grace timer has not fired yet: that timer dies with this object, so
    // its group is killed here instead.
    if (groupAwaitingKill_ > 0)
        ChildProcessSignals::send(static_cast<pid_t>(groupAwaitingKill_), SIGKILL, true);
}

void MLXSetup::setPythonPath(const QString &path)
{
    // Written before the comparison, so an unchanged path is still persisted; only the signal is
    // skipped.
    defaults_.setValue(QLatin1String(kPythonPathKey), path);
    if (pythonPath_ == path)
        return;
    pythonPath_ = path;
    Q_EMIT pythonPathChanged(pythonPath_);
}

void MLXSetup::install()
{
    if (isInstalling_)
        return;
    const std::optional<QString> script = findScript_();
    if (!script) {
        // A press that changes nothing would look like a broken button.
        setStatus(missingScriptStatus());
        return;
    }
    setInstalling(true);
    setReady(false);
    // Reset so that a cancel of an earlier run does not label this one as cancelled.
    wasCancelled_ = false;
    setStatus(preparingStatus());

    auto *process = new QProcess(this);
    process->setProgram(launchablePath(pythonPath_));
    process->setArguments({QStringLiteral("-u"), *script, QStringLiteral("--root"), MLXPaths::root()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A group of its own, so that a cancel also reaches what the script
    // starts, and nothing of it outlives us however we end.
    auto lifeline = std::make_shared<ChildLifeline>();
    const pid_t parent = ::getpid();
    process->setChildProcessModifier([lifeline, parent] { lifeline->hold(parent); });
    auto buffer = std::make_shared<WorkerLineBuffer>();
    // One buffer per process keeps a partial line across chunks until its newline arrives.
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process, buffer] {
        for (const QByteArray &line : buffer->append(process->readAllStandardOutput()))
            receiveLine(line);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Only a failed launch of the current process is reported here; other errors end in
        // finished(), which decides the status.
        if (error == QProcess::FailedToStart && process == process_)
            launchFailed(process);
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus exitStatus) {
        scriptFinished(process, exitCode, exitStatus);
    });

    // Tell the user at once when the path names nothing runnable; an exec
    // failure QProcess finds out later is reported the same way.
    if (!MLXPaths::isExecutableFile(process->program())) {
        // process_ is not set yet, so launchFailed() only disposes of this process and reports the
        // failure.
        launchFailed(process);
        return;
    }
    // Set before start() so that an error emitted during start() is recognised as the current
    // process's.
    process_ = process;
    process->start(QIODevice::ReadOnly);
    lifeline->started();
    lifeline_ = lifeline;
    if (process->state() == QProcess::NotRunning) {
        launchFailed(process);
        return;
    }
    // Kept because processId() reads 0 once the child has exited, and cancel() and the destructor
    // still need it.
    pid_ = process->processId();
}

void MLXSetup::launchFailed(QProcess *process)
{
    if (process_ == process) {
        process_ = nullptr;
        pid_ = 0;
        releaseLifeline();
    }
    process->deleteLater();
    setInstalling(false);
    setStatus(launchFailedStatus());
}

void MLXSetup::receiveLine(const QByteArray &line)
{
    if (const std::optional<QString> stage = stageOf(line))
        setStatus(*stage);
}

void MLXSetup::scriptFinished(QProcess *process, int exitCode, int exitStatus)
{
    // Every finished process is freed, including one that is no longer current.
    process->deleteLater();
    if (process != process_)
        return;
    process_ = nullptr;
    pid_ = 0;
    // Whatever the script left running in its group ends with it.
    releaseLifeline();
    setInstalling(false);
    // Readiness is read back from what is installed, not inferred from the exit code.
    setReady(MLXPaths::isReady());
    // A cancel wins over the exit code: a script that exits with 0 after SIGTERM still reads as
    // cancelled.
    if (wasCancelled_)
        setStatus(cancelledStatus());
    else if (exitStatus == QProcess::NormalExit && exitCode == 0)
        setStatus(installedStatus());
    else
        setStatus(failedStatus());
}

void MLXSetup::cancel()
{
    // Nothing to do when no script runs, which also makes shutdown() wait on no process.
    if (!process_ || process_->state() == QProcess::NotRunning)
        return;
    wasCancelled_ = true;
    // Decided at cancel time; a script that leads its group gets SIGTERM together with all it
    // started, otherwise only the script itself is terminated.
    const bool leadsGroup = ChildProcessSignals::leadsOwnGroup(static_cast<pid_t>(pid_));
    if (leadsGroup)
        ChildProcessSignals::send(static_cast<pid_t>(pid_), SIGTERM, true);
    else
        process_->terminate();
    killLater(pid_, leadsGroup);
}

void MLXSetup::killLater(qint64 pid, bool groupAtCancel)
{
    // Only a group signalled at cancel is recorded, so the destructor can kill it early.
    if (groupAtCancel)
        groupAwaitingKill_ = pid;
    const QPointer<QProcess> process = process_;
    QTimer::singleShot(ChildProcessSignals::kForcedKillDelay, Qt::PreciseTimer, this,
                       [this, process, pid, groupAtCancel] {
                           // Cleared only while it still names this pid, so a later cancel's group
                           // stays recorded.
                           if (groupAwaitingKill_ == pid)
                               groupAwaitingKill_ = 0;
                           // The QPointer is null once the exited process has been deleted, so
                           // running is then false.
                           const bool running = process && process->state() != QProcess::NotRunning;
                           const auto target = static_cast<pid_t>(pid);
                           // The group is killed even when its leader obeyed SIGTERM: a child that
                           // ignored it would otherwise live on with nobody to stop it.
                           if (groupAtCancel || (running && ChildProcessSignals::leadsOwnGroup(target)))
                               ChildProcessSignals::send(target, SIGKILL, true);
                           else if (running)
                               ChildProcessSignals::send(target, SIGKILL, false);
                       });
}

void MLXSetup::releaseLifeline()
{
    // Exchanged first, so each lifeline is released once however many paths reach here.
    if (lifeline_)
        std::exchange(lifeline_, nullptr)->release();
}

void MLXSetup::refresh()
{
    setReady(MLXPaths::isReady());
}

QCoro::Task<void> MLXSetup::shutdown()
{
    const QPointer<QProcess> process = process_;
    cancel();
    co_await ProcessExit::of(process.data());
}

void MLXSetup::setReady(bool ready)
{
    // Each setter emits its signal only on an actual change.
    if (isReady_ == ready)
        return;
    isReady_ = ready;
    Q_EMIT isReadyChanged(isReady_);
}

void MLXSetup::setInstalling(bool installing)
{
    if (isInstalling_ == installing)
        return;
    isInstalling_ = installing;
    Q_EMIT isInstallingChanged(isInstalling_);
}

void MLXSetup::setStatus(const QString &status)
{
    if (status_ == status)
        return;
    status_ = status;
    Q_EMIT statusChanged(status_);
}
