#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// How assistive technologies read the history list. Not as Qt reads a list
// view, a table of cells without children (the rows' buttons would vanish),
// but as it is shown: the list's viewport is a list whose children are the
// headers and rows made, top to bottom, each with its own children, and the
// list itself holds its viewport and scroll bar.
namespace HistoryListAccessible {

// Installs the interfaces; once, however often it is called.
void install();

// Tells readers how the headers and rows read changed from `before` to `after`.
void tellChange(const QList<QPointer<QWidget>> &before, const QList<QPointer<QWidget>> &after);

} // namespace HistoryListAccessible
