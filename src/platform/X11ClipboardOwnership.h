#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

// Who holds the X11 clipboard, as the server tells it on a connection of our
// own: every change of owner (XFixes reports each one, also a program taking
// the clipboard again with new content) is counted there, in the server's
// order. Reading a clip takes two requests (its types, then its text), each
// answered by whoever owns the clipboard when it arrives; counting before and
// after tells whether both came from one owner.
//
// Qt keeps the types of the owner it knew last until it has handled the
// server's report of the change, so whether Qt has handled the latest change
// is told too.
class X11ClipboardOwnership final : private QAbstractNativeEventFilter {
public:
    // None without an X11 display or its XFixes extension. The watch of the
    // server's reports ends with `context` at the latest (it needs the event loop).
    static std::unique_ptr<X11ClipboardOwnership> create(QObject *context);
    ~X11ClipboardOwnership() override;
    X11ClipboardOwnership(const X11ClipboardOwnership &) = delete;
    X11ClipboardOwnership &operator=(const X11ClipboardOwnership &) = delete;

    // How many changes of owner the server has reported so far, up to this
    // call (one round trip).
    std::uint64_t changesSoFar();
    // Whether Qt has handled the last change counted by changesSoFar().
    bool qtHasSeenLatest() const;

private:
    // One report of a change, the same for every client that hears it.
    struct Change {
        std::uint32_t owner = 0;
        std::uint32_t selectionTime = 0;
        std::uint32_t time = 0;
        std::uint8_t subtype = 0;
        bool operator==(const Change &) const = default;
    };

    X11ClipboardOwnership(xcb_connection_t *own, std::uint32_t clipboard, std::uint8_t ownEvent, std::uint8_t qtEvent,
                          QObject *context);
    // Counts `event` (an xcb event) when it reports a change of the clipboard's owner.
    void count(const void *event);
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    xcb_connection_t *own_;
    const std::uint32_t clipboard_;
    const std::uint8_t ownNotifyEvent_;
    const std::uint8_t qtNotifyEvent_;
    std::uint64_t changes_ = 0;
    // None until a change is reported after we started listening.
    std::optional<Change> latest_;
    std::optional<Change> qtLatest_;
    // The owner's window at the last round trip.
    std::uint32_t currentOwner_ = 0;
    QPointer<QSocketNotifier> notifier_;
};
