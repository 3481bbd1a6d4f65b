#pragma once

// How often a process's threads were switched out, read from their /proc files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

namespace ThreadSwitches {

// By thread: the sum of these counters ("voluntary_ctxt_switches",
// "nonvoluntary_ctxt_switches") of each thread's status file.
inline QHash<QString, qint64> byThread(qint64 pid, const QList<QByteArray> &counters)
{
    QHash<QString, qint64> switches;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            for (const QByteArray &counter : counters) {
                if (line.startsWith(counter + ':'))
                    switches[task] += line.mid(counter.size() + 1).trimmed().toLongLong();
            }
        }
    }
    return switches;
}

// How often the process's threads went to sleep and were woken since they began.
inline qint64 wakeUps(qint64 pid)
{
    qint64 total = 0;
    for (qint64 count : byThread(pid, {"voluntary_ctxt_switches"}))
        total += count;
    return total;
}

} // namespace ThreadSwitches
