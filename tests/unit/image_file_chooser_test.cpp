/*
 * Tests a shared image file dialog that is driven through static calls. choose() opens the dialog,
 * or hands a new request to the one already open, and dialog() returns that open dialog until it
 * closes. The first test checks three things: only one dialog is visible, its filter list starts
 * with every image type together, and an accepted file reaches only the latest callback. The
 * second checks which folder the dialog starts in as the last used folder, and then the home
 * Pictures folder, are taken away.
 */
#include "support/ImageFixtures.h"
#include "support/Patience.h"
#include "support/TestEnvironment.h"

#include "views/ImageFileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <gtest/gtest.h>

TEST(ImageFileChooserTest, OneDialogAtATimeOpensOnEveryImageTypeAndHandsTheChoiceToTheLatestRequest)
{
    // Each callback appends to its own list, so the test can tell which of the two requests
    // received the chosen path.
    QStringList first;
    QStringList latest;
    ImageFileChooser::choose([&](const QString &path) { first << path; });
    ImageFileChooser::choose([&](const QString &path) { latest << path; });
    QFileDialog *dialog = ImageFileChooser::dialog();
    ASSERT_NE(dialog, nullptr);
    // Counts the visible top-level file dialogs. After two choose() calls there must still be
    // exactly one.
    int shown = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        shown += qobject_cast<QFileDialog *>(window) && window->isVisible();
    EXPECT_EQ(shown, 1) << "a second request brings the open dialog forward";

    // Every readable type together, selected, then each type alone.
    const QStringList filters = dialog->nameFilters();
    // The list must hold at least the combined entry plus more than two single-type entries.
    ASSERT_GT(filters.size(), 3);
    EXPECT_EQ(dialog->selectedNameFilter(), filters.first());
    EXPECT_TRUE(filters.first().startsWith(QStringLiteral("Images (")));
    for (const char *pattern : {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp", "*.tiff", "*.webp", "*.heic"})
        EXPECT_TRUE(filters.first().contains(QLatin1String(pattern))) << pattern;
    for (const QString &single : filters.mid(1))
        EXPECT_FALSE(single.startsWith(QStringLiteral("Images"))) << single.toStdString();

    // A real PNG is written first, so the dialog selects an existing file before accept runs.
    const QString picture = TestEnvironment::temporaryDirectory() + QStringLiteral("/choice.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Wren"), 40).save(picture));
    dialog->selectFile(picture);
    // accept is invoked as a slot on the dialog itself, which hands the selected path to the
    // pending callback.
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_EQ(latest, QStringList{picture});
    EXPECT_TRUE(first.isEmpty());
    // The dialog closes itself after accepting; Patience::untilHung only bounds how long the test
    // waits for that.
    EXPECT_TRUE(QTest::qWaitFor([] { return ImageFileChooser::dialog() == nullptr; }, Patience::untilHung));
}

TEST(ImageFileChooserTest, OpensWhereTheLastImageWasChosenElseInPicturesElseAtHome)
{
    // Makes a Pictures folder under home and a separate folder, so each fallback step has a real
    // directory to find and later lose.
    const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
    const QString elsewhere = TestEnvironment::temporaryDirectory() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString picture = elsewhere + QStringLiteral("/choice.png");
    ASSERT_TRUE(ImageFixtures::text(QStringLiteral("Wren"), 40).save(picture));

    ImageFileChooser::choose([](const QString &) {});
    QFileDialog *dialog = ImageFileChooser::dialog();
    ASSERT_NE(dialog, nullptr);
    // A fresh dialog must open in whatever startFolder() reports at that moment.
    EXPECT_EQ(dialog->directory().absolutePath(), ImageFileChooser::startFolder());
    dialog->selectFile(picture);
    QMetaObject::invokeMethod(dialog, "accept");
    // The folder that held the accepted file becomes the next start folder.
    EXPECT_EQ(ImageFileChooser::startFolder(), elsewhere);

    ASSERT_TRUE(QDir(elsewhere).removeRecursively());
    EXPECT_EQ(ImageFileChooser::startFolder(), pictures) << "the last folder is gone";
    ASSERT_TRUE(QDir(pictures).removeRecursively());
    EXPECT_EQ(ImageFileChooser::startFolder(), QDir::homePath()) << "no Pictures folder";
    EXPECT_TRUE(QTest::qWaitFor([] { return ImageFileChooser::dialog() == nullptr; }, Patience::untilHung));
}
