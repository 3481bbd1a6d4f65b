/*
 * Answers the history list's size hints from two height caches: byRow_ follows the model row for
 * row through its signals, and byItem_ keeps heights by item key, so they are kept across resets
 * and moves. sizeHint() fills an empty or stale row from byItem_ or a new estimate, and measured()
 * replaces it with the widget's own height. follow() sets the width and drops both caches when the
 * estimate reports a change or byItem_ grows too large.
 */
#include "views/HistoryRowSizes.h"

#include "support/design/SectionHeader.h"
#include "views/HistoryListModel.h"

#include <algorithm>
#include <limits>

HistoryRowSizes::HistoryRowSizes(const HistoryListModel &model, QObject *parent)
    : QAbstractItemDelegate(parent), model_(model)
{
    // New rows get empty heights at their place, so byRow_ keeps the same indexes as the model.
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { byRow_.insert(first, last - first + 1, Height()); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { byRow_.remove(first, last - first + 1); });
    // A move is a cut and a paste. For example, rows 2–3 moved before row 6 are cut and then
    // pasted at 6 − 2 = 4, because cutting them shifted the target down. A target at or above
    // `first` needs no shift.
    connect(&model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int before) {
                const QList<Height> moved = byRow_.mid(first, last - first + 1);
                byRow_.remove(first, moved.size());
                const qsizetype at = before > first ? before - moved.size() : before;
                byRow_.insert(at, moved.size(), Height());
                std::copy(moved.cbegin(), moved.cend(), byRow_.begin() + at);
            });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // Changed rows lose their height, so the next sizeHint() estimates them again
                // instead of keeping a height for the old content.
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    byRow_[row] = Height();
            });
    connect(&model, &QAbstractItemModel::modelReset, this, &HistoryRowSizes::forgetRows);
}

void HistoryRowSizes::forgetRows()
{
    // Everything is empty again, sized to the model's current row count; byItem_ is left alone so
    // items still known refill rows cheaply.
    byRow_ = QList<Height>(model_.rowCount(), Height());
}

void HistoryRowSizes::follow(int rowWidth)
{
    // The heights of items long gone are let go now and then.
    constexpr qsizetype spare = 1024;
    // The spare keeps a small list from clearing too often. With 100 rows, byItem_ is cleared only
    // once it holds more than 1224 heights.
    if (estimate_.follow() || byItem_.size() > 2 * model_.rowCount() + spare) {
        byItem_.clear();
        forgetRows();
    }
    width_ = rowWidth;
}

bool HistoryRowSizes::isExact(int row) const
{
    const Height &height = byRow_.at(row);
    // A measured height counts only if it still holds at the current width.
    return height.exact && HistoryRowEstimate::holds(height, width_);
}

void HistoryRowSizes::measured(int row, int height)
{
    byRow_[row] = HistoryRowEstimate::measured(height, width_);
    // Copied by item key, so the measurement outlives this row index.
    byItem_.insert(model_.at(row).key(), byRow_.at(row));
}

HistoryRowEstimate::Height HistoryRowSizes::heightOf(int row) const
{
    const HistoryListModel::Row &entry = model_.at(row);
    // Headers are not cached by item; their height depends only on their top padding.
    if (entry.kind != HistoryListModel::Kind::item)
        return {SectionHeader::heightWith(entry.topPadding), 0, std::numeric_limits<double>::infinity()};
    auto known = byItem_.find(entry.key());
    // A height missing or not holding at width_ is estimated from the item's text and replaces the
    // old entry.
    if (known == byItem_.end() || !HistoryRowEstimate::holds(*known, width_))
        known = byItem_.insert(entry.key(), estimate_.heightFor(entry.item.text, width_));
    return *known;
}

QSize HistoryRowSizes::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int row = index.row();
    Height &height = byRow_[row];
    // Writes through the mutable cache from a const call; row 0 gets no gap, later rows get
    // gapAbove().
    if (height.height == 0 || !HistoryRowEstimate::holds(height, width_))
        height = heightOf(row);
    return QSize(0, gapAbove(row) + height.height);
}
