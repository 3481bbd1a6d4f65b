/*
 * Drives the settings window end to end through the tray menu with real pointer clicks. It then
 * checks both the live effect of the chosen hot key and the settings file on disk. A helper
 * process holds one chord first, so picking that chord shows the conflict caption and picking
 * another hides it. The settings file is removed before launch and read back just after it, and
 * the final comparison expects exactly four keys to differ from that reading.
 */
#include "support/DesktopTools.h"
#include "support/Patience.h"
#include "support/TessdataFolder.h"
#include "support/TrayDock.h"

#include "app/AppComposition.h"
#include "app/AppDelegate.h"
#include "app/StatusBarController.h"
#include "app/WindowController.h"
#include "models/TrovError.h"
#include "platform/AppDirectories.h"
#include "stores/Preferences.h"
#include "views/PreferencesView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens the pop-up with a click and clicks the item, as a user picks one.
bool pick(QComboBox &picker, const QString &text)
{
    DesktopTools::click(picker);
    QAbstractItemView *list = picker.view();
    // Recomputed on each call, because the item's place on screen moves while the pop-up settles.
    const auto itemCentre = [&] {
        const QRect item = list->visualRect(list->model()->index(picker.findText(text), 0));
        return list->viewport()->mapToGlobal(item.center());
    };
    // The pop-up may still be sliding into place: click once the item stays put.
    if (!QTest::qWaitFor(
            [&] {
                if (!list->isVisible())
                    return false;
                const QPoint at = itemCentre();
                // Two readings 100 ms apart must agree before the item is clicked.
                QTest::qWait(100);
                return list->isVisible() && itemCentre() == at;
            },
            Patience::untilHung))
        return false;
    DesktopTools::click(itemCentre());
    // Done only when the pop-up has closed and the picker shows the text.
    return QTest::qWaitFor([&] { return !list->isVisible() && picker.currentText() == text; }, Patience::untilHung);
}

QVariantMap storedSettings()
{
    // Reads the INI file directly, each value as a string, so the comparison sees what is on disk;
    // a false flag reads as "false".
    QSettings file(AppDirectories::defaultsDomainFile(QString::fromLatin1(AppDirectories::bundleIdentifier)),
                   QSettings::IniFormat);
    QVariantMap values;
    for (const QString &key : file.allKeys())
        values.insert(key, file.value(key).toString());
    return values;
}

} // namespace

TEST(PreferencesDesktopTest, SettingsOpenedFromTheTrayStoreExactlyWhatWasClickedAndTheShortcutFollows)
{
    // Three languages are installed, and the picker is later expected to list four entries.
    const TessdataFolder languages({QStringLiteral("deu"), QStringLiteral("eng"), QStringLiteral("fra")});
    // With no settings file at the start, the later reading holds only what launch writes.
    QFile::remove(AppDirectories::defaultsDomainFile(QString::fromLatin1(AppDirectories::bundleIdentifier)));
    // Another application holds Super+Shift+2.
    QProcess holder;
    // The spy is connected before the start, so the helper's first output cannot be missed.
    QSignalSpy said(&holder, &QProcess::readyReadStandardOutput);
    holder.start(qEnvironmentVariable("RAVELOND_TEST_BINARY_DIR") + QStringLiteral("/hold_hot_key"),
                 {QStringLiteral("commandShift2")});
    ASSERT_TRUE(said.wait(Patience::untilHung));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), QByteArray("held"));

    ASSERT_TRUE(QTest::qWaitFor(TrayDock::isUp, Patience::untilHung));
    AppComposition composition;
    AppDelegate delegate(composition.modelDependencies(), composition.shellDependencies(),
                         CommandLineOptions::parse({QStringLiteral("ravelond")}));
    AppModel &model = delegate.model();
    model.settings().setHasSeenWelcome(true);
    delegate.launch();
    const QVariantMap before = storedSettings();

    StatusBarController &status = *delegate.statusBar();
    const QRect icon = TrayDock::dockedGeometry(status.item());
    ASSERT_FALSE(icon.isEmpty()) << "never docked";
    // Button 3 is a right click, which opens the tray menu.
    DesktopTools::click(icon.center(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.menu()->isVisible(); }, Patience::untilHung));
    QAction *settings = nullptr;
    // Looks through every action for the one labelled exactly "Settings…"; if several match, the
    // last one wins.
    for (QAction *action : status.menu()->actions()) {
        if (action->text() == QStringLiteral("Settings…"))
            settings = action;
    }
    ASSERT_NE(settings, nullptr);
    DesktopTools::click(status.menu()->mapToGlobal(status.menu()->actionGeometry(settings).center()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return delegate.windows().preferencesWindow() && delegate.windows().preferencesWindow()->isVisible(); },
        Patience::untilHung));
    QWidget &window = *delegate.windows().preferencesWindow();
    // The window manager places the window after it is mapped: click once it has settled.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, Patience::untilHung));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QPoint at = window.mapToGlobal(QPoint());
            QTest::qWait(100);
            return window.mapToGlobal(QPoint()) == at;
        },
        Patience::untilHung));
    auto &language = *window.findChild<QComboBox *>(QStringLiteral("languagePicker"));
    // The language list fills after the window is shown, so its entries are awaited before a pick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return language.count() == 4; }, Patience::untilHung));

    ASSERT_TRUE(pick(*window.findChild<QComboBox *>(QStringLiteral("enginePicker")), QStringLiteral("Local MLX")));
    auto &shortcut = *window.findChild<QComboBox *>(QStringLiteral("shortcutPicker"));
    QWidget &conflict = *window.findChild<QWidget *>(QStringLiteral("conflictCaption"));
    EXPECT_FALSE(conflict.isVisible());
    ASSERT_TRUE(pick(shortcut, QStringLiteral("Super+Shift+2")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return conflict.isVisible(); }, Patience::untilHung))
        << "the taken chord is reported";
    ASSERT_TRUE(pick(shortcut, QStringLiteral("Ctrl+Shift+2")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !conflict.isVisible(); }, Patience::untilHung));
    ASSERT_TRUE(pick(language, QStringLiteral("German")));

    auto &history = *window.findChild<QCheckBox *>(QStringLiteral("clipboardHistory"));
    auto &browse = *window.findChild<QPushButton *>(QStringLiteral("browseHistory"));
    // Scrolls the check box into view with a 100-pixel vertical margin before its screen point is
    // taken.
    window.findChild<QScrollArea *>(QStringLiteral("generalTab"))->ensureWidgetVisible(&history, 0, 100);
    // Eight pixels in from its left and half its height down; the same point is clicked twice to
    // switch the setting on and off again.
    const QPoint box = history.mapToGlobal(QPoint(8, history.height() / 2));
    DesktopTools::click(box);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browse.isVisible() && model.settings().clipboardHistory(); },
                                Patience::untilHung));
    DesktopTools::click(box);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browse.isVisible() && !model.settings().clipboardHistory(); },
                                Patience::untilHung));

    // The new chord is the program's hot key now: it starts a capture, which
    // stops at once for the local engine that is not installed.
    DesktopTools::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+2")});
    // The chord now starts a capture, which fails at once because the chosen engine is not
    // installed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.phase().kind() == CapturePhase::failed; }, Patience::untilHung));
    EXPECT_EQ(model.lastError(), TrovError::of(TrovError::mlxNotReady).errorDescription());

    // The expected file is the launch reading with exactly these four values replaced;
    // clipboardHistory ends false after the two clicks.
    QVariantMap expected = before;
    expected.insert(QStringLiteral("engine"), QStringLiteral("mlx"));
    expected.insert(QStringLiteral("shortcut"), QStringLiteral("controlShift2"));
    expected.insert(QStringLiteral("language"), QStringLiteral("deu"));
    expected.insert(QStringLiteral("clipboardHistory"), QStringLiteral("false"));
    EXPECT_EQ(storedSettings(), expected);
    holder.closeWriteChannel();
    // The helper is expected to exit within five seconds of its input closing.
    EXPECT_TRUE(holder.waitForFinished(5000));
}
