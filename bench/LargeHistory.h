#pragma once

// A history file as a user who pins everything would have it: `pinned`
// pinned items and 100 recent ones, texts of 20 to 1,500 characters made of
// a few words (some with accents), the newest first.

#include "models/ClipboardHistoryCodec.h"
#include "models/ClipboardHistoryItem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

namespace LargeHistory {

inline void write(const QString &path, int pinned, QRandomGenerator &random)
{
    static const QStringList words{"meeting", "notes", "invoice", "address", "café",  "street", "password",
                                   "reset",   "link",  "https",   "example", "order", "naïve",  "number"};
    QList<ClipboardHistoryItem> items;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int index = 0; index < pinned + 100; ++index) {
        QString text = QStringLiteral("Item %1:").arg(index);
        const int length = 20 + int(random.bounded(1480));
        while (text.size() < length)
            text += QLatin1Char(' ') + words.at(int(random.bounded(qsizetype(words.size()))));
        items.append(ClipboardHistoryItem(text, now.addSecs(-index), index < pinned));
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(ClipboardHistoryCodec::encode(items));
}

} // namespace LargeHistory
