// The reading and Tab order of a window: the order its layouts show, not the
// order its widgets were made in; and what windows and key caps tell
// assistive technologies.

#include "support/Patience.h"
#include "support/design/CaptureButton.h"
#include "support/design/DesignAccessibility.h"
#include "support/design/LayoutOrder.h"
#include "support/design/ShortcutBadge.h"
#include "support/design/TrovMark.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A focusable widget that remembers why it last got the focus.
class Probe : public QPushButton {
public:
    // The object name is what namesOf and Scrambled::probe look widgets up by.
    Probe(const QString &name, QWidget *parent) : QPushButton(name, parent)
    {
        setObjectName(name);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Starts at NoFocusReason and is overwritten on each focus-in, so it holds the reason for the
    // most recent one.
    Qt::FocusReason reason = Qt::NoFocusReason;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        // Recorded before the base class runs, so the value is set even if the base handler moves
        // focus again.
        reason = event->reason();
        QPushButton::focusInEvent(event);
    }
};

// A window that tabs in layout order, as every view of ours does.
class OrderedWindow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    bool focusNextPrevChild(bool next) override
    {
        // LayoutOrder decides first. Only when it reports no move does Qt's own focus chain, which
        // follows creation order, take over.
        return LayoutOrder::moveFocus(*this, next) || QWidget::focusNextPrevChild(next);
    }
};

// A window whose widgets are made in the reverse of the order shown: the
// footer first, then a two-by-two grid made from its last cell back, then
// the header's button before the header's title.
//   title   settings
//   a1      a2
//   b1      b2
//   footer
// plus one widget outside any layout, placed below everything.
struct Scrambled {
    // Every widget is created before any layout, so creation order and layout order differ
    // throughout.
    Scrambled()
    {
        // The window is 300 tall, so the loose widget placed at y 290 stays inside it, below the
        // layout's content.
        window->resize(300, 300);
        auto *footer = new Probe(QStringLiteral("footer"), window.get());
        auto *grid = new QGridLayout;
        // The names are listed from the last cell back, paired with their positions, so b2 is made
        // first and a1 last, while the grid shows a1 a2 over b1 b2.
        const char *const cells[] = {"b2", "b1", "a2", "a1"};
        const int positions[][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
        for (int i = 0; i < 4; ++i)
            grid->addWidget(new Probe(QLatin1String(cells[i]), window.get()), positions[i][0], positions[i][1]);
        auto *settings = new Probe(QStringLiteral("settings"), window.get());
        // The title is a QLabel, which takes no focus, so it appears in the reading order but
        // never among the tab stops.
        auto *title = new QLabel(QStringLiteral("title"), window.get());
        title->setObjectName(QStringLiteral("title"));
        // Added to no layout, so its place in the order can come only from its geometry.
        auto *loose = new Probe(QStringLiteral("loose"), window.get());
        loose->move(0, 290);

        auto *header = new QHBoxLayout;
        header->addWidget(title);
        header->addWidget(settings);
        // Passing the window installs the column as its top-level layout, which owns the header
        // and grid layouts added to it.
        auto *column = new QVBoxLayout(window.get());
        column->addLayout(header);
        column->addLayout(grid);
        column->addWidget(footer);
    }

    QStringList namesOf(const QList<QWidget *> &widgets) const
    {
        QStringList names;
        for (const QWidget *widget : widgets)
            names << widget->objectName();
        return names;
    }

    // Returns nullptr for "title", because that widget is not a Probe.
    Probe *probe(const QString &name) const { return window->findChild<Probe *>(name); }

    // Created through a default member initializer, so the window exists before the constructor
    // body adds children. Those children are deleted with it.
    std::unique_ptr<QWidget> window = std::make_unique<OrderedWindow>();
    // Header left to right, then the grid row by row, then the footer, then the widget outside
    // every layout.
    const QStringList shown = {"title", "settings", "a1", "a2", "b1", "b2", "footer", "loose"};
};

} // namespace

TEST(LayoutOrderTest, ChildrenAreReadInTheOrderOfTheLayoutNotOfTheirMaking)
{
    DesignAccessibility::install();
    Scrambled scrambled;
    // children() includes non-focusable widgets such as the title label.
    EXPECT_EQ(scrambled.namesOf(LayoutOrder::children(*scrambled.window)), scrambled.shown);

    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(scrambled.window.get());
    ASSERT_NE(window, nullptr);
    QStringList read;
    // The accessible children must come back in the same layout order, and indexOfChild must agree
    // with each position.
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        ASSERT_NE(child, nullptr);
        read << child->object()->objectName();
        EXPECT_EQ(window->indexOfChild(child), i) << "each child knows its place";
    }
    EXPECT_EQ(read, scrambled.shown);
}

TEST(LayoutOrderTest, TabFollowsTheLayoutAndWrapsRound)
{
    Scrambled scrambled;
    // The window is shown and activated, so key clicks go through real focus handling.
    scrambled.window->show();
    QApplication::setActiveWindow(scrambled.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(scrambled.window.get(), Patience::untilHung));

    // Expected tab stops: the same order as shown minus the title, which cannot take focus.
    const QStringList stops = {"settings", "a1", "a2", "b1", "b2", "footer", "loose"};
    EXPECT_EQ(scrambled.namesOf(LayoutOrder::tabStops(*scrambled.window)), stops);
    scrambled.probe(QStringLiteral("settings"))->setFocus(Qt::OtherFocusReason);
    QStringList tabbed;
    // Starting from settings, seven Tabs visit every other stop and then wrap back to settings.
    for (int i = 0; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(tabbed, (QStringList{"a1", "a2", "b1", "b2", "footer", "loose", "settings"}));
    // Backtab from settings, the first stop, wraps to the last one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("loose")) << "back round the end";
    EXPECT_EQ(scrambled.probe(QStringLiteral("loose"))->reason, Qt::BacktabFocusReason);

    // Hidden and disabled widgets are passed over.
    scrambled.probe(QStringLiteral("a2"))->hide();
    scrambled.probe(QStringLiteral("b1"))->setEnabled(false);
    scrambled.probe(QStringLiteral("a1"))->setFocus(Qt::OtherFocusReason);
    // With a2 hidden and b1 disabled, one Tab from a1 lands on b2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("b2"));
}

// A button clicked with the mouse that then goes away hands the focus on,
// as Tab would; no key was pressed, so no focus ring is due on the next one.
TEST(LayoutOrderTest, FocusLeavingAHiddenWidgetIsNotKeyboardFocus)
{
    Scrambled scrambled;
    scrambled.window->show();
    QApplication::setActiveWindow(scrambled.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(scrambled.window.get(), Patience::untilHung));
    Probe *clicked = scrambled.probe(QStringLiteral("a1"));
    // Focus comes from a mouse click, not from a key.
    QTest::mouseClick(clicked, Qt::LeftButton);
    ASSERT_TRUE(clicked->hasFocus());
    clicked->hide();
    // Hiding the focused widget makes Qt pass focus to another widget.
    QWidget *now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, clicked);
    // Every focusable widget in Scrambled is a Probe, so the cast holds. The reason must not be a
    // Tab reason.
    EXPECT_EQ(static_cast<Probe *>(now)->reason, Qt::OtherFocusReason);
}

TEST(DesignAccessibilityTest, WindowsReportTheirKindWithTheirTitle)
{
    DesignAccessibility::install();
    // A window with no kind set reads as a plain window, and "frame" also maps to Window. Only
    // dialog and alert change the role. The name is the title, em dash included.
    const struct {
        const char *title;
        std::optional<DesignAccessibility::WindowKind> kind;
        QAccessible::Role role;
    } cases[] = {
        {"Welcome to Ravelond", std::nullopt, QAccessible::Window},
        {"Ravelond Settings", DesignAccessibility::WindowKind::dialog, QAccessible::Dialog},
        {"Ravelond — Captured Text", DesignAccessibility::WindowKind::frame, QAccessible::Window},
        {"Ravelond feedback", DesignAccessibility::WindowKind::alert, QAccessible::AlertMessage},
    };
    for (const auto &row : cases) {
        QWidget window(nullptr, Qt::Window);
        window.setWindowTitle(QString::fromUtf8(row.title));
        if (row.kind)
            DesignAccessibility::setWindowKind(window, *row.kind);
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(&window);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->role(), row.role) << row.title;
        EXPECT_EQ(element->text(QAccessible::Name), QString::fromUtf8(row.title));
    }
    QWidget window;
    QWidget container(&window);
    // A child widget inside a window reports the Client role, not a window role.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&container)->role(), QAccessible::Client)
        << "a container is no window";
}

TEST(DesignAccessibilityTest, KeyCapsAreReadAsTheirKeysInWordsAndTheGlyphStaysHidden)
{
    QWidget window;
    auto *badge = new ShortcutBadge(QStringLiteral("Ctrl+V"), &window);
    // The interface is fetched once. After setLabel the same interface must report the new key
    // names.
    QAccessibleInterface *cap = QAccessible::queryAccessibleInterface(badge);
    EXPECT_EQ(cap->role(), QAccessible::StaticText);
    EXPECT_EQ(cap->text(QAccessible::Name), QStringLiteral("Control V"));
    badge->setLabel(QStringLiteral("Ctrl+Alt+C"));
    EXPECT_EQ(cap->text(QAccessible::Name), QStringLiteral("Control Alt C"));

    auto *capture = new CaptureButton(QStringLiteral("Capture text"), &window);
    // The shortcut is given as an accessory. It is read as the button's description, while its
    // name stays the button text.
    capture->setAccessory(QStringLiteral("Ctrl+Alt+C"));
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(capture);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Capture text"));
    EXPECT_EQ(button->text(QAccessible::Description), QStringLiteral("Control Alt C"));

    auto *mark = new TrovMark(36, &window);
    QAccessibleInterface *glyph = QAccessible::queryAccessibleInterface(mark);
    // The mark is invisible to assistive technology and has an empty name.
    EXPECT_TRUE(glyph->state().invisible);
    EXPECT_TRUE(glyph->text(QAccessible::Name).isEmpty());
}

// A mark made after something already asked for the element (a name set
// first sends an event, which makes it) still decides what the element is.
TEST(DesignAccessibilityTest, AMarkCountsEvenWhenTheElementWasMadeBefore)
{
    DesignAccessibility::install();
    using Mark = void (*)(QWidget &);
    const struct {
        const char *what;
        Mark mark;
        bool window;
        QAccessible::Role role;
        const char *name;
    } cases[] = {
        {"a step number", &DesignAccessibility::markAsText, false, QAccessible::StaticText, "1"},
        {"a card", &DesignAccessibility::markAsGroup, false, QAccessible::Grouping, "1"},
        {"an illustration", &DesignAccessibility::markAsPicture, false, QAccessible::Graphic, "1"},
        {"a glyph", &DesignAccessibility::hide, false, QAccessible::NoRole, ""},
        {"the settings window",
         [](QWidget &window) { DesignAccessibility::setWindowKind(window, DesignAccessibility::WindowKind::dialog); },
         true, QAccessible::Dialog, "1"},
    };
    for (const auto &row : cases) {
        QWidget window(nullptr, Qt::Window);
        window.setWindowTitle(QStringLiteral("Ravelond Settings"));
        // The window-kind case marks the window itself; every other case marks a child widget.
        QWidget *widget = row.window ? &window : new QWidget(&window);
        widget->setAccessibleName(QStringLiteral("1"));
        // The element is fetched before the mark is applied, so the assertions check that the same
        // element reflects the later mark.
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(element, nullptr);
        row.mark(*widget);
        EXPECT_EQ(element->role(), row.role) << row.what;
        // Hiding clears the name even though "1" was set, while every other mark keeps it.
        EXPECT_EQ(element->text(QAccessible::Name), QString::fromUtf8(row.name)) << row.what;
    }
}
