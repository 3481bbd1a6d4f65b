#pragma once

#include <QString>

// The folder for per-user runtime files such as sockets and locks: the
// session's $XDG_RUNTIME_DIR, or, without a usable one, a folder of our own in
// the shared temporary directory. Either may have been made by anybody (the
// variable may name a shared folder, or one gone with an earlier login), so a
// folder is used only when it is a real folder (not a link), owned by this
// user, closed to everybody else and writable.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() = delete;

    struct Choice {
        QString path;
        // Why no folder could be used; empty when `path` is good.
        QString problem;
        // Why $XDG_RUNTIME_DIR was not used, when it was set.
        QString passedOver;
    };

    static Choice resolve();
    // Our own folder in the shared temporary directory (not made here).
    static QString ownFolderPath();

    // Creates `path` (mode 0700) when it is missing, then checks it.
    static QString prepare(const QString &path);
    // What keeps `path` from being a folder only this user can enter and
    // write to, or nothing.
    static QString check(const QString &path);
};
