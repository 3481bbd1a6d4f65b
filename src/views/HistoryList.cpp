#include "views/HistoryList.h"

#include "support/design/SectionHeader.h"
#include "support/design/SymbolButton.h"
#include "views/HistoryListAccessible.h"
#include "views/HistoryListModel.h"
#include "views/HistoryRow.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <optional>

HistoryList::HistoryList(QWidget *parent)
    : QListView(parent), model_(new HistoryListModel(this)), sizes_(new HistoryRowSizes(*model_, this))
{
    HistoryListAccessible::install();
    setModel(model_);
    setItemDelegate(sizes_);
    setUniformItemSizes(false);
    setLayoutMode(Batched);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setAutoScroll(false);
    // The rows' buttons take the focus, not the list.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Steps as a scroll area does, not by the height of the first header.
    verticalScrollBar()->setSingleStep(20);
    // The window's own background shows through the list.
    viewport()->setAutoFillBackground(false);
    // A search that changes rows all over keeps no offset worth holding: the
    // list is laid out in batches again, its first screenful painted at once
    // instead of after every row of a long list has been measured.
    connect(model_, &HistoryListModel::replaced, this, [this] { laidOut_ = false; });
}

void HistoryList::present(const QList<ClipboardHistoryItem> &shown, const QDateTime &now)
{
    now_ = now;
    model_->present(shown);
    // The rows made take their items' dates and pins; the others will as they are made.
    for (const Made &made : std::as_const(made_)) {
        if (made.index.isValid())
            refresh(made.widget, made.index.row());
    }
    // Laid out and placed now, not at the next turn of the event loop.
    executeDelayedItemsLayout();
}

void HistoryList::setCopyEnabled(bool enabled)
{
    copyEnabled_ = enabled;
    for (HistoryRow *row : shownRows())
        row->setCopyEnabled(enabled);
}

void HistoryList::doItemsLayout()
{
    sizes_->follow(rowWidth());
    setLayoutMode(laidOut_ ? SinglePass : Batched);
    laidOut_ = model_->rowCount() > 0;
    QListView::doItemsLayout();
}

void HistoryList::updateGeometries()
{
    QListView::updateGeometries();
    follow();
}

void HistoryList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    follow();
}

bool HistoryList::focusNextPrevChild(bool next)
{
    if (!QListView::focusNextPrevChild(next))
        return false;
    // As a scroll area does: the row the keyboard moved to comes into view.
    const QWidget *focused = madeWithFocus();
    QPersistentModelIndex target;
    for (const Made &made : std::as_const(made_)) {
        if (made.widget == focused && made.index.isValid())
            target = made.index;
    }
    // After the loop: scrolling makes and lets go of rows, changing made_.
    if (target.isValid())
        scrollTo(target);
    return true;
}

void HistoryList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    if (rowWidth() != sizes_->rowWidth())
        scheduleDelayedItemsLayout();
    else
        follow();
}

int HistoryList::rowWidth() const
{
    // Rows that overflow the view even at the shortest a row can be bring the
    // scroll bar: they are laid out at once at the width they keep.
    const QScrollBar *bar = verticalScrollBar();
    if (bar->isVisibleTo(this))
        return viewport()->width();
    const qint64 shortest = qint64(HistoryRow::shortestHeight() + spacing) * model_->itemCount();
    return contentsRect().width() - (shortest > contentsRect().height() ? bar->sizeHint().width() : 0);
}

QWidget *HistoryList::make(int row)
{
    const HistoryListModel::Row &entry = model_->at(row);
    QWidget *widget = nullptr;
    if (entry.kind == HistoryListModel::Kind::item && spare_.contains(entry.item.id)) {
        widget = spare_.take(entry.item.id);
    } else if (entry.kind == HistoryListModel::Kind::item) {
        auto *made = new HistoryRow(entry.item, viewport());
        made->setCopyEnabled(copyEnabled_);
        connect(made, &HistoryRow::copyRequested, this, &HistoryList::copyRequested);
        connect(made, &HistoryRow::pinToggled, this, &HistoryList::pinToggled);
        connect(made, &HistoryRow::deleteRequested, this, &HistoryList::deleteRequested);
        widget = made;
    } else {
        widget = new SectionHeader(entry.title, viewport());
        widget->setObjectName(entry.kind == HistoryListModel::Kind::pinnedHeader ? QStringLiteral("pinnedHeader")
                                                                                 : QStringLiteral("recentHeader"));
    }
    refresh(widget, row);
    made_.append({QPersistentModelIndex(model_->index(row)), widget});
    return widget;
}

void HistoryList::refresh(QWidget *widget, int row) const
{
    const HistoryListModel::Row &entry = model_->at(row);
    if (auto *made = qobject_cast<HistoryRow *>(widget)) {
        made->present(entry.item, now_);
        return;
    }
    auto *header = static_cast<SectionHeader *>(widget);
    if (header->title() != entry.title)
        header->setTitle(entry.title);
    header->setTopPadding(entry.topPadding);
}

void HistoryList::drop(QWidget *widget)
{
    // Its own delete button may be sending the click that brought this: the
    // widget goes once the click is over, nameless so no one takes it for a row.
    widget->hide();
    widget->disconnect(this);
    widget->setObjectName(QString());
    widget->deleteLater();
}

bool HistoryList::isLaidOutWhole() const
{
    const int rows = model_->rowCount();
    return rows == 0 || visualRect(model_->index(rows - 1)).isValid();
}

int HistoryList::firstRowReaching(int y) const
{
    // A row still to be laid out has no cell: it counts as reaching anywhere.
    int low = 0;
    int high = model_->rowCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const QRect cell = visualRect(model_->index(middle));
        if (cell.isValid() && cell.bottom() < y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::pair<int, int> HistoryList::rowsInReach() const
{
    const int height = viewport()->height();
    const int margin = std::max(height, 1);
    return {firstRowReaching(-margin), std::min(firstRowReaching(height + margin), model_->rowCount() - 1)};
}

QWidget *HistoryList::madeWithFocus() const
{
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->parentWidget() == viewport())
            return widget;
    }
    return nullptr;
}

void HistoryList::follow()
{
    if (placing_)
        return;
    const QScopedValueRollback placing(placing_, true);
    // Each round makes only the rows newly in reach.
    for (int round = 0; round < 4 && place(); ++round) {
    }
    for (HistoryRow *row : std::as_const(spare_))
        drop(row);
    spare_.clear();
}

bool HistoryList::place()
{
    const auto [first, last] = rowsInReach();
    const bool dropped = dropOutOfReach(first, last);
    const bool made = makeInReach(first, last);
    std::sort(made_.begin(), made_.end(),
              [](const Made &one, const Made &other) { return one.index.row() < other.index.row(); });
    const std::optional<int> shiftAbove = measureAndPlace();
    const QList<QWidget *> read = readOrder();
    const QList<QPointer<QWidget>> reading(read.cbegin(), read.cend());
    if (reading != told_) {
        HistoryListAccessible::tellChange(told_, reading);
        told_ = reading;
    }
    if (dropped || made)
        Q_EMIT rowsChanged();
    if (!shiftAbove)
        return false;
    // Laid out again with the heights measured; what is seen stays where it is.
    doItemsLayout();
    if (*shiftAbove != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + *shiftAbove);
    return true;
}

bool HistoryList::dropOutOfReach(int first, int last)
{
    // Never the focused one while its row is shown.
    QWidget *focused = madeWithFocus();
    const qsizetype before = made_.size();
    made_.removeIf([&](const Made &made) {
        const int row = made.index.isValid() ? made.index.row() : -1;
        const bool keep = (row >= first && row <= last) || (row >= 0 && made.widget == focused);
        auto *itemRow = row < 0 ? qobject_cast<HistoryRow *>(made.widget) : nullptr;
        if (!keep && itemRow)
            spare_.insert(itemRow->itemId(), itemRow);
        else if (!keep)
            drop(made.widget);
        return !keep;
    });
    return made_.size() != before;
}

bool HistoryList::makeInReach(int first, int last)
{
    QList<bool> has(std::max(last - first + 1, 0), false);
    for (const Made &made : std::as_const(made_)) {
        if (made.index.row() >= first && made.index.row() <= last)
            has[made.index.row() - first] = true;
    }
    bool made = false;
    for (int row = first; row <= last; ++row) {
        if (has.at(row - first))
            continue;
        // In a batch still to be laid out.
        if (!visualRect(model_->index(row)).isValid())
            break;
        make(row);
        made = true;
    }
    return made;
}

std::optional<int> HistoryList::measureAndPlace()
{
    std::optional<int> shiftAbove;
    for (const Made &each : std::as_const(made_)) {
        const int row = each.index.row();
        const QRect cell = visualRect(each.index);
        if (!cell.isValid())
            continue;
        // Made, or laid out at a new width since: the row measures itself.
        if (model_->at(row).kind == HistoryListModel::Kind::item && !sizes_->isExact(row)) {
            const int height = each.widget->heightForWidth(sizes_->rowWidth());
            sizes_->measured(row, height);
            const int laidOut = cell.height() - HistoryRowSizes::gapAbove(row);
            if (height != laidOut)
                shiftAbove = shiftAbove.value_or(0) + (cell.top() < 0 ? height - laidOut : 0);
        }
        each.widget->setGeometry(cell.adjusted(0, HistoryRowSizes::gapAbove(row), 0, 0));
        each.widget->show();
    }
    return shiftAbove;
}

QList<ClipboardHistoryItem> HistoryList::shownItems() const
{
    return model_->items();
}

QList<QWidget *> HistoryList::readOrder() const
{
    QList<std::pair<int, QWidget *>> rows;
    for (const Made &made : made_) {
        if (made.index.isValid())
            rows.append({made.index.row(), made.widget});
    }
    std::sort(rows.begin(), rows.end());
    QList<QWidget *> read;
    for (const auto &[row, widget] : std::as_const(rows))
        read.append(widget);
    return read;
}

QList<HistoryRow *> HistoryList::shownRows() const
{
    QList<HistoryRow *> rows;
    for (QWidget *widget : readOrder()) {
        if (auto *row = qobject_cast<HistoryRow *>(widget))
            rows.append(row);
    }
    return rows;
}

HistoryRow *HistoryList::row(const QUuid &id) const
{
    for (HistoryRow *row : shownRows()) {
        if (row->itemId() == id)
            return row;
    }
    return nullptr;
}

QList<QWidget *> HistoryList::focusChain() const
{
    QList<QWidget *> chain;
    for (HistoryRow *row : shownRows())
        chain << row->copyButton() << row->pinButton() << row->deleteButton();
    return chain;
}
