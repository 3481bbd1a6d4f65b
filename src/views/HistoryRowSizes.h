#pragma once

#include "views/HistoryRowEstimate.h"

#include <QAbstractItemDelegate>
#include <QHash>
#include <QList>
#include <QUuid>

class HistoryListModel;

// The history list's size hints: a header's own height, and a row's from its
// estimate until the row is made and measures itself, each with the gap above
// it (none above the first). The heights are kept by item id for the width
// the rows are laid out at (most estimates hold at a width a few pixels off,
// and an item's text never changes), and row by row as the model's rows come,
// go and move, so a layout reads them in order. It paints nothing: the
// headers and rows shown are widgets of their own.
class HistoryRowSizes : public QAbstractItemDelegate {
    Q_OBJECT
public:
    static constexpr int gap = 8;

    explicit HistoryRowSizes(const HistoryListModel &model, QObject *parent = nullptr);

    // The width the rows are laid out at. A change of the faces makes every height told again.
    void follow(int rowWidth);
    int rowWidth() const { return width_; }
    // Whether the height of `row` is one its widget measured at this width.
    bool isExact(int row) const;
    // Takes the height the widget of `row` measured, which holds at this width only.
    void measured(int row, int height);
    // How far below the top of its cell a row's widget sits.
    static int gapAbove(int row) { return row > 0 ? gap : 0; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}

private:
    using Height = HistoryRowEstimate::Height;

    Height heightOf(int row) const;
    void forgetRows();

    const HistoryListModel &model_;
    int width_ = 0;
    // Filled as Qt asks for size hints (const): caches.
    mutable HistoryRowEstimate estimate_;
    mutable QHash<QUuid, Height> byItem_;
    // Row for row of the model; no height yet where it is 0.
    mutable QList<Height> byRow_;
};
