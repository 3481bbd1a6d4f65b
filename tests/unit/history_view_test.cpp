/*
 * Exercises the history panel through a fixture that supplies the capture model and the history
 * store, a host window carrying a design environment, and fakes for appearance, accessibility
 * preferences and announcements. Each test saves items, calls showView to build the view, then
 * drives it as a user would, by clicking, typing and tabbing, or changes the store directly as a
 * poll would. The helpers read results back from the widgets actually shown: headers and rows
 * sorted by position, labels found by object name, and accessible children. Many checks first
 * flush deferred deletions or wait with qWaitFor, because rows, palettes and announcements change
 * through posted events.
 */
#include "doubles/FakeAccessibilityPreferences.h"
#include "doubles/FakeAppearance.h"
#include "doubles/RecordingAnnouncer.h"
#include "models/ClipboardHistorySearch.h"
#include "support/Await.h"
#include "support/FeedbackModelFixture.h"
#include "support/Patience.h"
#include "support/ShownChild.h"

#include "support/design/ClampedLabel.h"
#include "support/design/DesignEnvironment.h"
#include "support/design/DesignPalette.h"
#include "support/design/SectionHeader.h"
#include "support/design/SymbolButton.h"
#include "views/HistoryEmptyState.h"
#include "views/HistoryList.h"
#include "views/HistoryRow.h"
#include "views/HistoryView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Members are declared in dependency order. The environment is built from the two fakes, so they
// come first. host follows fixture, so the host, and with it the view that refers to the fixture's
// model and store, is destroyed before them.
class HistoryViewTest : public ::testing::Test {
protected:
    HistoryViewTest() : environment(accessibility, appearance, [] { return true; }) {}

    ~HistoryViewTest() override
    {
        // A clear-all confirmation left open by a test is closed while the view still exists. host
        // is checked first because a test that never calls showView leaves view null.
        if (host && view->clearAlert())
            view->clearAlert()->close();
    }

    // Builds a fresh host and view on each call; tests call it after saving their items, so the
    // first layout already sees them. The host is made active so that setFocus and key clicks
    // reach its widgets and hasFocus can report true.
    HistoryView &showView()
    {
        host = std::make_unique<QWidget>();
        environment.attach(*host);
        host->resize(520, 560);
        // The view is a child of host, which owns and deletes it.
        view = new HistoryView(fixture.model(), fixture.history(), host.get());
        view->setGeometry(host->rect());
        host->show();
        QApplication::setActiveWindow(host.get());
        return *view;
    }

    ClipboardHistoryStore &store() { return fixture.history(); }

    // secondsAgo sets the item's age: a smaller value makes a newer item, which the list shows
    // higher within its section, as with 100, 200 and 300 below.
    QUuid save(const QString &text, bool pinned = false, int secondsAgo = 60)
    {
        return fixture.saveInHistory(text, secondsAgo, pinned);
    }

    template <typename Widget = QWidget>
    Widget *named(const QString &name) const
    {
        // Tests compare the result with nullptr to check that a control is not shown, as with
        // clearAll on an empty store.
        return shownChild<Widget>(*view, name);
    }

    QString text(const QString &name) const
    {
        auto *label = named<ClampedLabel>(name);
        // A missing label yields a marker text instead of null, so a failed comparison reports it
        // rather than crashing.
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The list top to bottom: section titles and row texts.
    QStringList listed() const
    {
        QList<QWidget *> shown;
        QWidget *rows = view->list()->viewport();
        for (QWidget *child : rows->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Widgets hidden inside the viewport and children that are neither header nor row are
            // left out.
            if (child->isVisibleTo(rows) && (qobject_cast<SectionHeader *>(child) || qobject_cast<HistoryRow *>(child)))
                shown << child;
        }
        // Sorting by y makes the result follow the screen order rather than the order in which
        // child widgets were made or reused.
        std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        QStringList names;
        for (QWidget *widget : shown) {
            if (auto *header = qobject_cast<SectionHeader *>(widget))
                names << header->title();
            else
                names << qobject_cast<HistoryRow *>(widget)->item().text;
        }
        return names;
    }

    HistoryRow *rowOf(const QString &text) const
    {
        // Only rows that currently exist are searched, so an item without a row, such as one far
        // from the visible part of a long list, gives null.
        for (HistoryRow *row : view->list()->shownRows()) {
            if (row->item().text == text)
                return row;
        }
        return nullptr;
    }

    void search(const QString &typed)
    {
        auto *field = named<QLineEdit>(QStringLiteral("historySearch"));
        // Selecting all and pressing Backspace empties the field first, so each call replaces the
        // search and an empty string just clears it.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // Typed character by character, accented ones included (QTest knows only ASCII keys).
        for (const QChar character : typed) {
            // Key code 0 with the character as event text lets the line edit insert characters
            // such as é that have no Qt key.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(field, &press);
        }
        // ASSERT_EQ in a void helper only returns from the helper; the calling test goes on after
        // a failure.
        ASSERT_EQ(field->text(), typed);
    }

    QMessageBox *openClearAlert()
    {
        // The button exists only while the store holds at least one item, as the first test
        // checks.
        QTest::mouseClick(named(QStringLiteral("clearAll")), Qt::LeftButton);
        QMessageBox *alert = view->clearAlert();
        if (alert) {
            // Waiting until the alert is exposed makes later key clicks and palette checks act on
            // a window actually on screen.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(alert, Patience::untilHung));
        }
        return alert;
    }

    FakeAccessibilityPreferences accessibility;
    FakeAppearance appearance;
    DesignEnvironment environment;
    FeedbackModelFixture fixture;
    // Null until showView.
    std::unique_ptr<QWidget> host;
    HistoryView *view = nullptr;
};

} // namespace

// The count line follows the whole store while the list follows the search: with one, the CAFE
// item and ten tea items the count reads 12 even when a single row matches.
TEST_F(HistoryViewTest, CountEmptyStatesAndNoMatchesFollowTheStoreAndTheSearchAsTyped)
{
    showView();
    EXPECT_EQ(text(QStringLiteral("historyCount")), QStringLiteral("Nothing saved yet"));
    EXPECT_EQ(named(QStringLiteral("clearAll")), nullptr);
    auto *empty = named<HistoryEmptyState>(QStringLiteral("emptyState"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->property("symbol").toString(), QStringLiteral("clock.arrow.circlepath"));
    EXPECT_EQ(empty->title(), QStringLiteral("Copy some text, and it will wait here."));
    EXPECT_EQ(empty->hint(), QStringLiteral("Ravelond saves plain text you copy while history is on."));

    // With nothing saved, a search of blanks still switches the empty state to its no-matches
    // form, quoting the blanks as typed, with no hint.
    search(QStringLiteral("   "));
    EXPECT_EQ(empty->property("symbol").toString(), QStringLiteral("magnifyingglass"));
    EXPECT_EQ(empty->title(), QStringLiteral("No matches for \"   \""));
    EXPECT_EQ(empty->hint(), QString());
    EXPECT_NE(named(QStringLiteral("clearSearch")), nullptr);

    // Saving while the view is open updates it, and the blanks, now with an item present, filter
    // nothing.
    save(QStringLiteral("one"));
    EXPECT_EQ(text(QStringLiteral("historyCount")), QStringLiteral("1 item on this computer"));
    EXPECT_EQ(listed(), QStringList({QStringLiteral("SAVED"), QStringLiteral("one")})) << "blanks filter nothing";
    EXPECT_NE(named(QStringLiteral("clearAll")), nullptr);

    save(QStringLiteral("I love CAFE"));
    for (int i = 0; i < 10; ++i)
        save(QStringLiteral("tea %1").arg(i));
    // Surrounding spaces are ignored and é matches E in either case, so only the CAFE item
    // remains.
    search(QStringLiteral("  café "));
    EXPECT_EQ(listed(), QStringList({QStringLiteral("SAVED"), QStringLiteral("I love CAFE")}));
    EXPECT_EQ(text(QStringLiteral("historyCount")), QStringLiteral("12 items on this computer"));

    search(QStringLiteral("zzz"));
    // The same empty-state widget is kept between searches rather than replaced.
    EXPECT_EQ(named(QStringLiteral("emptyState")), empty);
    EXPECT_EQ(empty->title(), QStringLiteral("No matches for \"zzz\""));
    EXPECT_EQ(empty->hint(), QString());

    // Clearing the search restores all 12 items and hides the clear button again.
    QTest::mouseClick(named(QStringLiteral("clearSearch")), Qt::LeftButton);
    EXPECT_EQ(view->search(), QString());
    EXPECT_EQ(named(QStringLiteral("clearSearch")), nullptr);
    EXPECT_EQ(view->list()->shownItems().size(), 12);
    EXPECT_EQ(listed().first(), QStringLiteral("SAVED"));
}

TEST_F(HistoryViewTest, TheMatchesAreSpokenOnceTheTypingRests)
{
    // matchesText uses the singular only for exactly 1 and a sentence without a number for 0.
    EXPECT_EQ(HistoryView::matchesText(0), QStringLiteral("No matches"));
    EXPECT_EQ(HistoryView::matchesText(1), QStringLiteral("1 match"));
    EXPECT_EQ(HistoryView::matchesText(12), QStringLiteral("12 matches"));

    showView();
    RecordingAnnouncer announcer;
    view->setAnnouncer(&announcer);
    save(QStringLiteral("heron"));
    save(QStringLiteral("egret"));
    // Two searches typed in a row yield one announcement, for the last one; "her" matches heron
    // only, giving "1 match".
    search(QStringLiteral("e"));
    search(QStringLiteral("her"));
    EXPECT_TRUE(announcer.announcements.isEmpty()) << "nothing while typing";
    // Nothing is announced synchronously; the announcement follows a pause, so the test waits for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announcer.announcements.isEmpty(); }, Patience::untilHung));
    ASSERT_EQ(announcer.announcements.size(), 1) << "once for the whole word";
    EXPECT_EQ(announcer.announcements[0].text, QStringLiteral("1 match"));
    EXPECT_EQ(announcer.announcements[0].source, named<QLineEdit>(QStringLiteral("historySearch")));
    EXPECT_EQ(announcer.announcements[0].priority, Announcer::low);

    // A search after the pause is announced again, as the second entry.
    search(QStringLiteral("zz"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return announcer.announcements.size() == 2; }, Patience::untilHung));
    EXPECT_EQ(announcer.announcements[1].text, QStringLiteral("No matches"));
}

TEST_F(HistoryViewTest, SectionsFollowThePinsAndTheSearch)
{
    // Each case lists items oldest first and the titles and texts expected top to bottom; in each
    // expected list the later-saved item comes first within its section.
    const struct {
        const char *name;
        QList<std::pair<QString, bool>> saved; // oldest first
        QString search;
        QStringList expected;
    } cases[] = {
        {"pinned and unpinned",
         {{"C", false}, {"B", false}, {"A", true}},
         QString(),
         {"PINNED", "A", "RECENT", "B", "C"}},
        {"only unpinned", {{"C", false}, {"B", false}}, QString(), {"SAVED", "B", "C"}},
        {"only pinned", {{"B", true}, {"A", true}}, QString(), {"PINNED", "A", "B"}},
        {"a search that finds only unpinned items",
         {{"apple", false}, {"pear", true}},
         QStringLiteral("apple"),
         {"SAVED", "apple"}},
    };
    for (const auto &row : cases) {
        // Each case starts from an empty store; the view is made on the first case only, so later
        // cases check that it follows store changes made while it is open.
        store().clearAll();
        for (const auto &[text, pinned] : row.saved)
            save(text, pinned);
        if (!host)
            showView();
        // An empty string clears the search left by the previous case.
        search(row.search);
        EXPECT_EQ(listed(), row.expected) << row.name;
        const auto *recent = named<SectionHeader>(QStringLiteral("recentHeader"));
        if (recent) {
            // The recent header gets 6 of top padding only when it sits below a pinned section;
            // first in the list it gets none.
            EXPECT_EQ(recent->topPadding(), row.expected.first() == QLatin1String("PINNED") ? 6 : 0) << row.name;
        }
    }
}

TEST_F(HistoryViewTest, PinMovesTheSameRowToTheTopOfThePinnedAndDeleteRemovesItWithoutAsking)
{
    // C is oldest at 300 seconds; A, the newest, is the only pinned item.
    save(QStringLiteral("C"), false, 300);
    save(QStringLiteral("B"), false, 200);
    save(QStringLiteral("A"), true, 100);
    showView();
    HistoryRow *c = rowOf(QStringLiteral("C"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->pinButton()->toolTip(), QStringLiteral("Pin"));
    EXPECT_EQ(c->pinButton()->accessibleName(), QStringLiteral("Pin item"));
    EXPECT_EQ(c->property("itemId").toUuid(), c->itemId());

    // Pinning C puts it at the top of the pinned section above the newer A, and the same
    // HistoryRow object is moved rather than replaced.
    QTest::mouseClick(c->pinButton(), Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList({"PINNED", "C", "A", "RECENT", "B"}));
    EXPECT_EQ(rowOf(QStringLiteral("C")), c) << "the row was kept, not rebuilt";
    EXPECT_EQ(c->pinButton()->symbol(), QStringLiteral("pin.fill"));
    EXPECT_EQ(c->pinButton()->property("symbol").toString(), QStringLiteral("pin.fill"));
    EXPECT_EQ(c->pinButton()->toolTip(), QStringLiteral("Unpin"));
    EXPECT_EQ(c->pinButton()->accessibleName(), QStringLiteral("Unpin item"));

    // Unpinning returns C to the recent section, where it now shows above B.
    QTest::mouseClick(c->pinButton(), Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList({"PINNED", "A", "RECENT", "C", "B"}));

    // Deleting the only pinned item leaves only unpinned ones, so RECENT gives way to SAVED, and
    // no confirmation appears.
    QTest::mouseClick(rowOf(QStringLiteral("A"))->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(listed(), QStringList({"SAVED", "C", "B"}));
    EXPECT_EQ(store().items().size(), 2);
    EXPECT_EQ(view->clearAlert(), nullptr);
    // Every visible top-level window is checked, so a message box shown any other way would also
    // fail the check.
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox *>(window) && window->isVisible()) << "no confirmation";
}

TEST_F(HistoryViewTest, CopyAgainIsTheOnlyRowActionABusyCaptureDisables)
{
    save(QStringLiteral("three little words"));
    save(QStringLiteral("pinned"), true);
    showView();
    HistoryRow *row = rowOf(QStringLiteral("three little words"));
    EXPECT_EQ(row->copyButton()->toolTip(), QStringLiteral("Copy again"));
    // Clicking 3 pixels from the right edge of the copy button checks that its click area spans
    // the row's width.
    QTest::mouseClick(row->copyButton(), Qt::LeftButton, {}, QPoint(row->copyButton()->width() - 3, 5));
    EXPECT_EQ(fixture.model().phase().kind(), CapturePhase::copied) << "the whole width is the copy button";
    // "three little words" is counted as 3 words in the copy summary.
    EXPECT_EQ(fixture.model().copySummary(), QStringLiteral("3 words · Ready for your next idea"));
    fixture.model().dismissFeedback();

    // After select() the model reports busy; only copy buttons are disabled, while pin, delete and
    // clear all stay usable.
    fixture.select();
    ASSERT_TRUE(fixture.model().phase().isBusy());
    for (HistoryRow *shown : view->list()->shownRows()) {
        EXPECT_FALSE(shown->copyButton()->isEnabled());
        EXPECT_TRUE(shown->pinButton()->isEnabled());
        EXPECT_TRUE(shown->deleteButton()->isEnabled());
    }
    EXPECT_TRUE(named(QStringLiteral("clearAll"))->isEnabled());
    QTest::mouseClick(row->pinButton(), Qt::LeftButton);
    EXPECT_EQ(listed().at(1), QStringLiteral("three little words")) << "pinning works while busy";

    // Cancelling ends the busy phase asynchronously, so the test waits before checking that
    // copying is enabled again.
    fixture.model().cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.model().phase().isBusy(); }, Patience::untilHung));
    EXPECT_TRUE(row->copyButton()->isEnabled());
}

TEST_F(HistoryViewTest, ClearAllAsksFirstAndNeitherCancelNorReturnNorEscapeNorHidingClears)
{
    save(QStringLiteral("kept"));
    save(QStringLiteral("pinned"), true);
    // Persistence is on so the final clear can be checked in the file at storagePath.
    store().setPersistence(true);
    showView();

    const struct {
        const char *how;
        std::function<void(QMessageBox &)> answer;
    } keeping[] = {
        {"Cancel",
         [](QMessageBox &alert) {
             // Each way of answering must close the alert and keep both items; Return keeps them
             // even with focus on the confirm button.
             QTest::mouseClick(alert.findChild<QPushButton *>(QStringLiteral("cancelClearAll")), Qt::LeftButton);
         }},
        {"Return", [](QMessageBox &alert) { QTest::keyClick(&alert, Qt::Key_Return); }},
        {"Return with the focus on Clear all",
         [](QMessageBox &alert) {
             alert.findChild<QPushButton *>(QStringLiteral("confirmClearAll"))->setFocus(Qt::TabFocusReason);
             QTest::keyClick(&alert, Qt::Key_Return);
         }},
        {"Escape", [](QMessageBox &alert) { QTest::keyClick(&alert, Qt::Key_Escape); }},
    };
    for (const auto &answer : keeping) {
        QMessageBox *alert = openClearAlert();
        ASSERT_NE(alert, nullptr) << answer.how;
        EXPECT_EQ(alert->text(), QStringLiteral("Clear clipboard history?"));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("This removes every saved item, including pinned ones."));
        EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Cancel"));
        answer.answer(*alert);
        // The alert closes through events, so its disappearance is awaited before the store is
        // checked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->clearAlert() == nullptr; }, Patience::untilHung)) << answer.how;
        EXPECT_EQ(store().items().size(), 2) << answer.how;
    }

    // The window hidden for a capture takes its confirmation along, unanswered.
    ASSERT_NE(openClearAlert(), nullptr);
    // Hiding the host closes the open confirmation without clearing anything.
    host->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->clearAlert() == nullptr; }, Patience::untilHung));
    EXPECT_EQ(store().items().size(), 2);
    host->show();

    QMessageBox *alert = openClearAlert();
    ASSERT_NE(alert, nullptr);
    // Confirming removes pinned items too; whenFileIdle is awaited so the file holds the write the
    // clear made, which reads [].
    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("confirmClearAll")), Qt::LeftButton);
    EXPECT_TRUE(store().items().isEmpty()) << "pinned items included";
    EXPECT_EQ(text(QStringLiteral("historyCount")), QStringLiteral("Nothing saved yet"));
    await(store().whenFileIdle());
    QFile file(store().storagePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[]"));
}

TEST_F(HistoryViewTest, TenPollsThatAddItemsKeepTheScrollOffsetTheFocusAndTheRows)
{
    // Ages run from 3600 down to 3561 seconds, so number 39 is newest and shown first.
    for (int i = 0; i < 40; ++i)
        save(QStringLiteral("Saved text number %1").arg(i), false, 3600 - i);
    showView();
    HistoryList *scroll = view->list();
    // A maximum above 600 makes the offset 480 reachable with room below it.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 600);
    scroll->verticalScrollBar()->setValue(480);
    HistoryRow *focused = rowOf(QStringLiteral("Saved text number 30"));
    focused->pinButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused->pinButton()->hasFocus(); }, Patience::untilHung));

    for (int poll = 0; poll < 10; ++poll) {
        // Rows are held in QPointer by item id; a row deleted by the poll reads as null
        // afterwards, so a rebuilt row fails the comparison.
        QHash<QUuid, QPointer<HistoryRow>> before;
        for (HistoryRow *row : view->list()->shownRows())
            before.insert(row->itemId(), row);
        store().record(QStringLiteral("New copy %1").arg(poll));
        // Flushing DeferredDelete destroys rows scheduled with deleteLater, so shownRows reflects
        // the state after the poll.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A row still made after the poll is the one made before it, never a new one.
        for (HistoryRow *row : view->list()->shownRows()) {
            if (before.contains(row->itemId())) {
                EXPECT_EQ(before.value(row->itemId()), row) << "rebuilt: " << row->item().text.toStdString();
            }
        }
    }

    // After ten polls on top of 40 items there are 50, the newest first, with offset, focus and
    // focused row unchanged.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 480);
    EXPECT_TRUE(focused->pinButton()->hasFocus());
    EXPECT_EQ(rowOf(QStringLiteral("Saved text number 30")), focused);
    EXPECT_EQ(view->list()->shownItems().size(), 50);
    EXPECT_EQ(view->list()->shownItems().at(0).text, QStringLiteral("New copy 9"));
}

TEST_F(HistoryViewTest, AHundredThousandCharacterItemShowsThreeElidedLines)
{
    QString text;
    // Repeating the 18-character phrase and cutting at the limit fills the item exactly; at the
    // 100000 of the test's name, 5555 whole phrases give 16665 words and the cut tail "lorem ipsu"
    // two more, hence 16667.
    while (text.size() < ClipboardHistoryStore::maximumRecordedCharacters)
        text += QStringLiteral("lorem ipsum dolor ");
    text.truncate(ClipboardHistoryStore::maximumRecordedCharacters);
    save(text);
    save(QStringLiteral("one\ntwo\nthree\nfour"));
    save(QStringLiteral("word"));
    showView();
    const auto lines = [&](const QString &saved) {
        // displayedLines gives the text as the label lays it out after clamping.
        return rowOf(saved)->findChild<ClampedLabel *>(QStringLiteral("itemText"))->displayedLines();
    };
    const QStringList longLines = lines(text);
    ASSERT_EQ(longLines.size(), 3);
    EXPECT_TRUE(longLines.last().endsWith(QStringLiteral("…"))) << longLines.last().toStdString();
    // Line breaks count as lines: four are cut to three, with an ellipsis after the third.
    EXPECT_EQ(lines(QStringLiteral("one\ntwo\nthree\nfour")),
              QStringList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three…")}));
    EXPECT_TRUE(rowOf(text)
                    ->findChild<ClampedLabel *>(QStringLiteral("itemMeta"))
                    ->text()
                    .startsWith(QStringLiteral("16667 words · ")));
    EXPECT_TRUE(rowOf(QStringLiteral("word"))
                    ->findChild<ClampedLabel *>(QStringLiteral("itemMeta"))
                    ->text()
                    .startsWith(QStringLiteral("1 word · ")));
}

TEST_F(HistoryViewTest, TheClearAllAlertAMenuAndADropDownFollowTheAppearanceAndTheAlertShowsEachTextOnOneLine)
{
    // The environment becomes the standard one and the palette follows the application, so the
    // alert, menu and drop-down pick up appearance changes; both are reset at the end.
    DesignEnvironment::setStandard(&environment);
    DesignPalette::followApplication();
    save(QStringLiteral("kept"));
    showView();
    QComboBox picker(host.get());
    picker.addItems({QStringLiteral("One"), QStringLiteral("Two")});
    QMenu menu;
    // Dark, light, then dark again checks that each change is followed, not only the first.
    for (const bool dark : {true, false, true}) {
        appearance.setDark(dark);
        // The alert opened in the first round stays open and is reused.
        QMessageBox *alert = view->clearAlert() ? view->clearAlert() : openClearAlert();
        ASSERT_NE(alert, nullptr);
        const QPalette expected = DesignPalette::of(dark);
        // Windows learn of the application's palette from a posted event.
        for (QWidget *surface : {static_cast<QWidget *>(alert), static_cast<QWidget *>(&menu), picker.view()->window()})
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // Window, WindowText and Base must all match, so a surface that changed only
                    // its background does not pass.
                    return surface->palette().color(QPalette::Window) == expected.color(QPalette::Window) &&
                           surface->palette().color(QPalette::WindowText) == expected.color(QPalette::WindowText) &&
                           surface->palette().color(QPalette::Base) == expected.color(QPalette::Base);
                },
                Patience::untilHung))
                << (dark ? "dark " : "light ") << surface->metaObject()->className();
    }
    QMessageBox *alert = view->clearAlert();
    // These are the object names QMessageBox gives its main and informative labels.
    for (const char *name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        const auto *label = alert->findChild<QLabel *>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        // At the width it has, the label sets its text on one line.
        const QFontMetrics metrics(label->font());
        // The 2000-pixel height leaves room for any wrapping, so the measured height shows how
        // many lines the text needs at the label's width; under two line spacings means one.
        const QRect shown = metrics.boundingRect(QRect(0, 0, label->width(), 2000), Qt::TextWordWrap, label->text());
        EXPECT_LT(shown.height(), 2 * metrics.lineSpacing()) << label->text().toStdString() << " in " << label->width();
    }
    DesignEnvironment::setStandard(nullptr);
    DesignPalette::followApplication();
}

namespace {

// The list's headers and rows as its accessible children give them, hidden ones left out.
QStringList accessibleOrder(HistoryList &list)
{
    // Rows already scheduled for deletion are destroyed first so they are not read as children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList order;
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(list.viewport());
    for (int index = 0; interface && index < interface->childCount(); ++index) {
        QAccessibleInterface *child = interface->child(index);
        // Null and invisible children are skipped, and children that are neither header nor row
        // add nothing.
        if (!child || child->state().invisible)
            continue;
        if (auto *header = qobject_cast<SectionHeader *>(child->object()))
            order << header->title();
        else if (auto *row = qobject_cast<HistoryRow *>(child->object()))
            order << row->item().text;
    }
    return order;
}

} // namespace

TEST_F(HistoryViewTest, TheAccessibleOrderIsTheOrderShownAndFollowsARowThatMoves)
{
    // A and B unpinned, C pinned and newest; the accessible children must start in the order shown
    // on screen.
    save(QStringLiteral("A"), false, 300);
    save(QStringLiteral("B"), false, 200);
    save(QStringLiteral("C"), true, 100);
    showView();
    EXPECT_EQ(accessibleOrder(*view->list()),
              QStringList({QStringLiteral("PINNED"), QStringLiteral("C"), QStringLiteral("RECENT"), QStringLiteral("B"),
                           QStringLiteral("A")}));

    // Pinning A moves it to the top of the pinned section, and the accessible order follows.
    QTest::mouseClick(rowOf(QStringLiteral("A"))->pinButton(), Qt::LeftButton);
    EXPECT_EQ(accessibleOrder(*view->list()),
              QStringList({QStringLiteral("PINNED"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("RECENT"),
                           QStringLiteral("B")}));
    // Searching "b" leaves only B, which, unpinned, sits under SAVED.
    search(QStringLiteral("b"));
    EXPECT_EQ(accessibleOrder(*view->list()), QStringList({QStringLiteral("SAVED"), QStringLiteral("B")}));
}

TEST_F(HistoryViewTest, AThousandPinnedItemsMakeRowsOnlyNearTheVisiblePartEachAtItsOwnHeight)
{
    for (int i = 0; i < 1000; ++i) {
        // One, two and three or more lines, mixed.
        save(QStringLiteral("Pinned %1 ").arg(i) + QStringLiteral("words that wrap ").repeated(i % 3 * 6 + i % 5), true,
             5000 - i);
    }
    showView();
    HistoryList &list = *view->list();
    HistoryList *scroll = &list;
    // The full layout arrives in batches after showing, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.isLaidOutWhole(); }, Patience::untilHung));
    EXPECT_EQ(list.shownItems().size(), 1000);
    // Fewer than 60 row widgets for 1000 items shows that rows are made only near the visible
    // part.
    EXPECT_LT(list.rowCount(), 60);

    for (const double share : {0.0, 0.5, 1.0}) {
        const int offset = int(scroll->verticalScrollBar()->maximum() * share);
        scroll->verticalScrollBar()->setValue(offset);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Rows sit in the viewport, which shows the list from the scroll offset on.
        const int visibleBottom = scroll->viewport()->height() - 1;
        const QList<HistoryRow *> rows = list.shownRows();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_LT(list.rowCount(), 60) << "at " << share;
        // The first row must start at or above the viewport top unless it is the first item, which
        // has nothing above; the bottom check mirrors this.
        EXPECT_TRUE(rows.first()->y() <= 0 || rows.first()->itemId() == list.shownItems().first().id)
            << "the top of the view is covered";
        EXPECT_TRUE(rows.last()->geometry().bottom() >= visibleBottom ||
                    rows.last()->itemId() == list.shownItems().last().id)
            << "the bottom of the view is covered";
        for (qsizetype index = 0; index < rows.size(); ++index) {
            HistoryRow *row = rows.at(index);
            EXPECT_EQ(row->height(), row->heightForWidth(list.viewport()->width())) << row->item().text.toStdString();
            if (index > 0) {
                // bottom() is inclusive, so a row at y 100 with height 40 ends at 139 and the next
                // starts at 140 plus the spacing.
                EXPECT_EQ(row->y(), rows.at(index - 1)->geometry().bottom() + 1 + HistoryList::spacing);
            }
        }
    }
}

TEST_F(HistoryViewTest, AfterEachChangeTheListHoldsWhatTheStoreHoldsAndAFocusedRowFarAwayStaysFocused)
{
    for (int i = 0; i < 300; ++i)
        save(QStringLiteral("Pinned %1 ").arg(i) + QStringLiteral("words that wrap ").repeated(i % 4 * 3), true,
             9000 - i);
    for (int i = 0; i < 20; ++i)
        save(QStringLiteral("Saved %1").arg(i), false, 600 - i);
    showView();
    HistoryList &list = *view->list();
    HistoryList *scroll = &list;
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.isLaidOutWhole(); }, Patience::untilHung));
    // The last pinned is shown first.
    HistoryRow *focused = rowOf(QStringLiteral("Pinned 296 "));
    ASSERT_NE(focused, nullptr);
    focused->pinButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused->pinButton()->hasFocus(); }));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Rows sit in viewport coordinates, so a y below minus three viewport heights puts the focused
    // row well above the visible part, yet its widget must still exist.
    ASSERT_LT(focused->y(), -3 * scroll->viewport()->height()) << "far above the visible part";

    // itemAt indexes the store's own order, so each change acts on whatever item sits at that
    // position when it runs.
    const auto itemAt = [this](qsizetype index) { return store().items().at(index); };
    const struct {
        const char *change;
        std::function<void()> make;
    } changes[] = {
        {"a poll adds a copy", [this] { store().record(QStringLiteral("New copy")); }},
        {"the newest copied again: same place, new date",
         [this] { store().record(QStringLiteral("New copy"), QDateTime::currentDateTime().addSecs(5)); }},
        {"an unpinned item pinned", [&] { store().togglePin(itemAt(store().items().size() - 3).id); }},
        {"a pinned item deleted", [&] { store().deleteItem(itemAt(150).id); }},
        {"a pinned item unpinned", [&] { store().togglePin(itemAt(200).id); }},
        {"a search", [this] { search(QStringLiteral("Pinned 29")); }},
        {"the search emptied", [this] { search(QString()); }},
    };
    for (const auto &change : changes) {
        change.make();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After every change the list's items must equal the store's items filtered by the current
        // search, and the focused row must keep both its widget and its focus while out of sight.
        EXPECT_EQ(list.shownItems(), ClipboardHistorySearch().filter(store().items(), view->search())) << change.change;
        EXPECT_EQ(list.row(focused->itemId()), focused) << change.change;
        EXPECT_TRUE(focused->pinButton()->hasFocus()) << change.change;
    }

    // Where it belongs, among the rows around it.
    scroll->verticalScrollBar()->setValue(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<HistoryRow *> rows = list.shownRows();
    const qsizetype at = rows.indexOf(focused);
    ASSERT_GT(at, 0);
    // Pinned 297, newer than 296, sits right above it; 297 % 4 * 3 gives the 3 repeats expected.
    EXPECT_EQ(rows.at(at - 1)->item().text,
              QStringLiteral("Pinned 297 ") + QStringLiteral("words that wrap ").repeated(3));
    // The row kept far away must be placed and sized like its neighbours.
    EXPECT_EQ(focused->y(), rows.at(at - 1)->geometry().bottom() + 1 + HistoryList::spacing);
    EXPECT_EQ(focused->height(), focused->heightForWidth(list.viewport()->width()));
}

TEST_F(HistoryViewTest, ReadersMeetTheRowsMadeAsAListOfWidgetsWithTheirButtonsNotAsQtsTableOfCells)
{
    save(QStringLiteral("B"), false, 200);
    save(QStringLiteral("A"), true, 100);
    showView();
    HistoryList &list = *view->list();
    QAccessibleInterface *own = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(own, nullptr);
    // Without a table interface, readers reach the rows through the viewport, a List whose parent
    // is the list.
    EXPECT_EQ(own->tableInterface(), nullptr);
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list.viewport());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->role(), QAccessible::List);
    EXPECT_EQ(rows->parent()->object(), &list);
    EXPECT_GE(own->indexOfChild(rows), 0) << "the list holds its rows";

    // readOrder gives the widgets in reading order, here PINNED, A, RECENT and B.
    const QList<QWidget *> read = list.readOrder();
    ASSERT_EQ(rows->childCount(), read.size());
    ASSERT_EQ(read.size(), 4);
    for (int index = 0; index < rows->childCount(); ++index) {
        QAccessibleInterface *child = rows->child(index);
        EXPECT_EQ(child->object(), read.at(index));
        EXPECT_EQ(child->parent(), rows) << "a row's parent is the list that reads it";
        EXPECT_EQ(rows->indexOfChild(child), index);
    }
    // An index past the end gives null, and an interface that is not a child gives -1.
    EXPECT_EQ(rows->child(read.size()), nullptr);
    EXPECT_EQ(rows->indexOfChild(own), -1);
    QStringList buttons;
    // Child 3 is B's row; its button children are collected by accessible name.
    QAccessibleInterface *row = rows->child(3);
    for (int index = 0; index < row->childCount(); ++index) {
        if (row->child(index)->role() == QAccessible::Button)
            buttons << row->child(index)->text(QAccessible::Name);
    }
    EXPECT_EQ(buttons, QStringList({"Copy again", "Pin item", "Delete item"}));
}

TEST_F(HistoryViewTest, TheFirstLayoutComesInBatchesAndAPollFarDownIsLaidOutAtOnceKeepingTheScrollOffset)
{
    for (int i = 0; i < 1000; ++i)
        save(QStringLiteral("Pinned %1").arg(i), true, 5000 - i);
    showView();
    HistoryList &list = *view->list();
    // Right after show only the first batch is laid out, yet some rows already exist.
    EXPECT_FALSE(list.isLaidOutWhole()) << "the rest comes while the window shows its first rows";
    EXPECT_GT(list.rowCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.isLaidOutWhole(); }, Patience::untilHung));

    QScrollBar *bar = list.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int offset = bar->value();
    const int extent = bar->maximum();
    // With the layout whole, a poll far down is laid out at once: the offset stays and the scroll
    // range grows.
    store().record(QStringLiteral("New copy"));
    EXPECT_TRUE(list.isLaidOutWhole());
    EXPECT_EQ(bar->value(), offset);
    EXPECT_GT(bar->maximum(), extent);
}

TEST_F(HistoryViewTest, ANarrowerWindowHasEveryRowMadeMeasureItselfAgain)
{
    for (int i = 0; i < 30; ++i)
        save(QStringLiteral("Saved text number %1 ").arg(i) + QStringLiteral("that wraps ").repeated(i % 7), false,
             3600 - i);
    showView();
    HistoryList &list = *view->list();
    const auto measuredAtTheirWidth = [&] {
        const QList<HistoryRow *> rows = list.shownRows();
        return !rows.isEmpty() && std::all_of(rows.cbegin(), rows.cend(), [](HistoryRow *row) {
            // Each row's height must equal heightForWidth at its own width; an empty list counts
            // as not measured.
            return row->height() == row->heightForWidth(row->width());
        });
    };
    ASSERT_TRUE(measuredAtTheirWidth());
    const int before = list.viewport()->width();
    // Narrowing the host to 300 shrinks the viewport; rows are measured again asynchronously,
    // hence the wait.
    host->resize(300, 560);
    view->setGeometry(host->rect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.viewport()->width() < before && measuredAtTheirWidth(); },
                                Patience::untilHung));
    for (HistoryRow *row : list.shownRows())
        EXPECT_EQ(row->width(), list.viewport()->width());
}

TEST_F(HistoryViewTest, TabbingDownTheRowsBringsEachFocusedRowIntoView)
{
    for (int i = 0; i < 20; ++i)
        save(QStringLiteral("Saved text number %1").arg(i), false, 3600 - i);
    showView();
    HistoryList &list = *view->list();
    HistoryRow *first = list.shownRows().first();
    first->copyButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->copyButton()->hasFocus(); }, Patience::untilHung));
    // With three buttons per row, 36 presses move focus through about twelve rows, past the
    // visible part of the 20 items.
    for (int press = 0; press < 3 * 12; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The focused button's parent must be its row, and after each press the whole row must lie
        // inside the viewport.
        QWidget *row = QApplication::focusWidget()->parentWidget();
        ASSERT_NE(qobject_cast<HistoryRow *>(row), nullptr) << "press " << press;
        EXPECT_TRUE(list.viewport()->rect().contains(row->geometry())) << "press " << press;
    }
    // A positive offset shows that tabbing scrolled the list.
    EXPECT_GT(list.verticalScrollBar()->value(), 0);
}

// A search that keeps rows all over the list replaces the model's rows: the
// row widgets of items still in reach are taken again, not made anew, and the
// long list comes in batches again, its first screenful at once.
TEST_F(HistoryViewTest, AScatteredSearchKeepsTheRowsStillShownAndLaysOutInBatchesAgain)
{
    for (int i = 0; i < 1000; ++i)
        save(QStringLiteral("%1 %2").arg(i % 2 ? QStringLiteral("odd") : QStringLiteral("even")).arg(i), true,
             5000 - i);
    showView();
    HistoryList &list = *view->list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.isLaidOutWhole(); }, Patience::untilHung));
    // Held in a QPointer so the comparison after the search fails if the row was deleted.
    const QPointer<HistoryRow> kept = rowOf(QStringLiteral("odd 995"));
    ASSERT_NE(kept, nullptr);

    // Filtering to odd leaves odd 995 third, after 999 and 997, still in reach, while even 998
    // loses its row.
    search(QStringLiteral("odd"));
    EXPECT_EQ(rowOf(QStringLiteral("odd 995")), kept.data()) << "the row still shown was made anew";
    EXPECT_EQ(rowOf(QStringLiteral("even 998")), nullptr);
    EXPECT_FALSE(list.isLaidOutWhole()) << "the replaced rows were laid out in one pass";
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.isLaidOutWhole(); }, Patience::untilHung));
}
