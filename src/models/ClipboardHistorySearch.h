#pragma once

#include "models/ClipboardHistoryItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <stop_token>

// The history's search: which items a search text finds. The search is
// trimmed of White_Space at both ends; an empty one finds every item. An item
// matches when its text contains the search as a substring, ignoring case and
// diacritics. Each item's folded text is made once and kept by the item's id
// (an item's text never changes), so a keystroke only compares. Without a
// search, filtering costs nothing per item.
//
// Typing narrows a search: what a search finds is among what any search it
// contains found. So while the list searched stays the same (the same shared
// data), the last few searches are remembered by the positions they found,
// and a longer search compares only what the longest remembered one within it
// found; erasing back to a remembered search compares nothing. A history of
// 100,000 items is then compared whole only at the first key.
class ClipboardHistorySearch {
public:
    // Folds of items gone that are kept, at most, until the next search.
    static constexpr qsizetype forgottenLater = 64;
    // Searches remembered for the list last searched.
    static constexpr qsizetype rememberedSearches = 12;

    // The matching items, in the order of `items`. Forgets the folded texts of
    // items no longer among `items`: at once with a search, and once more
    // than `forgottenLater` could be among them without one.
    QList<ClipboardHistoryItem> filter(const QList<ClipboardHistoryItem> &items, const QString &search);

    // The search as it is compared: trimmed and folded; empty finds everything.
    static QString prepared(const QString &search);

    qsizetype cachedCount() const { return folded_.size(); }
    // How many items the last search compared.
    qsizetype comparedCount() const { return compared_; }

    // Folding ahead of the first search, elsewhere: the texts of `items` not
    // folded yet, their folds (made on any thread; what was folded when a
    // stop was asked for), and taking them in. Folds of items gone meanwhile
    // are forgotten as any others.
    QHash<QUuid, QString> unfoldedTexts(const QList<ClipboardHistoryItem> &items) const;
    static QHash<QUuid, QString> foldedTexts(QHash<QUuid, QString> texts, std::stop_token token = {});
    void keepFolded(const QHash<QUuid, QString> &folded);

private:
    struct Remembered {
        QString search;
        QList<qsizetype> positions;
    };

    const QString &foldedText(const ClipboardHistoryItem &item);
    void forgetAllBut(const QList<ClipboardHistoryItem> &items);
    // Starts over when `items` is another list than the one searched last.
    void follow(const QList<ClipboardHistoryItem> &items);
    void forgetSearches();
    // The remembered search within `search` that found the fewest, or none.
    const Remembered *narrowestWithin(const QString &search) const;
    QList<qsizetype> matching(const QString &search, const Remembered *within);
    void remember(const QString &search, QList<qsizetype> positions);

    QHash<QUuid, QString> folded_;
    // The list searched last, held so that its data stays its own while it
    // is compared with the next; its items' folds by position, made as needed.
    QList<ClipboardHistoryItem> searched_;
    QList<QString> foldedAt_;
    QList<Remembered> remembered_;
    qsizetype compared_ = 0;
};
