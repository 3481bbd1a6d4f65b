/*
 * Drives the preferences view as a user would, inside a window of the preferences size, over a
 * model fixture whose screen permission and file reveal are test doubles. A test calls build to
 * make the fixture, window and view, then show to wait for the installed languages to be listed.
 * TearDown shuts the engine setup down before the window and fixture are released; tests that loop
 * over cases call it between cases. Widgets are found by object name, so the names the view gives
 * its controls are part of what is tested.
 */
#include "doubles/FakePermission.h"
#include "doubles/RecordingAnnouncer.h"
#include "doubles/RecordingFileReveal.h"
#include "support/Await.h"
#include "support/ChildProcessTest.h"
#include "support/FeedbackModelFixture.h"
#include "support/MLXTestRoot.h"
#include "support/Patience.h"
#include "support/TessdataFolder.h"
#include "support/TestFiles.h"

#include "app/WindowController.h"
#include "models/RecognitionLanguageName.h"
#include "services/MLXPaths.h"
#include "services/MLXSetup.h"
#include "support/design/DesignAccessibility.h"
#include "views/LocalEngineTab.h"
#include "views/PreferencesView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Screen access that is granted as soon as it is asked for.
class GrantingPermission : public FakePermission {
public:
    // Counts each request and grants at once, so a test can tell whether the button asked and
    // whether the view read the permission again afterwards.
    void requestPermission() override
    {
        ++requests;
        granted = true;
    }
};

// The items' visible texts in order; the codes behind them are read through itemData.
QStringList itemTexts(const QComboBox &picker)
{
    QStringList texts;
    for (int index = 0; index < picker.count(); ++index)
        texts.append(picker.itemText(index));
    return texts;
}

// Picks an item as a user does with the keyboard: opens the pop-up, moves to the item, presses Return.
void pick(QComboBox &picker, const QString &text)
{
    // Goes through the pop-up's list and Return, so the picker changes its choice the way a user's
    // pick does, not through setCurrentIndex on the picker.
    picker.showPopup();
    QAbstractItemView *list = picker.view();
    list->setCurrentIndex(list->model()->index(picker.findText(text), 0));
    QTest::keyClick(list, Qt::Key_Return);
}

void click(QAbstractButton &button)
{
    // Clicks 6 pixels in from the left edge at half height, a point inside a check box's indicator
    // as well as inside a push button.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(6, button.height() / 2));
}

class PreferencesViewTest : public ChildProcessTest {
protected:
    // Shuts the setup down and waits for it while the model still exists, then deletes the window,
    // which owns the view, before the fixture it reads. Both pointers are reset, so a later call
    // after a loop's own TearDown skips the shutdown, and build can start over.
    void TearDown() override
    {
        if (fixture)
            await(setup().shutdown());
        window.reset();
        fixture.reset();
        ChildProcessTest::TearDown();
    }

    // The model, with the engine installed unless `installed` is false.
    void build(bool installed = true, const FeedbackModelFixture::Adjust &more = {})
    {
        // Points the model at the shared permission and reveal doubles. Removing the ready marker
        // makes the engine read as not installed. `more` then adjusts the dependencies further for
        // a single test.
        fixture = std::make_unique<FeedbackModelFixture>([&](AppModel::Dependencies &dependencies) {
            dependencies.platform.permission = &permission;
            dependencies.fileReveal = &reveal;
            if (!installed)
                QFile::remove(MLXPaths::readyMarker());
            if (more)
                more(dependencies);
        });
        window = std::make_unique<QWidget>();
        // The window is given the fixed preferences size, so the pages lay out as they do in the
        // program.
        window->setFixedSize(WindowController::preferencesSize);
        // The window owns the view, so resetting the window deletes it; `view` dangles from then
        // until the next build.
        view = new PreferencesView(fixture->model(), fixture->settings(), setup(), window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    }

    // Shows the window and waits for its languages. A listing that finished
    // before the wait began (it may, on a busy machine) has already been
    // signalled: QSignalSpy::wait waits for the next one.
    void show()
    {
        // The spy is made before the window shows, so a listing that ends during show is already
        // recorded.
        QSignalSpy listed(view, &PreferencesView::languagesListed);
        window->show();
        ASSERT_TRUE(!listed.isEmpty() || listed.wait(Patience::untilHung));
    }

    // The raw bytes of the settings file, so comparing two reads catches any write, even one that
    // stores the same value again.
    QByteArray settingsFile() const { return contents(fixture->defaults().filePath()); }

    // Shown whenever its tab is: not hidden of its own.
    bool shown(const QString &name) const { return !named(name).isHidden(); }

    // Throws instead of returning null, so a renamed or missing widget fails the test with its
    // name; gtest reports the exception as a failure.
    template <typename Widget = QWidget>
    Widget &named(const QString &name) const
    {
        auto *widget = view->findChild<Widget *>(name);
        if (!widget)
            throw std::runtime_error("no widget named " + name.toStdString());
        return *widget;
    }

    QString status() const { return setup().status(); }
    MLXSetup &setup() const { return fixture->model().mlxSetup(); }

    // Three languages are installed unless a test makes a TessdataFolder of its own.
    TessdataFolder languages{{QStringLiteral("deu"), QStringLiteral("eng"), QStringLiteral("fra")}};
    GrantingPermission permission;
    RecordingFileReveal reveal;
    std::unique_ptr<FeedbackModelFixture> fixture;
    std::unique_ptr<QWidget> window;
    PreferencesView *view = nullptr;
};

} // namespace

// A code with an underscore suffix names the language and spells out the suffix in brackets, and a
// "script/" code is named as a script. A code with an unknown base, or with an unknown suffix, is
// returned whole, and an empty code stays empty.
TEST(RecognitionLanguageNameTest, NamesTheLanguageAndSpellsOutWhatFollowsIt)
{
    const struct {
        const char *code;
        const char *name;
    } cases[] = {
        {"eng", "English"},
        {"deu", "German"},
        {"es", "Spanish"},
        {"grc", "Ancient Greek"},
        {"chi_sim", "Chinese (Simplified)"},
        {"chi_tra", "Chinese (Traditional)"},
        {"chi_sim_vert", "Chinese (Simplified, vertical)"},
        {"aze_cyrl", "Azerbaijani (Cyrillic)"},
        {"srp_latn", "Serbian (Latin)"},
        {"deu_latf", "German (Fraktur)"},
        {"ita_old", "Italian (Old)"},
        {"script/Latin", "Latin script"},
        {"script/HanT_vert", "Han Traditional script (vertical)"},
        {"script/Canadian_Aboriginal", "Canadian Aboriginal script"},
        {"enm", "enm"},
        {"qqq_sim", "qqq_sim"},
        {"", ""},
    };
    for (const auto &example : cases)
        EXPECT_EQ(RecognitionLanguageName::of(QString::fromUtf8(example.code)), QString::fromUtf8(example.name))
            << example.code;
}

// "osd" is installed but never offered. The other languages keep their listed order after the
// automatic entry, whose code is "auto". With nothing installed, only the automatic entry is
// offered.
TEST_F(PreferencesViewTest, TheLanguagePickerOffersTheInstalledLanguagesWithoutScriptDetection)
{
    const struct {
        QStringList installed;
        QStringList texts;
        QStringList codes;
    } cases[] = {
        {{QStringLiteral("deu"), QStringLiteral("eng"), QStringLiteral("osd"), QStringLiteral("script/Latin")},
         {QStringLiteral("Detect automatically"), QStringLiteral("German"), QStringLiteral("English"),
          QStringLiteral("Latin script")},
         {QStringLiteral("auto"), QStringLiteral("deu"), QStringLiteral("eng"), QStringLiteral("script/Latin")}},
        {{}, {QStringLiteral("Detect automatically")}, {QStringLiteral("auto")}},
    };
    for (const auto &example : cases) {
        const TessdataFolder installed(example.installed);
        build();
        auto &picker = named<QComboBox>(QStringLiteral("languagePicker"));
        // Before the listing ends, the picker holds only the automatic entry.
        EXPECT_EQ(itemTexts(picker), QStringList{QStringLiteral("Detect automatically")}) << "before the listing";
        show();
        EXPECT_EQ(itemTexts(picker), example.texts);
        QStringList codes;
        for (int index = 0; index < picker.count(); ++index)
            codes.append(picker.itemData(index).toString());
        EXPECT_EQ(codes, example.codes);
        EXPECT_EQ(picker.currentText(), QStringLiteral("Detect automatically"));
        // Ends this case's model and window so that the next build starts with its own
        // TessdataFolder.
        TearDown();
    }
}

TEST_F(PreferencesViewTest, OpeningClosingSwitchingTabsOrTheModelChangingNeverWritesASetting)
{
    build();
    // "ita" is stored but not installed, so the picker cannot show it. If the picker showed
    // another language instead, that change would write a setting.
    fixture->settings().setLanguage(QStringLiteral("ita")); // stored, but not installed
    // Makes the model busy while the window opens, so the controls are built locked.
    fixture->select();                                      // busy while the window opens
    const QByteArray before = settingsFile();
    ASSERT_FALSE(before.isEmpty());
    // Any setter would emit aboutToChange, and the Python path has its own signal, so these two
    // spies cover every write the view could make.
    QSignalSpy writes(&fixture->settings(), &Preferences::aboutToChange);
    QSignalSpy pythonWrites(&setup(), &MLXSetup::pythonPathChanged);
    auto &tabs = named<QTabWidget>(QStringLiteral("tabs"));
    auto &language = named<QComboBox>(QStringLiteral("languagePicker"));
    for (int round = 0; round < 2; ++round) {
        show();
        // The automatic entry and the three installed languages.
        EXPECT_EQ(language.count(), 4);
        EXPECT_EQ(language.currentIndex(), -1) << "a language that is not offered shows no pick";
        // Clicks each tab's centre so that both pages are shown and hidden again, twice over.
        QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(1).center());
        ASSERT_EQ(tabs.currentIndex(), 1);
        QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(0).center());
        window->hide();
    }
    // The conflict turns on and off again, and then the busy phase ends. None of these model
    // changes may reach the settings.
    fixture->model().setShortcutConflict(true);
    fixture->model().setShortcutConflict(false);
    fixture->model().cancel(); // busy no more
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture->model().phase().isBusy(); }, Patience::untilHung));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(pythonWrites.count(), 0);
    EXPECT_EQ(settingsFile(), before);
    EXPECT_EQ(fixture->settings().language(), QStringLiteral("ita"));

    // A change made elsewhere is shown, not written back a second time.
    fixture->settings().setEngine(OCREngine::mlx);
    fixture->settings().setLanguage(QStringLiteral("fra"));
    EXPECT_EQ(writes.count(), 2);
    EXPECT_EQ(named<QComboBox>(QStringLiteral("enginePicker")).currentText(), QStringLiteral("Local MLX"));
    EXPECT_EQ(language.currentText(), QStringLiteral("French"));

    // A user's pick does write: the language is stored as its code, and the shortcut as the
    // preset's raw value, not the label picked.
    show();
    pick(language, QStringLiteral("English"));
    EXPECT_EQ(fixture->settings().language(), QStringLiteral("eng"));
    EXPECT_EQ(fixture->defaults().storedValue(QStringLiteral("language")).toString(), QStringLiteral("eng"));
    pick(named<QComboBox>(QStringLiteral("shortcutPicker")), QStringLiteral("Super+Shift+2"));
    EXPECT_EQ(fixture->defaults().storedValue(QStringLiteral("shortcut")).toString(), QStringLiteral("commandShift2"));
}

// Only the controls that change the next recognition are locked while busy. The others stay usable
// throughout, and all of them are usable again once the phase ends.
TEST_F(PreferencesViewTest, WhileBusyOnlyWhatChangesTheNextRecognitionIsLockedOut)
{
    build();
    show();
    const QStringList lockedOut{QStringLiteral("enginePicker"),   QStringLiteral("shortcutPicker"),
                                QStringLiteral("languagePicker"), QStringLiteral("keepLineBreaks"),
                                QStringLiteral("installButton"),  QStringLiteral("mlxTask")};
    const QStringList usable{QStringLiteral("playSound"),        QStringLiteral("rememberSession"),
                             QStringLiteral("clipboardHistory"), QStringLiteral("permissionButton"),
                             QStringLiteral("pythonPath"),       QStringLiteral("choosePython"),
                             QStringLiteral("showModelFiles")};
    // First busy, through select, then idle again, through cancel, waiting until the phase is no
    // longer busy.
    for (const bool busy : {true, false}) {
        if (busy) {
            fixture->select();
        } else {
            fixture->model().cancel();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture->model().phase().isBusy(); }, Patience::untilHung));
        }
        // A page hidden behind the other follows when it shows.
        auto &tabs = named<QTabWidget>(QStringLiteral("tabs"));
        // Each page is shown in turn. Only visible controls are checked, so a control on the
        // hidden page is checked when its own page shows.
        for (const int page : {0, 1}) {
            tabs.setCurrentIndex(page);
            const char *when = busy ? " while busy" : " after";
            for (const QString &name : lockedOut) {
                if (named(name).isVisible()) {
                    EXPECT_EQ(named(name).isEnabled(), !busy) << name.toStdString() << when;
                }
            }
            for (const QString &name : usable) {
                if (named(name).isVisible()) {
                    EXPECT_TRUE(named(name).isEnabled()) << name.toStdString() << when;
                }
            }
        }
        tabs.setCurrentIndex(0);
    }
}

TEST_F(PreferencesViewTest, KeepingHistoryIsShownButLockedWhileHistoryIsOffAndOneClickTurnsItOn)
{
    build();
    int opened = 0;
    fixture->model().onHistory = [&] { ++opened; };
    // Keeping history is stored as on while history itself is off. The box shows as checked but
    // locked, and the browse button is hidden.
    fixture->settings().setPersistClipboardHistory(true);
    show();
    auto &history = named<QCheckBox>(QStringLiteral("clipboardHistory"));
    auto &persist = named<QCheckBox>(QStringLiteral("persistClipboardHistory"));
    auto &browse = named<QPushButton>(QStringLiteral("browseHistory"));
    EXPECT_FALSE(persist.isEnabled());
    EXPECT_TRUE(persist.isChecked());
    EXPECT_FALSE(browse.isVisible());

    // One click turns history on, which unlocks the kept setting unchanged and shows the browse
    // button.
    click(history);
    EXPECT_TRUE(fixture->settings().clipboardHistory());
    EXPECT_TRUE(persist.isEnabled());
    EXPECT_TRUE(persist.isChecked());
    EXPECT_TRUE(browse.isVisible());
    click(browse);
    // The browse button calls the model's onHistory once per click.
    EXPECT_EQ(opened, 1);
}

TEST_F(PreferencesViewTest, ReturnAndEnterOnAFocusedCheckBoxToggleIt)
{
    build();
    show();
    auto &keep = named<QCheckBox>(QStringLiteral("keepLineBreaks"));
    ASSERT_TRUE(fixture->settings().keepLineBreaks());
    // Focus given with the Tab reason, as keyboard focus would arrive.
    keep.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&keep, Qt::Key_Return);
    EXPECT_FALSE(fixture->settings().keepLineBreaks());
    // Enter from the keypad carries the keypad modifier. It toggles the box back, and the box
    // stays checked to match the setting.
    QTest::keyClick(&keep, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(fixture->settings().keepLineBreaks());
    EXPECT_TRUE(keep.isChecked());
}

TEST_F(PreferencesViewTest, TheScreenAccessButtonAsksOnlyWhenAccessWasMissingAndAlwaysReadsItAgain)
{
    const struct {
        bool granted;
        QString label;
        QString symbol;
        QString button;
        int requests;
    } cases[] = {
        {false, QStringLiteral("Screen Recording needed"), QStringLiteral("lock.shield"),
         QStringLiteral("Open your desktop's settings"), 1},
        {true, QStringLiteral("Screen Recording enabled"), QStringLiteral("checkmark.shield"),
         QStringLiteral("Refresh"), 0},
    };
    for (const auto &example : cases) {
        // The permission double is shared by both cases, so its grant and its count are reset
        // before each build.
        permission.granted = example.granted;
        permission.requests = 0;
        build();
        show();
        auto &label = named(QStringLiteral("permissionLabel"));
        auto &button = named<QPushButton>(QStringLiteral("permissionButton"));
        EXPECT_EQ(label.accessibleName(), example.label);
        EXPECT_EQ(label.property("symbol").toString(), example.symbol);
        EXPECT_EQ(button.text(), example.button);
        // When access is missing, the click asks once, and the double grants it. When access is
        // granted, the click asks nothing and only reads again. Either way, the label and the
        // button show the grant right after the click.
        click(button);
        EXPECT_EQ(permission.requests, example.requests);
        // Read again after the request: the grant it made shows at once.
        EXPECT_EQ(label.accessibleName(), QStringLiteral("Screen Recording enabled"));
        EXPECT_EQ(button.text(), QStringLiteral("Refresh"));
        TearDown();
    }
}

// Readiness and a running install each set their own parts. Readiness lights the dot, sets the
// button's symbol and hides the size caption, and enables the model files button. A running
// install shows progress and cancel, sets the title, and locks the Python row and the install
// button.
TEST_F(PreferencesViewTest, TheLocalEngineTabFollowsReadinessAndInstallationEachOnItsOwn)
{
    const struct {
        bool installing;
        bool ready;
        bool lit;
        QString symbol;
        QString title;
        bool caption;
    } cases[] = {
        {false, false, false, QStringLiteral("arrow.down.circle"), QStringLiteral("Download & set up MLX"), true},
        {false, true, true, QStringLiteral("arrow.clockwise"), QStringLiteral("Repair local installation"), false},
        {true, false, false, QStringLiteral("arrow.down.circle"), QStringLiteral("Setting up your engine…"), true},
        {true, true, true, QStringLiteral("arrow.clockwise"), QStringLiteral("Setting up your engine…"), false},
    };
    for (const auto &example : cases) {
        // Built without the ready marker, so each case starts with the engine not installed.
        build(false);
        show();
        if (example.installing) {
            // The "wait" scenario holds the run in its "Waiting" state, so the controls are
            // checked while an install is still running.
            setup().setPythonPath(fixture->mlxRoot().fakeSetupPython(QStringLiteral("wait")));
            setup().install();
            ASSERT_TRUE(QTest::qWaitFor([&] { return status() == QStringLiteral("Waiting"); }, Patience::untilHung));
        }
        if (example.ready) {
            // Made ready after the install has started, so a run and readiness can hold at once.
            fixture->setLocalEngineInstalled(true);
        }
        // Names the case in each failure message; the first case gives an empty name.
        const std::string which =
            (example.installing ? "installing, " : "") + std::string(example.ready ? "ready" : "");
        EXPECT_EQ(named(QStringLiteral("mlxStatusDot")).property("lit").toBool(), example.lit) << which;
        EXPECT_EQ(named(QStringLiteral("installButton")).property("symbol").toString(), example.symbol) << which;
        EXPECT_EQ(named(QStringLiteral("installTitle")).accessibleName(), example.title) << which;
        EXPECT_EQ(shown(QStringLiteral("sizeCaption")), example.caption) << which;
        EXPECT_EQ(shown(QStringLiteral("progress")), example.installing) << which;
        EXPECT_EQ(shown(QStringLiteral("cancelSetup")), example.installing) << which;
        EXPECT_EQ(named(QStringLiteral("pythonRow")).isEnabled(), !example.installing) << which;
        EXPECT_EQ(named(QStringLiteral("installButton")).isEnabled(), !example.installing) << which;
        EXPECT_EQ(named(QStringLiteral("showModelFiles")).isEnabled(), example.ready) << which;
        TearDown();
    }
}

TEST_F(PreferencesViewTest, CancellingARunEndsWhenTheScriptHasExitedAndLeavesNoProcess)
{
    build(false);
    show();
    // The second tab holds the engine controls, so it is shown before clicking them.
    named<QTabWidget>(QStringLiteral("tabs")).setCurrentIndex(1);
    setup().setPythonPath(fixture->mlxRoot().fakeSetupPython(QStringLiteral("wait")));
    click(named<QAbstractButton>(QStringLiteral("installButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == QStringLiteral("Waiting"); }, Patience::untilHung));
    EXPECT_EQ(named(QStringLiteral("mlxStatus")).accessibleName(), QStringLiteral("Waiting"));
    EXPECT_EQ(named(QStringLiteral("installTitle")).accessibleName(), QStringLiteral("Setting up your engine…"));
    EXPECT_FALSE(named(QStringLiteral("pythonRow")).isEnabled());

    click(named<QPushButton>(QStringLiteral("cancelSetup")));
    // Cancelling does not end the run at once: progress stays until the script has exited and
    // isInstalling turns false.
    EXPECT_TRUE(shown(QStringLiteral("progress"))) << "shown until the script has exited";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !setup().isInstalling(); }, Patience::untilHung));
    EXPECT_EQ(named(QStringLiteral("mlxStatus")).accessibleName(),
              QStringLiteral("Setup cancelled. Downloaded files can resume."));
    EXPECT_FALSE(shown(QStringLiteral("progress")));
    EXPECT_FALSE(shown(QStringLiteral("cancelSetup")));
    EXPECT_EQ(named(QStringLiteral("installTitle")).accessibleName(), QStringLiteral("Download & set up MLX"));
    // Waits up to ten seconds for every child process started by the run to be gone.
    EXPECT_TRUE(ChildProcesses::waitUntilNoneLeft(std::chrono::seconds(10)));
}

// A script that exits with a failure, a Python path that names nothing, and a missing setup script
// each end in their own status message. Afterwards the Python row and the install button are
// usable again.
TEST_F(PreferencesViewTest, AFailedRunAMissingInterpreterOrMissingSetupFilesEachSaySoAndLeaveTheControlsUsable)
{
    const QString failed = QStringLiteral("Setup could not finish. Check Python 3.10+, your connection and free disk "
                                          "space. Retry when ready.");
    const struct {
        QString python; // a fake scenario, else a path that names nothing
        bool scriptMissing;
        QString status;
        bool ready;
    } cases[] = {
        {QStringLiteral("exit-3"), false, failed, true},
        // Not ready until the next refresh, although the engine is installed.
        {QString(), false, QStringLiteral("Couldn't launch Python. Choose a native Python 3.10+ executable."), false},
        {QStringLiteral("wait"), true, QStringLiteral("Setup files are missing. Reinstall Ravelond."), true},
    };
    for (const auto &example : cases) {
        // Only the missing-script case replaces the lookup, with one that finds no script.
        build(true, [&](AppModel::Dependencies &dependencies) {
            if (example.scriptMissing)
                dependencies.findSetupScript = [] { return std::optional<QString>(); };
        });
        show();
        // An empty scenario stands for a launch failure, and is given a path that names no file.
        setup().setPythonPath(example.python.isEmpty() ? QStringLiteral("/no/such/python3")
                                                       : fixture->mlxRoot().fakeSetupPython(example.python));
        click(named<QAbstractButton>(QStringLiteral("installButton")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return status() == example.status; }, Patience::untilHung))
            << status().toStdString();
        EXPECT_EQ(named(QStringLiteral("mlxStatus")).accessibleName(), example.status);
        EXPECT_FALSE(setup().isInstalling());
        for (const QString &name : {QStringLiteral("pythonRow"), QStringLiteral("installButton")})
            EXPECT_TRUE(named(name).isEnabled()) << name.toStdString();
        // Built installed, the dot stays lit after a failed run or a missing script, but not after
        // a failed launch.
        EXPECT_EQ(named(QStringLiteral("mlxStatusDot")).property("lit").toBool(), example.ready);
        TearDown();
    }
}

TEST_F(PreferencesViewTest, EveryKeystrokeOfThePathIsStoredAndTheCursorStaysWhereTheUserTyped)
{
    build();
    show();
    named<QTabWidget>(QStringLiteral("tabs")).setCurrentIndex(1);
    auto &field = named<QLineEdit>(QStringLiteral("pythonPath"));
    field.setFocus();
    field.selectAll();
    // Clearing the field stores an empty path at once.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(fixture->defaults().storedValue(QStringLiteral("pythonPath")), QVariant(QString()));
    QSignalSpy stored(&setup(), &MLXSetup::pythonPathChanged);
    QTest::keyClicks(&field, QStringLiteral("/opt/py"));
    // "/opt/py" is seven characters, so seven keystrokes give seven stored changes.
    EXPECT_EQ(stored.count(), 7);
    EXPECT_EQ(fixture->defaults().storedValue(QStringLiteral("pythonPath")).toString(), QStringLiteral("/opt/py"));
    // Typing "x" after "/opt" gives "/optx/py" with the cursor at 5. The store's change, coming
    // back to the field, must not reset the text or move the cursor.
    field.setCursorPosition(4);
    QTest::keyClick(&field, Qt::Key_X);
    EXPECT_EQ(setup().pythonPath(), QStringLiteral("/optx/py"));
    EXPECT_EQ(field.cursorPosition(), 5);

    // A path set elsewhere replaces the field's text.
    setup().setPythonPath(QStringLiteral("/usr/bin/python3.12")); // from elsewhere: shown
    EXPECT_EQ(field.text(), QStringLiteral("/usr/bin/python3.12"));
}

TEST_F(PreferencesViewTest, ChoosingAnInterpreterAssignsOnlyAConfirmedFile)
{
    build();
    show();
    named<QTabWidget>(QStringLiteral("tabs")).setCurrentIndex(1);
    const QString python = fixture->mlxRoot().fakeSetupPython(QStringLiteral("wait"));
    setup().setPythonPath(QStringLiteral("/before"));
    // Runs once rejecting and once accepting the same file; only the accepted one changes
    // "/before".
    for (const bool confirm : {false, true}) {
        click(named<QPushButton>(QStringLiteral("choosePython")));
        QFileDialog *dialog = nullptr;
        // Takes the dialog that is visible now, as a dialog from an earlier round may still be a
        // hidden child of the view.
        for (QFileDialog *open : view->findChildren<QFileDialog *>()) {
            if (open->isVisible())
                dialog = open;
        }
        ASSERT_NE(dialog, nullptr);
        // Non-modal, so the click returns, and the test can reach and answer the dialog itself.
        EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a Python 3.10+ executable."));
        dialog->selectFile(python);
        QDialog &asked = *dialog;
        if (confirm)
            asked.accept();
        else
            asked.reject();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(setup().pythonPath(), confirm ? python : QStringLiteral("/before"));
    }
}

TEST_F(PreferencesViewTest, TheOutputSegmentsStoreTheTaskAndShowModelFilesRevealsTheEnginesFolder)
{
    build();
    show();
    // The output segments are push buttons named "mlxTask-" followed by the task's raw value.
    click(*view->findChild<QPushButton *>(QStringLiteral("mlxTask-formula")));
    EXPECT_EQ(fixture->defaults().storedValue(QStringLiteral("mlxTask")).toString(), QStringLiteral("formula"));

    click(named<QPushButton>(QStringLiteral("showModelFiles")));
    // The reveal double records each folder it was asked to show; exactly one, the engine's root,
    // must be there.
    EXPECT_EQ(reveal.revealed, QStringList{fixture->mlxRoot().path()}) << "the folder RAVELOND_MLX_ROOT names";
}

// A picker reads its chosen option as its value and its text; the arrow keys
// on a closed picker change the choice, which is spoken.
TEST_F(PreferencesViewTest, APickerReadsItsChoiceAndAKeyboardChangeIsSpoken)
{
    // As the program does right after making the application: before any
    // widget's element is made and kept.
    DesignAccessibility::install();
    build();
    // The announcer is set before show, so every announcement the view makes is recorded.
    RecordingAnnouncer announcer;
    view->setAnnouncer(&announcer);
    show();
    auto &shortcut = named<QComboBox>(QStringLiteral("shortcutPicker"));
    // The picker's accessible element must read its choice both as its value and through a text
    // interface. It must have one child, the list of options, and must offer the set-focus action.
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(&shortcut);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::ComboBox);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Global shortcut"));
    EXPECT_EQ(element->text(QAccessible::Value), shortcut.currentText());
    ASSERT_NE(element->textInterface(), nullptr) << "what a reader takes for the value";
    EXPECT_EQ(element->textInterface()->text(0, -1), shortcut.currentText());
    EXPECT_EQ(element->textInterface()->characterCount(), shortcut.currentText().size());
    ASSERT_EQ(element->childCount(), 1) << "the list of options";
    ASSERT_NE(element->actionInterface(), nullptr);
    EXPECT_TRUE(element->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()))
        << "a reader can give it the focus";

    const QString before = shortcut.currentText();
    // The Down key on the closed picker moves to the next preset, and the view speaks the new text
    // once, at low priority, from the picker.
    QTest::keyClick(&shortcut, Qt::Key_Down);
    ASSERT_NE(shortcut.currentText(), before);
    ASSERT_EQ(announcer.announcements.size(), 1);
    EXPECT_EQ(announcer.announcements[0].text, shortcut.currentText());
    EXPECT_EQ(announcer.announcements[0].source, &shortcut);
    EXPECT_EQ(announcer.announcements[0].priority, Announcer::low);
}

// Tab stops only at controls: the scrolled pages are no stop of their own,
// and the tab bar shows its focus ring from the first focus on.
TEST_F(PreferencesViewTest, ThePagesAreNoTabStopsAndTheTabsShowTheirFocus)
{
    build();
    show();
    // Each scrolled page takes no focus but still carries an accessible name.
    for (QScrollArea *page : view->findChildren<QScrollArea *>()) {
        EXPECT_EQ(page->focusPolicy(), Qt::NoFocus) << qPrintable(page->objectName());
        EXPECT_FALSE(page->accessibleName().isEmpty()) << qPrintable(page->objectName());
    }
    QTabBar *tabs = named<QTabWidget>(QStringLiteral("tabs")).tabBar();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), Patience::untilHung));
    // Moves the focus to the engine picker first, so focusing the tab bar is a real change. The
    // attribute is cleared, so its value afterwards shows only what this focus did.
    const auto focusTabsBy = [&](Qt::FocusReason reason) {
        named<QComboBox>(QStringLiteral("enginePicker")).setFocus(Qt::OtherFocusReason);
        window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        tabs->setFocus(reason);
        EXPECT_TRUE(tabs->hasFocus());
        return window->testAttribute(Qt::WA_KeyboardFocusChange);
    };
    // A mouse focus leaves the attribute off. Focus that comes with activating the window turns it
    // on.
    EXPECT_FALSE(focusTabsBy(Qt::MouseFocusReason)) << "a click shows no ring";
    EXPECT_TRUE(focusTabsBy(Qt::ActiveWindowFocusReason)) << "the window opened on it";
}

// The output choices are one of three: radio buttons, the arrows move the choice.
TEST_F(PreferencesViewTest, TheOutputChoicesAreRadioButtonsTheArrowsMove)
{
    build();
    show();
    auto *text = view->findChild<QPushButton *>(QStringLiteral("mlxTask-text"));
    auto *formula = view->findChild<QPushButton *>(QStringLiteral("mlxTask-formula"));
    ASSERT_TRUE(text && formula);
    // The segments are reported to accessibility as radio buttons.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(text)->role(), QAccessible::RadioButton);
    named<QTabWidget>(QStringLiteral("tabs")).setCurrentIndex(1);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), Patience::untilHung));
    // Clicking text first makes it the checked choice. The Right arrow then moves the check, and
    // the stored task, to formula.
    click(*text);
    text->setFocus(Qt::TabFocusReason);
    QTest::keyClick(text, Qt::Key_Right);
    EXPECT_TRUE(formula->isChecked());
    EXPECT_FALSE(text->isChecked());
    EXPECT_EQ(fixture->defaults().storedValue(QStringLiteral("mlxTask")).toString(), QStringLiteral("formula"));
}
