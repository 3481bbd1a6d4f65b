/*
 * Tests the preferences store over a defaults domain created fresh for each test. They check what
 * an empty store reads and how a stored string that names no case is read. They check that each
 * setter writes at once and is read back by a new instance, and the order in which the change
 * notice and a setting's own signal arrive. The last test fixes the shortcut presets' raw values
 * and labels; the raw value is what the store writes.
 */
#include "models/ShortcutPreset.h"
#include "platform/DefaultsDomain.h"
#include "stores/Preferences.h"

#include <QSignalSpy>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Every key the store may write. The first test checks that each is still absent after only
// reading, so a getter that wrote its default back fails here, but only for a key listed.
const QStringList settingKeys = {
    QStringLiteral("engine"),          QStringLiteral("keepLineBreaks"),   QStringLiteral("playSound"),
    QStringLiteral("rememberSession"), QStringLiteral("clipboardHistory"), QStringLiteral("persistClipboardHistory"),
    QStringLiteral("language"),        QStringLiteral("shortcut"),         QStringLiteral("mlxTask"),
    QStringLiteral("hasSeenWelcome"),
};

class PreferencesTest : public ::testing::Test {
protected:
    // Removes the whole domain after the test body and every Preferences made in it are gone, so
    // the next test starts from an empty store.
    ~PreferencesTest() override { domain.removeDomain(); }

    // A fresh UUID, upper case and without braces, ends the name, so each fixture reads and writes
    // a domain of its own.
    DefaultsDomain domain{QStringLiteral("app.ravelond.Ravelond.test.") +
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()};
};

} // namespace

// Every getter must give its default without writing anything back, which the loop at the end
// checks key by key.
TEST_F(PreferencesTest, AnEmptyStoreGivesTheDefaultsAndStaysEmpty)
{
    Preferences preferences(domain);
    EXPECT_EQ(preferences.engine(), OCREngine::vision);
    EXPECT_TRUE(preferences.keepLineBreaks());
    EXPECT_TRUE(preferences.playSound());
    EXPECT_FALSE(preferences.rememberSession());
    EXPECT_FALSE(preferences.clipboardHistory());
    EXPECT_FALSE(preferences.persistClipboardHistory());
    EXPECT_EQ(preferences.language(), QStringLiteral("auto"));
    EXPECT_EQ(preferences.shortcut(), ShortcutPreset::controlOptionC);
    EXPECT_EQ(preferences.mlxTask(), MLXTask::text);
    EXPECT_FALSE(preferences.hasSeenWelcome());
    for (const QString &key : settingKeys)
        EXPECT_FALSE(domain.contains(key)) << key.toStdString();
}

// A stored string that is no raw value reads as the enum's first case, yet reading neither
// replaces nor removes it.
TEST_F(PreferencesTest, StringsThatNameNoCaseReadAsTheFirstCaseAndStayStoredUntilAssigned)
{
    domain.setValue(QStringLiteral("engine"), QStringLiteral("MLX"));
    domain.setValue(QStringLiteral("shortcut"), QStringLiteral("ControlShift2"));
    domain.setValue(QStringLiteral("mlxTask"), QStringLiteral("poem"));
    Preferences preferences(domain);
    EXPECT_EQ(preferences.engine(), OCREngine::vision);
    EXPECT_EQ(preferences.shortcut(), ShortcutPreset::controlOptionC);
    EXPECT_EQ(preferences.mlxTask(), MLXTask::text);
    EXPECT_EQ(domain.storedValue(QStringLiteral("engine")).toString(), QStringLiteral("MLX"));
    EXPECT_EQ(domain.storedValue(QStringLiteral("shortcut")).toString(), QStringLiteral("ControlShift2"));

    // Assigning one setting rewrites only that key: the engine now holds "vision" while the
    // shortcut keeps the string no preset has.
    preferences.setEngine(OCREngine::vision);
    EXPECT_EQ(domain.storedValue(QStringLiteral("engine")).toString(), QStringLiteral("vision"));
    EXPECT_EQ(domain.storedValue(QStringLiteral("shortcut")).toString(), QStringLiteral("ControlShift2"));
}

TEST_F(PreferencesTest, EveryAssignmentIsStoredAtOnceAndReadByTheNextInstance)
{
    {
        // The instance lives in this block only, so it is destroyed before the store is reopened,
        // and nothing read below can come from its memory.
        Preferences preferences(domain);
        preferences.setKeepLineBreaks(false);
        preferences.setEngine(OCREngine::mlx);
        preferences.setLanguage(QStringLiteral("deu"));
        preferences.setShortcut(ShortcutPreset::commandShift2);
        preferences.setMlxTask(MLXTask::table);
        preferences.setClipboardHistory(true);
        preferences.setPersistClipboardHistory(true);
        preferences.setRememberSession(true);
        preferences.setPlaySound(false);
        preferences.setHasSeenWelcome(true);
    }
    // A second DefaultsDomain opened by the same name sees only what was stored.
    DefaultsDomain reopenedDomain(domain.name());
    Preferences reopened(reopenedDomain);
    EXPECT_FALSE(reopened.keepLineBreaks()) << "the stored false wins over the registered true";
    EXPECT_EQ(reopened.engine(), OCREngine::mlx);
    EXPECT_EQ(reopened.language(), QStringLiteral("deu"));
    EXPECT_EQ(reopened.shortcut(), ShortcutPreset::commandShift2);
    EXPECT_EQ(reopened.mlxTask(), MLXTask::table);
    EXPECT_TRUE(reopened.clipboardHistory());
    EXPECT_TRUE(reopened.persistClipboardHistory());
    EXPECT_TRUE(reopened.rememberSession());
    EXPECT_FALSE(reopened.playSound());
    EXPECT_TRUE(reopened.hasSeenWelcome());
    EXPECT_EQ(reopenedDomain.storedValue(QStringLiteral("shortcut")).toString(), QStringLiteral("commandShift2"));
}

// Assigning true, which equals the default, still writes the key and emits the notice and the
// change signal once each.
TEST_F(PreferencesTest, AssigningTheCurrentValueStillStoresAndNotifies)
{
    Preferences preferences(domain);
    QSignalSpy notices(&preferences, &Preferences::aboutToChange);
    QSignalSpy changes(&preferences, &Preferences::playSoundChanged);

    preferences.setPlaySound(true);

    EXPECT_TRUE(domain.contains(QStringLiteral("playSound")));
    EXPECT_EQ(notices.count(), 1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toBool(), true);
}

// The notice runs while the property still reads the old preset. The shortcut signal runs once the
// property and the stored key both hold the new one. Each lambda records what it sees, and the
// expected list fixes that order.
TEST_F(PreferencesTest, TheChangeNoticeComesFirstAndTheSettingsSignalOnceTheValueIsStored)
{
    Preferences preferences(domain);
    QStringList events;
    QObject::connect(&preferences, &Preferences::aboutToChange, [&] {
        events.append(QStringLiteral("notice, property %1").arg(preferences.shortcut().rawValue()));
    });
    QObject::connect(&preferences, &Preferences::shortcutChanged, [&](ShortcutPreset value) {
        events.append(QStringLiteral("signal %1, property %2, stored %3")
                          .arg(value.rawValue(), preferences.shortcut().rawValue(),
                               domain.value(QStringLiteral("shortcut")).toString()));
    });

    preferences.setShortcut(ShortcutPreset::controlShift2);

    EXPECT_EQ(events,
              (QStringList{QStringLiteral("notice, property controlOptionC"),
                           QStringLiteral("signal controlShift2, property controlShift2, stored controlShift2")}));
}

// allCases gives three presets in a fixed order. Labels are compared as UTF-8 bytes, so any change
// of character or separator fails.
TEST(ShortcutPresetTest, RawValuesAndLabelsAreExact)
{
    const QList<ShortcutPreset> presets = ShortcutPreset::allCases();
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets[0].rawValue(), QStringLiteral("controlOptionC"));
    EXPECT_EQ(presets[1].rawValue(), QStringLiteral("controlShift2"));
    EXPECT_EQ(presets[2].rawValue(), QStringLiteral("commandShift2"));
    EXPECT_EQ(presets[0].label().toUtf8(), QByteArray("Ctrl+Alt+C"));
    EXPECT_EQ(presets[1].label().toUtf8(), QByteArray("Ctrl+Shift+2"));
    EXPECT_EQ(presets[2].label().toUtf8(), QByteArray("Super+Shift+2"));
    for (ShortcutPreset preset : presets) {
        EXPECT_EQ(ShortcutPreset::fromRawValue(preset.rawValue()), preset);
        EXPECT_EQ(preset.id(), preset.rawValue());
    }
    // fromRawValue matches case exactly, so a lower-cased raw value finds nothing, and neither
    // does an empty string.
    EXPECT_FALSE(ShortcutPreset::fromRawValue(u"controloptionc").has_value());
    EXPECT_FALSE(ShortcutPreset::fromRawValue(u"").has_value());
}
