#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

// The announcements still waiting for the accessibility registry to say who
// listens, each asked for by a source. A withdrawal drops the waiting ones of
// its source only: one source's withdrawal never silences another's outcome,
// and a later announcement never replaces an earlier one still waiting.
class PendingAnnouncements {
public:
    // Starts waiting for an announcement of `source`; the ticket to redeem.
    quint64 await(QObject *source);
    // Whether the announcement of `ticket` still holds (it was not withdrawn);
    // it no longer waits either way.
    bool redeem(quint64 ticket);
    // What `source` announced and is still waiting no longer holds.
    void withdraw(const QObject *source);
    qsizetype size() const { return waiting_.size(); }

private:
    struct Waiting {
        quint64 ticket;
        QPointer<QObject> source;
    };

    QList<Waiting> waiting_;
    quint64 lastTicket_ = 0;
};
