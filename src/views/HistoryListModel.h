#pragma once

#include "models/ClipboardHistoryItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// The rows of the history list: a "PINNED" header over the pinned items
// shown, then a "SAVED" header (or "RECENT", after pinned ones) over the
// rest. `present` brings the rows to a new list of items and says exactly
// what changed: the rows that left, the few that moved (an item pinned,
// unpinned or copied again) and the ones that came, never a reset, so a
// view keeps everything else (its row widgets, its scroll position, its
// focus). A change scattered all over (a search that keeps every other item)
// is told as the stretch between what stayed alike at either end replaced.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int secondHeaderPadding = 6;

    enum class Kind { pinnedHeader, recentHeader, item };
    struct Row {
        Kind kind;
        // A header's is textless and has an id of its kind's.
        ClipboardHistoryItem item;
        QString title;
        int topPadding = 0;

        const QUuid &key() const { return item.id; }
        // What the row shows is the same (an item's text never changes: its id stands for it).
        bool showsAs(const Row &other) const;
    };

    using QAbstractListModel::QAbstractListModel;

    // Items in the store's order: pinned ones first.
    void present(const QList<ClipboardHistoryItem> &shown);

    const Row &at(int row) const { return rows_.at(row); }
    qsizetype itemCount() const;
    QList<ClipboardHistoryItem> items() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The item's text, or the header's title.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A change scattered all over was told as its stretch replaced: nothing
    // below its first row kept its place.
    void replaced();

private:
    class WantedRows;
    // What becomes of a row wanted: it arrives, moves or stays where it is among the others.
    enum class Fate : char { arrives, moves, stays };
    struct Plan {
        // Where each key between the rows alike at either end is wanted.
        QHash<QUuid, qsizetype> places;
        // Of each row wanted in between.
        QList<Fate> fates;
        // How many runs of rows leave or arrive, and how many rows move.
        qsizetype steps = 0;
    };
    // Beyond so many steps (a search that keeps every other item), a change
    // is told as its whole stretch replaced: each step told on its own
    // shifts the rows below it.
    static constexpr qsizetype stepsToldOneByOne = 16;

    Plan planBetween(const WantedRows &wanted, qsizetype head, qsizetype tail) const;
    void arrange(const WantedRows &wanted, const QList<Fate> &fates, qsizetype head, qsizetype tail);
    void replaceBetween(const WantedRows &wanted, qsizetype head, qsizetype tail);

    // Removes the rows in `first`..`end` whose key is not among `wanted`.
    void removeLeaving(const QHash<QUuid, qsizetype> &wanted, qsizetype first, qsizetype end);
    // Inserts `count` of the wanted rows, from `first` on, at `at`.
    void addRows(qsizetype at, const WantedRows &wanted, qsizetype first, qsizetype count);
    // Moves the row at `from` to stand before the row now at `to`; where it ends up.
    qsizetype moveRowBefore(qsizetype from, qsizetype to);
    void update(qsizetype at, const Row &row);

    QList<Row> rows_;
};
