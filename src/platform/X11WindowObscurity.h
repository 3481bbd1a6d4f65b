#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWindow>

// Whether the X server shows any part of a window. Qt tells when a window is
// minimised or unmapped, but not when another window covers it whole: a
// window that animates follows this too, so that it stops drawing what no one
// can see. The server reports it (VisibilityNotify) for each window that asks;
// under a compositor every window counts as shown, which is what it is then.
// Off X11 no window is ever reported covered.
class X11WindowObscurity : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static X11WindowObscurity &shared();

    // Asks the server to report on `window` (created on the server if it is
    // not yet); harmless for a window followed already.
    void follow(QWindow &window);
    // Whether the server last said nothing of `window` shows.
    bool isCovered(const QWindow &window) const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void coveredChanged(QWindow *window, bool covered);

private:
    X11WindowObscurity();

    struct Followed {
        QPointer<QWindow> window;
        bool covered = false;
    };
    QHash<quint32, Followed> followed_;
};
