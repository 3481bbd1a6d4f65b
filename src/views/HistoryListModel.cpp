#include "views/HistoryListModel.h"

#include <QHash>

#include <algorithm>

namespace {

using Kind = HistoryListModel::Kind;
using Row = HistoryListModel::Row;

// Fixed, so a header keeps its row while items come and go around it (items
// have random ids, never of this form).
constexpr QUuid pinnedHeaderId(0x1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
constexpr QUuid recentHeaderId(0x2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

Row header(Kind kind, bool afterPinned)
{
    if (kind == Kind::pinnedHeader)
        return {kind, ClipboardHistoryItem(QString(), QDateTime(), false, pinnedHeaderId), QStringLiteral("PINNED"), 0};
    const ClipboardHistoryItem item(QString(), QDateTime(), false, recentHeaderId);
    return afterPinned ? Row{kind, item, QStringLiteral("RECENT"), HistoryListModel::secondHeaderPadding}
                       : Row{kind, item, QStringLiteral("SAVED"), 0};
}

// Marks the members of a longest increasing subsequence of `sequence`: the
// rows that keep their places while the others move around them.
QList<bool> longestIncreasing(const QList<qsizetype> &sequence)
{
    // The position in `sequence` of the smallest end of a run of each length.
    QList<qsizetype> ends;
    QList<qsizetype> previous(sequence.size(), -1);
    for (qsizetype index = 0; index < sequence.size(); ++index) {
        const qsizetype length =
            std::lower_bound(ends.cbegin(), ends.cend(), sequence.at(index),
                             [&](qsizetype end, qsizetype value) { return sequence.at(end) < value; }) -
            ends.cbegin();
        if (length > 0)
            previous[index] = ends.at(length - 1);
        if (length == ends.size())
            ends.append(index);
        else
            ends[length] = index;
    }
    QList<bool> kept(sequence.size(), false);
    for (qsizetype index = ends.isEmpty() ? -1 : ends.last(); index >= 0; index = previous.at(index))
        kept[index] = true;
    return kept;
}

} // namespace

// The rows a list of items is shown as, told one at a time: what a poll
// changed is found without making a row for every item.
class HistoryListModel::WantedRows {
public:
    explicit WantedRows(const QList<ClipboardHistoryItem> &shown)
        : shown_(shown), pinned_(std::partition_point(shown.cbegin(), shown.cend(),
                                                      [](const ClipboardHistoryItem &item) { return item.isPinned; }) -
                                 shown.cbegin()),
          recentHeaderRow_(pinned_ > 0 ? pinned_ + 1 : 0)
    {
    }

    qsizetype size() const { return shown_.size() + (pinned_ > 0 ? 1 : 0) + (shown_.size() > pinned_ ? 1 : 0); }

    const QUuid &key(qsizetype row) const
    {
        const qsizetype item = itemAt(row);
        return item >= 0 ? shown_.at(item).id : (row == 0 && pinned_ > 0 ? pinnedHeaderId : recentHeaderId);
    }

    Row at(qsizetype row) const
    {
        const qsizetype item = itemAt(row);
        if (item >= 0)
            return {Kind::item, shown_.at(item), QString(), 0};
        return header(row == 0 && pinned_ > 0 ? Kind::pinnedHeader : Kind::recentHeader, pinned_ > 0);
    }

    // Whether `shown` shows what the row at `row` is to show.
    bool isShownBy(const Row &shown, qsizetype row) const
    {
        const qsizetype item = itemAt(row);
        if (item < 0)
            return shown.showsAs(at(row));
        const ClipboardHistoryItem &wanted = shown_.at(item);
        return shown.kind == Kind::item && shown.item.id == wanted.id && shown.item.isPinned == wanted.isPinned &&
               shown.item.date == wanted.date;
    }

private:
    // The index in `shown_` of the item at `row`; -1 for a header.
    qsizetype itemAt(qsizetype row) const
    {
        if (row < recentHeaderRow_)
            return row - 1;
        return row == recentHeaderRow_ ? -1 : row - 1 - (pinned_ > 0 ? 1 : 0);
    }

    const QList<ClipboardHistoryItem> &shown_;
    const qsizetype pinned_;
    const qsizetype recentHeaderRow_;
};

bool HistoryListModel::Row::showsAs(const Row &other) const
{
    return kind == other.kind && item.id == other.item.id && item.isPinned == other.item.isPinned &&
           item.date == other.item.date && title == other.title && topPadding == other.topPadding;
}

void HistoryListModel::present(const QList<ClipboardHistoryItem> &shown)
{
    const WantedRows wanted(shown);
    // A poll adds an item at the top of its section and drops the oldest: the
    // rows before it are as they were, and so are those after a deletion.
    const qsizetype common = std::min(rows_.size(), wanted.size());
    qsizetype head = 0;
    while (head < common && wanted.isShownBy(rows_.at(head), head))
        ++head;
    qsizetype tail = 0;
    while (tail < common - head && wanted.isShownBy(rows_.at(rows_.size() - 1 - tail), wanted.size() - 1 - tail))
        ++tail;
    const Plan plan = planBetween(wanted, head, tail);
    if (plan.steps > stepsToldOneByOne) {
        replaceBetween(wanted, head, tail);
        return;
    }
    removeLeaving(plan.places, head, rows_.size() - tail);
    arrange(wanted, plan.fates, head, tail);
}

HistoryListModel::Plan HistoryListModel::planBetween(const WantedRows &wanted, qsizetype head, qsizetype tail) const
{
    Plan plan;
    const qsizetype end = wanted.size() - tail;
    plan.places.reserve(end - head);
    for (qsizetype index = head; index < end; ++index)
        plan.places.insert(wanted.key(index), index);
    // Where the rows that stay are wanted, in their order now; and the runs of those that leave.
    QList<qsizetype> order;
    bool leaving = false;
    for (qsizetype row = head; row < rows_.size() - tail; ++row) {
        const auto place = plan.places.constFind(rows_.at(row).key());
        if (place == plan.places.cend() && !leaving)
            ++plan.steps;
        leaving = place == plan.places.cend();
        if (!leaving)
            order.append(*place);
    }
    // Most keep their order; the rest move, each once, to just after the row wanted before it.
    const QList<bool> kept = longestIncreasing(order);
    plan.fates = QList<Fate>(end - head, Fate::arrives);
    for (qsizetype index = 0; index < order.size(); ++index) {
        plan.fates[order.at(index) - head] = kept.at(index) ? Fate::stays : Fate::moves;
        plan.steps += kept.at(index) ? 0 : 1;
    }
    for (qsizetype index = 0; index < plan.fates.size(); ++index) {
        if (plan.fates.at(index) == Fate::arrives && (index == 0 || plan.fates.at(index - 1) != Fate::arrives))
            ++plan.steps;
    }
    return plan;
}

void HistoryListModel::arrange(const WantedRows &wanted, const QList<Fate> &fates, qsizetype head, qsizetype tail)
{
    const qsizetype end = wanted.size() - tail;
    // Everything before `next` is in place, but for rows still to move down.
    qsizetype next = head;
    for (qsizetype index = head; index < end; ++index) {
        const QUuid &key = wanted.key(index);
        switch (fates.at(index - head)) {
        case Fate::stays:
            while (rows_.at(next).key() != key)
                ++next;
            update(next++, wanted.at(index));
            break;
        case Fate::moves: {
            const auto from = std::find_if(rows_.cbegin() + head, rows_.cend() - tail,
                                           [&](const Row &each) { return each.key() == key; });
            next = moveRowBefore(from - rows_.cbegin(), next) + 1;
            update(next - 1, wanted.at(index));
            break;
        }
        case Fate::arrives: {
            qsizetype count = 1;
            while (index + count < end && fates.at(index + count - head) == Fate::arrives)
                ++count;
            addRows(next, wanted, index, count);
            next += count;
            index += count - 1;
            break;
        }
        }
    }
}

void HistoryListModel::replaceBetween(const WantedRows &wanted, qsizetype head, qsizetype tail)
{
    if (rows_.size() - tail > head) {
        beginRemoveRows(QModelIndex(), int(head), int(rows_.size() - tail - 1));
        rows_.remove(head, rows_.size() - tail - head);
        endRemoveRows();
    }
    if (wanted.size() - tail > head)
        addRows(head, wanted, head, wanted.size() - tail - head);
    Q_EMIT replaced();
}

void HistoryListModel::removeLeaving(const QHash<QUuid, qsizetype> &wanted, qsizetype first, qsizetype end)
{
    // From the bottom up, a run of leaving rows at a time.
    for (qsizetype last = end - 1; last >= first; --last) {
        if (wanted.contains(rows_.at(last).key()))
            continue;
        qsizetype from = last;
        while (from > first && !wanted.contains(rows_.at(from - 1).key()))
            --from;
        beginRemoveRows(QModelIndex(), int(from), int(last));
        rows_.remove(from, last - from + 1);
        endRemoveRows();
        last = from;
    }
}

void HistoryListModel::addRows(qsizetype at, const WantedRows &wanted, qsizetype first, qsizetype count)
{
    beginInsertRows(QModelIndex(), int(at), int(at + count - 1));
    QList<Row> added;
    added.reserve(count);
    for (qsizetype row = first; row < first + count; ++row)
        added.append(wanted.at(row));
    rows_.insert(at, count, added.first());
    std::move(added.begin(), added.end(), rows_.begin() + at);
    endInsertRows();
}

qsizetype HistoryListModel::moveRowBefore(qsizetype from, qsizetype to)
{
    if (from == to || from + 1 == to)
        return from;
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(to));
    const qsizetype landed = from < to ? to - 1 : to;
    rows_.move(from, landed);
    endMoveRows();
    return landed;
}

void HistoryListModel::update(qsizetype at, const Row &row)
{
    if (rows_.at(at).showsAs(row))
        return;
    rows_[at] = row;
    const QModelIndex changed = index(int(at));
    Q_EMIT dataChanged(changed, changed);
}

qsizetype HistoryListModel::itemCount() const
{
    return std::count_if(rows_.cbegin(), rows_.cend(), [](const Row &row) { return row.kind == Kind::item; });
}

QList<ClipboardHistoryItem> HistoryListModel::items() const
{
    QList<ClipboardHistoryItem> items;
    items.reserve(rows_.size());
    for (const Row &row : rows_) {
        if (row.kind == Kind::item)
            items.append(row.item);
    }
    return items;
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return {};
    const Row &row = rows_.at(index.row());
    return row.kind == Kind::item ? row.item.text : row.title;
}
