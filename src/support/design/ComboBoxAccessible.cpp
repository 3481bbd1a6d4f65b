/*
 * Gives a non-editable combo box an accessibility element whose name, value and read-only text all
 * come from the chosen option's text. create is the factory hook. It declines anything but a
 * non-editable QComboBox, leaving those to Qt's own element. The element exposes the pop-up list
 * view as its single child and opens it for both the show-menu and press actions. Its text
 * interface has no selection or cursor, and every offset is clamped to the current text.
 */
#include "support/design/ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>

ComboBoxAccessible::ComboBoxAccessible(QComboBox *comboBox) : QAccessibleWidget(comboBox, QAccessible::ComboBox)
{
}

QAccessibleInterface *ComboBoxAccessible::create(const QString &className, QObject *object)
{
    // Returning null lets another installed factory, or Qt's built-in element, handle the object.
    if (className != QLatin1String("QComboBox") || !object)
        return nullptr;
    auto *comboBox = qobject_cast<QComboBox *>(object);
    // An editable one has its line edit for a text: Qt's own element fits it.
    if (!comboBox || comboBox->isEditable())
        return nullptr;
    return new ComboBoxAccessible(comboBox);
}

QComboBox *ComboBoxAccessible::comboBox() const
{
    return static_cast<QComboBox *>(widget());
}

QString ComboBoxAccessible::current() const
{
    return comboBox()->currentText();
}

void *ComboBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ComboBoxAccessible::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name:
        // With no accessible name set, the name falls back to the chosen text, so an unlabelled
        // picker showing "English" is named "English".
        return comboBox()->accessibleName().isEmpty() ? current() : comboBox()->accessibleName();
    case QAccessible::Value:
        return current();
    default:
        return QAccessibleWidget::text(kind);
    }
}

QAccessible::State ComboBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    // Expanded exactly while the pop-up view is visible.
    state.expanded = comboBox()->view() && comboBox()->view()->isVisible();
    state.readOnly = true;
    return state;
}

int ComboBoxAccessible::childCount() const
{
    // The pop-up view is the only child, and there is none when the combo box has no view.
    return comboBox()->view() ? 1 : 0;
}

QAccessibleInterface *ComboBoxAccessible::child(int index) const
{
    return index == 0 && comboBox()->view() ? QAccessible::queryAccessibleInterface(comboBox()->view()) : nullptr;
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Only the pop-up view is found, at index 0; anything else, null included, gives -1.
    return child && comboBox()->view() && child->object() == comboBox()->view() ? 0 : -1;
}

QStringList ComboBoxAccessible::actionNames() const
{
    // The widget's own (taking the focus, which a reader's grab asks for) and the list's.
    return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
}

void ComboBoxAccessible::doAction(const QString &actionName)
{
    // Both actions open the pop-up. Anything else, such as taking the focus, goes to the widget's
    // own handling.
    if (actionName == showMenuAction() || actionName == pressAction())
        comboBox()->showPopup();
    else
        QAccessibleWidget::doAction(actionName);
}

// There is never a selection: an empty range at 0 is reported for any index.
void ComboBoxAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString ComboBoxAccessible::text(int startOffset, int endOffset) const
{
    const QString text = current();
    // A negative or past-the-end end means the whole text. For "Fast", text(1, -1) sets the end to
    // 4 and returns "ast".
    if (endOffset < 0 || endOffset > text.size())
        endOffset = int(text.size());
    // The start is clamped into [0, end], so a start of 9 on "Fast" becomes 4 and yields an empty
    // string.
    startOffset = std::clamp(startOffset, 0, endOffset);
    return text.mid(startOffset, endOffset - startOffset);
}

int ComboBoxAccessible::characterCount() const
{
    return int(current().size());
}

// One run spanning the whole text, with no attributes.
QString ComboBoxAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
