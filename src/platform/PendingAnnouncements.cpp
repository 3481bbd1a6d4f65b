/*
 * Keeps waiting entries in arrival order, each with a ticket from a counter that starts at 1 and
 * grows by one per await().
 */
#include "platform/PendingAnnouncements.h"

quint64 PendingAnnouncements::await(QObject *source)
{
    waiting_.append({++lastTicket_, source});
    return lastTicket_;
}

bool PendingAnnouncements::redeem(quint64 ticket)
{
    // A ticket redeemed twice finds nothing the second time and gives false.
    return waiting_.removeIf([ticket](const Waiting &each) { return each.ticket == ticket; }) > 0;
}

void PendingAnnouncements::withdraw(const QObject *source)
{
    if (!source)
        return;
    waiting_.removeIf([source](const Waiting &each) { return each.source == source; });
}
