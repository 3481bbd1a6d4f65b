#include "views/HistoryListAccessible.h"

#include "support/design/DesignAccessibility.h"
#include "views/HistoryList.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The viewport: the headers and rows made, in the order shown, and nothing
// else (not a row on its way out).
class RowsAccessible : public QAccessibleWidget {
public:
    RowsAccessible(QWidget *viewport, const HistoryList &list)
        : QAccessibleWidget(viewport, QAccessible::List), list_(list)
    {
    }

    int childCount() const override { return int(list_.readOrder().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> read = list_.readOrder();
        return index >= 0 && index < read.size() ? QAccessible::queryAccessibleInterface(read.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(list_.readOrder().indexOf(static_cast<QWidget *>(child->object())));
    }

private:
    const HistoryList &list_;
};

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Its children, the viewport and the scroll bar, as any widget's.
    if (className == QLatin1String("HistoryList"))
        return new QAccessibleWidget(widget, QAccessible::Client);
    if (className == QLatin1String("QWidget")) {
        const auto *list = qobject_cast<const HistoryList *>(object->parent());
        if (list && list->viewport() == widget)
            return new RowsAccessible(widget, *list);
    }
    return nullptr;
}

} // namespace

void HistoryListAccessible::install()
{
    static const bool installed = [] {
        // Later factories are asked first: the design system's one would take the viewport for a plain container.
        DesignAccessibility::install();
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

void HistoryListAccessible::tellChange(const QList<QPointer<QWidget>> &before, const QList<QPointer<QWidget>> &after)
{
    if (!QAccessible::isActive())
        return;
    // Qt 6.4's bridge sends a reorder event as children-changed signals that
    // AT-SPI clients reject (their data is not a variant), so a reader would
    // keep the old order: say instead which children left and which came, over
    // the stretch between what stayed in place at either end.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before.at(head) == after.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    for (qsizetype index = head; index < before.size() - tail; ++index) {
        if (QWidget *left = before.at(index)) {
            QAccessibleEvent removed(left, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&removed);
        }
    }
    for (qsizetype index = head; index < after.size() - tail; ++index) {
        if (QWidget *came = after.at(index)) {
            QAccessibleEvent added(came, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&added);
        }
    }
}
