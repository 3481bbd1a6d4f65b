/*
 * Builds the engine's paths from one root, chosen by environment variable or the app's support
 * folder, and answers by asking the file system on each call. isReady() needs both the interpreter
 * and the marker; resource() looks in the first existing bundle folder; preferredPython() picks
 * the first executable from a fixed list of interpreters.
 */
#include "services/MLXPaths.h"

#include "platform/AppDirectories.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr auto rootVariable = "RAVELOND_MLX_ROOT";
constexpr auto fallbackPython = "/usr/bin/python3";

} // namespace

bool MLXPaths::isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString MLXPaths::root()
{
    // A relative value is resolved against the current folder at call time, so a change of folder
    // changes the root.
    if (qEnvironmentVariableIsSet(rootVariable))
        return QDir::current().absoluteFilePath(qEnvironmentVariable(rootVariable));
    return AppDirectories::applicationSupportDirectory() + QStringLiteral("/MLX");
}

QString MLXPaths::python()
{
    return root() + QStringLiteral("/runtime/bin/python3");
}

QString MLXPaths::model()
{
    return root() + QStringLiteral("/model");
}

QString MLXPaths::readyMarker()
{
    return root() + QStringLiteral("/ready.json");
}

bool MLXPaths::isReady()
{
    // Both the interpreter and the marker must be present; the marker's content is never read.
    if (!isExecutableFile(python()))
        return false;
    return QFileInfo::exists(readyMarker());
}

std::optional<QString> MLXPaths::resource(const QString &scriptName)
{
    for (const QString &bundle : AppDirectories::resourceBundleCandidates()) {
        if (!QFileInfo(bundle).isDir())
            continue;
        const QString script = bundle + QStringLiteral("/MLX/") + scriptName + QStringLiteral(".py");
        if (QFileInfo(script).isFile())
            return script;
        // The search stops at the first bundle folder that exists; when the script is not there,
        // later candidates are not looked at.
        return std::nullopt;
    }
    return std::nullopt;
}

QString MLXPaths::preferredPython()
{
    return preferredPython(pythonCandidates());
}

QString MLXPaths::preferredPython(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    // Returned even when it is not executable, so the caller always gets a path.
    return QLatin1String(fallbackPython);
}

QStringList MLXPaths::pythonCandidates()
{
    return {
        QStringLiteral("/opt/homebrew/bin/python3.13"),
        QStringLiteral("/opt/homebrew/bin/python3.12"),
        QStringLiteral("/opt/homebrew/bin/python3"),
        QStringLiteral("/usr/local/bin/python3"),
        QLatin1String(fallbackPython),
    };
}
