#include "views/HistoryRowSizes.h"

#include "support/design/SectionHeader.h"
#include "views/HistoryListModel.h"

HistoryRowSizes::HistoryRowSizes(const HistoryListModel &model, QObject *parent)
    : QAbstractItemDelegate(parent), model_(model)
{
}

void HistoryRowSizes::follow(int rowWidth)
{
    // The heights of items long gone are let go now and then.
    constexpr qsizetype spare = 1024;
    if (estimate_.follow() || heights_.size() > 2 * model_.rowCount() + spare)
        heights_.clear();
    width_ = rowWidth;
}

void HistoryRowSizes::measured(const QUuid &id, int height)
{
    heights_.insert(id, HistoryRowEstimate::measured(height, width_));
}

QSize HistoryRowSizes::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const HistoryListModel::Row &row = model_.at(index.row());
    if (row.kind != HistoryListModel::Kind::item)
        return QSize(0, gapAbove(index.row()) + SectionHeader::heightWith(row.topPadding));
    auto height = heights_.find(row.key());
    if (height == heights_.end() || !HistoryRowEstimate::holds(*height, width_))
        height = heights_.insert(row.key(), estimate_.heightFor(row.item.text, width_));
    return QSize(0, gapAbove(index.row()) + height->height);
}
