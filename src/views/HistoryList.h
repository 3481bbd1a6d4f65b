#pragma once

#include "models/ClipboardHistoryItem.h"
#include "views/HistoryRowSizes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

#include <optional>

class HistoryListModel;
class HistoryRow;

// The history's sections of saved texts on Qt's list view: the rows of a
// HistoryListModel, 8 apart, with HistoryRowSizes' heights. The first layout
// goes in batches (the window shows its first rows while the rest are laid
// out); later ones, over heights known by then, in one pass, so the scroll bar
// keeps its length and the view its place. Only the headers and rows within a
// screenful of the visible part are widgets, and the row holding the keyboard
// focus wherever it is: a widget follows its row (a persistent index) through
// every change of the model, so the scroll position and the focus survive a
// poll. The list places them in their rows' cells itself: Qt lays the whole
// list out again for every index widget set, at every scroll step. Assistive
// technologies read the widgets in the order shown (HistoryListAccessible).
class HistoryList : public QListView {
    Q_OBJECT
public:
    static constexpr int spacing = HistoryRowSizes::gap;

    explicit HistoryList(QWidget *parent = nullptr);

    // Shows the items of `shown` in order, under their headers; `now` is the
    // moment the rows' dates are told from.
    void present(const QList<ClipboardHistoryItem> &shown, const QDateTime &now);
    void setCopyEnabled(bool enabled);

    // The items shown, top to bottom, rows made or not.
    QList<ClipboardHistoryItem> shownItems() const;
    // The rows made, top to bottom.
    QList<HistoryRow *> shownRows() const;
    HistoryRow *row(const QUuid &id) const;
    qsizetype rowCount() const { return shownRows().size(); }
    // The widgets that take the keyboard focus, top to bottom.
    QList<QWidget *> focusChain() const;
    // The headers and rows made, top to bottom: what assistive technologies read.
    QList<QWidget *> readOrder() const;
    // No batch of the layout is still to come.
    bool isLaidOutWhole() const;

    void doItemsLayout() override;

Q_SIGNALS:
    void copyRequested(const QString &text);
    void pinToggled(const QUuid &id);
    void deleteRequested(const QUuid &id);
    // Rows were made or dropped (scrolling, a change of the store).
    void rowsChanged();

protected:
    bool focusNextPrevChild(bool next) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Made {
        QPersistentModelIndex index;
        QWidget *widget;
    };

    // The width rows are laid out at: the viewport's, less the scroll bar
    // when it is there or sure to come.
    int rowWidth() const;
    QWidget *make(int row);
    // Brings a widget made to its row as the model has it now.
    void refresh(QWidget *widget, int row) const;
    void drop(QWidget *widget);
    // The first row whose cell reaches below `y`, in the viewport's coordinates.
    int firstRowReaching(int y) const;
    // The rows within a screenful of the visible part.
    std::pair<int, int> rowsInReach() const;
    QWidget *madeWithFocus() const;
    void follow();
    // Makes, drops and places the widgets; true when a row made measured
    // otherwise than laid out (the list is then laid out again).
    bool place();
    // Whether widgets went (those of rows gone or out of reach) or came.
    bool dropOutOfReach(int first, int last);
    bool makeInReach(int first, int last);
    // Places the widgets made; when a row measured otherwise than laid out,
    // how far the rows above the visible part grew.
    std::optional<int> measureAndPlace();

    HistoryListModel *model_;
    HistoryRowSizes *sizes_;
    QList<Made> made_;
    // Rows whose row left the model in a change still being placed: taken
    // again when their item comes back in reach (a search that replaced the
    // rows keeps most of those on screen), dropped once the placing is done.
    QHash<QUuid, HistoryRow *> spare_;
    // The headers and rows as assistive technologies were last told of them.
    QList<QPointer<QWidget>> told_;
    QDateTime now_;
    bool copyEnabled_ = true;
    // A layout has begun since the list last had no rows.
    bool laidOut_ = false;
    bool placing_ = false;
};
