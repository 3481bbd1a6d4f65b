/*
 * Tests HistoryListModel::present, which lays a list of clipboard items out as item rows under
 * header rows. The tests expect it to tell its views each change as inserts, removes, moves and
 * data changes, never as a reset. Helpers build items from letters and read the rows back as a
 * string. A reused hash keeps each letter the same item across lists. One table pins exact signal
 * counts per kind of change. A second test checks where a long diff turns into one replaced
 * stretch. A seeded random run checks every step with QAbstractItemModelTester.
 */
#include "views/HistoryListModel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kind = HistoryListModel::Kind;

// What the model told its views, by kind of change.
struct Told {
    int inserted = 0;
    int removed = 0;
    int moved = 0;
    int changed = 0;
    int reset = 0;

    // Counts emissions, not rows. "a search narrows" removes a, c and e, which are not adjacent,
    // so it counts 3. "everything cleared" drops all six rows, headers included, in one signal and
    // counts 1.
    explicit Told(HistoryListModel &model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this] { ++inserted; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this] { ++removed; });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this] { ++moved; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this] { ++changed; });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++reset; });
    }
};

// Items named by letters, oldest last; capitals are pinned.
QList<ClipboardHistoryItem> itemsNamed(const QString &names, QHash<QChar, ClipboardHistoryItem> &known)
{
    QList<ClipboardHistoryItem> items;
    for (const QChar name : names) {
        const QChar letter = name.toLower();
        // The first spelling of a letter creates its item and stores it, so later lists get the
        // same item back and the model can match it by identity.
        auto item = known.constFind(letter);
        if (item == known.cend())
            item = known.insert(letter, ClipboardHistoryItem(QString(letter), QDateTime::currentDateTimeUtc()));
        ClipboardHistoryItem shown = *item;
        // Only this copy takes its pin state from the case of the letter, so one item can be
        // pinned in one list and unpinned in the next.
        shown.isPinned = name.isUpper();
        items.append(shown);
    }
    // Pinned items go first and each group keeps its order, so "abC" becomes C, a, b.
    std::stable_partition(items.begin(), items.end(), [](const ClipboardHistoryItem &item) { return item.isPinned; });
    return items;
}

// The rows as read: headers' titles in brackets, items by their letter.
QString read(const HistoryListModel &model)
{
    QString rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString text = model.data(model.index(row)).toString();
        // Any row whose kind is not item is a header, so "[PINNED]c[RECENT]ab" is a header, one
        // item, a header and two items.
        rows += model.at(row).kind == Kind::item ? text : QLatin1Char('[') + text + QLatin1Char(']');
    }
    return rows;
}

} // namespace

TEST(HistoryListModelTest, EachChangeIsToldAsTheRowsThatLeftMovedOrCameAndNeverAsAReset)
{
    // Each case presents before, then after, and compares the signals of the second present only.
    // The counts are exact, so extra signals fail a case even when the final rows are right. With
    // only unpinned items there is a single SAVED header; with both kinds there are PINNED and
    // RECENT.
    const struct {
        const char *change;
        QString before;
        QString after;
        QString rows;
        int inserted, removed, moved, changed;
    } cases[] = {
        {"a poll adds a copy and drops the oldest", "abc", "xab", "[SAVED]xab", 1, 1, 0, 0},
        {"the oldest pinned", "abc", "Cab", "[PINNED]c[RECENT]ab", 1, 0, 1, 2},
        {"the newest of many pinned unpinned: one row moves down, not the rest", "ABCDEFxy", "BCDEFaxy",
         "[PINNED]bcdef[RECENT]axy", 0, 0, 1, 1},
        {"the oldest copied again: one row moves up", "abcdef", "fabcde", "[SAVED]fabcde", 0, 0, 1, 0},
        {"a search narrows", "abcdef", "bdf", "[SAVED]bdf", 0, 3, 0, 0},
        {"the search cleared", "bdf", "abcdef", "[SAVED]abcdef", 3, 0, 0, 0},
        {"the last pinned unpinned: its header goes", "Abc", "abc", "[SAVED]abc", 0, 1, 1, 2},
        {"everything cleared", "ABcd", "", "", 0, 1, 0, 0},
        {"nothing changed", "ABcd", "ABcd", "[PINNED]ab[RECENT]cd", 0, 0, 0, 0},
    };
    for (const auto &change : cases) {
        // A fresh map per case, so no item carries over from the last case.
        QHash<QChar, ClipboardHistoryItem> known;
        HistoryListModel model;
        model.present(itemsNamed(change.before, known));
        // Connected only after the first present, so the counts cover just the move from before to
        // after.
        const Told told(model);
        model.present(itemsNamed(change.after, known));
        EXPECT_EQ(read(model), change.rows) << change.change;
        EXPECT_EQ(told.inserted, change.inserted) << change.change;
        EXPECT_EQ(told.removed, change.removed) << change.change;
        EXPECT_EQ(told.moved, change.moved) << change.change;
        EXPECT_EQ(told.changed, change.changed) << change.change;
        EXPECT_EQ(told.reset, 0) << change.change;
        // Rebuilding the list from the same map returns the same items, so equality checks that
        // the model holds exactly the wanted items in the wanted order.
        EXPECT_EQ(model.items(), itemsNamed(change.after, known)) << change.change;
    }
}

TEST(HistoryListModelTest, AChangeOfMoreThanSixteenStepsIsToldAsItsStretchReplaced)
{
    // Every other of 40 items goes: one run of leaving rows each.
    for (const int gone : {16, 17}) {
        QHash<QChar, ClipboardHistoryItem> known;
        // Forty distinct single characters, so each position is its own item.
        QString names = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789#$%&");
        HistoryListModel model;
        model.present(itemsNamed(names, known));
        // This blanks positions 1, 3, 5 and so on. With 16 gone, these are positions 1 through 31,
        // and removing them leaves sixteen separate gaps. At 16 each gap is its own removal. At 17
        // the steps pass the limit the test name gives, so the model must remove the stretch once
        // and insert its survivors once.
        for (int index = 0; index < gone; ++index)
            names[2 * index + 1] = QLatin1Char(' ');
        names.remove(QLatin1Char(' '));
        const Told told(model);
        model.present(itemsNamed(names, known));
        EXPECT_EQ(model.items(), itemsNamed(names, known)) << gone;
        EXPECT_EQ(told.removed, gone == 16 ? 16 : 1) << gone;
        EXPECT_EQ(told.inserted, gone == 16 ? 0 : 1) << gone;
    }
}

TEST(HistoryListModelTest, AnyChangeEndsInTheRowsWantedWithEveryStepConsistent)
{
    // A fixed seed makes the 300 rounds the same on every run, so a failing round can be
    // reproduced.
    QRandomGenerator random(33);
    QHash<QChar, ClipboardHistoryItem> known;
    HistoryListModel model;
    // Checks every signal against the rows, and the persistent indexes across them; a fault is fatal.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QString names;
    for (int round = 0; round < 300; ++round) {
        // Every tenth round builds a new list. Each letter is kept with chance 2/3, and a kept
        // letter is pinned as a capital with chance 1/4. The list is then shuffled.
        if (round % 10 == 0) {
            // A new list altogether.
            names.clear();
            for (const QChar letter : letters) {
                if (random.bounded(3) > 0)
                    names += random.bounded(4) == 0 ? letter.toUpper() : letter;
            }
            std::shuffle(names.begin(), names.end(), random);
        } else {
            // A few edits: one gone, one come, one pinned or unpinned and moved up.
            const auto somewhere = [&] { return qsizetype(random.bounded(int(names.size()) + 1)); };
            if (!names.isEmpty())
                names.remove(somewhere() % names.size(), 1);
            const QChar letter = letters.at(random.bounded(int(letters.size())));
            // The check ignores case, so each letter appears at most once, pinned or not.
            if (!names.contains(letter, Qt::CaseInsensitive))
                names.insert(somewhere(), letter);
            if (!names.isEmpty()) {
                const qsizetype from = somewhere() % names.size();
                const QChar moved = names.at(from);
                names.remove(from, 1);
                // The picked letter flips its pin state and goes to the front. itemsNamed then
                // sorts pinned items ahead of the rest.
                names.prepend(moved.isUpper() ? moved.toLower() : moved.toUpper());
            }
        }
        const QList<ClipboardHistoryItem> wanted = itemsNamed(names, known);
        model.present(wanted);
        ASSERT_EQ(model.items(), wanted) << "round " << round;
        // Pinned items come first, so the first item tells whether any is pinned and the last
        // whether any is unpinned.
        const bool pinned = !wanted.isEmpty() && wanted.first().isPinned;
        const bool recent = !wanted.isEmpty() && !wanted.last().isPinned;
        // Each group present adds one header. For example, 2 pinned and 3 recent give 7 rows, and
        // 3 unpinned alone give 4 rows with the SAVED header.
        ASSERT_EQ(model.rowCount(), wanted.size() + (pinned ? 1 : 0) + (recent ? 1 : 0));
    }
}
