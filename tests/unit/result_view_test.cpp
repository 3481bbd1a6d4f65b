/*
 * Tests the result window that shows recognised text for editing: its character and word counts
 * and button states, header line, copy confirmation and its reset timer, keyboard handling, inert
 * copy while capturing, save dialog and failure alert, plus the file writer used for saving and a
 * check that opening the panel and the result window leaves stored settings untouched.
 * ResultViewTest builds each view in a fresh top-level window with the design environment
 * attached, and routes the model's copy through a recorder, so every copy attempt lands in
 * `copies` and succeeds only while the fixture's clipboard accepts. Child widgets are found by
 * object name, so those names are part of what the view must keep.
 */
#include "doubles/FakeAccessibilityPreferences.h"
#include "doubles/FakeAppearance.h"
#include "models/ShortTime.h"
#include "support/FeedbackModelFixture.h"
#include "support/Patience.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "foundation/TextFileWriter.h"
#include "support/design/ClampedLabel.h"
#include "support/design/DesignEnvironment.h"
#include "views/MenuBarView.h"
#include "views/ResultView.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ResultViewTest : public ::testing::Test {
protected:
    ResultViewTest() : environment(accessibility, appearance, [] { return true; })
    {
        // Replacing the model's copy hook records every attempted copy in order, and its result
        // follows clipboardAccepts, so a test can make the clipboard refuse.
        fixture.model().copyText = [this](const QString &text) {
            copies << text;
            return fixture.clipboardAccepts;
        };
    }

    // Each call replaces the window, and with it any earlier view; the environment is attached
    // before the view is built, and the view is parented to the window, which owns it.
    ResultView &showResult(const QString &text, double elapsed = 0.3456)
    {
        window = std::make_unique<QWidget>();
        environment.attach(*window);
        view = new ResultView(CaptureResult(text, OCREngine::vision, elapsed), fixture.model(), window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window->resize(640, 470);
        window->show();
        return *view;
    }

    // The result of findChild is dereferenced unchecked, so a renamed child crashes the test
    // rather than failing one expectation.
    QTextEdit &editor() const { return *view->findChild<QTextEdit *>(QStringLiteral("editor")); }
    QAbstractButton &button(const char *name) const { return *view->findChild<QAbstractButton *>(QLatin1String(name)); }
    QString counts() const { return view->findChild<ClampedLabel *>(QStringLiteral("counts"))->text(); }

    // Saves through the dialog to `path`; whether the file was written.
    bool saveTo(const QString &path)
    {
        // The spy is created before the click so it cannot miss a saveFinished emitted during the
        // dialog's accept.
        QSignalSpy finished(view, &ResultView::saveFinished);
        button("saveButton").click();
        QFileDialog *dialog = view->saveDialog();
        // No dialog means the click did not open one, counted as a failed save.
        if (!dialog)
            return false;
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
        // The save may have finished before the wait begins.
        if (finished.isEmpty() && !finished.wait(Patience::untilHung))
            return false;
        // The first emission's first argument is the save's success flag.
        return finished.first().first().toBool();
    }

    // Only message boxes with this object name count, so other dialogs never satisfy the alert
    // checks.
    QList<QMessageBox *> alerts() const { return view->findChildren<QMessageBox *>(QStringLiteral("saveFailedAlert")); }

    FakeAccessibilityPreferences accessibility;
    FakeAppearance appearance;
    DesignEnvironment environment;
    FeedbackModelFixture fixture;
    QStringList copies;
    std::unique_ptr<QWidget> window;
    ResultView *view = nullptr;
};

// Deletes and recreates the named folder under the test root, so each test starts from an empty
// folder whatever an earlier run left behind.
QString folder(const QString &name)
{
    const QString path = QDir(TestEnvironment::root()).filePath(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

} // namespace

TEST_F(ResultViewTest, CountsFollowTheEditedTextAndEmptinessDisablesBothButtons)
{
    const struct {
        QString text;
        QString counts;
        bool enabled;
    } cases[] = {
        {QStringLiteral("Text"), QStringLiteral("4 characters · 1 words"), true},
        {QStringLiteral("a\nb  c"), QStringLiteral("6 characters · 3 words"), true},
        {QStringLiteral("  \n "), QStringLiteral("4 characters · 0 words"), true},
        {QStringLiteral("a\tb\u00a0c"), QStringLiteral("5 characters · 3 words"), true},
        {QStringLiteral("👍🏽 e\u0301"), QStringLiteral("3 characters · 2 words"), true},
        {QString(), QStringLiteral("0 characters · 0 words"), false},
    };
    showResult(QStringLiteral("seed"));
    for (const auto &row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        editor().setPlainText(row.text);
        // The editor's text must come back unchanged, so no-break spaces are not turned into plain
        // spaces.
        EXPECT_EQ(view->text(), row.text) << "kept exactly, no-break spaces included";
        EXPECT_EQ(counts(), row.counts);
        // The static countsText must agree with the label the view shows.
        EXPECT_EQ(ResultView::countsText(row.text), row.counts);
        // Only the empty string disables both buttons; text of nothing but whitespace still
        // enables them.
        EXPECT_EQ(button("saveButton").isEnabled(), row.enabled);
        EXPECT_EQ(button("copyButton").isEnabled(), row.enabled);
    }
}

TEST_F(ResultViewTest, TheHeaderNamesEngineTimingAndTimeAndTheEditorIsNamedForScreenReaders)
{
    const CaptureResult result(QStringLiteral("x"), OCREngine::vision, 0.3456);
    // An elapsed time of 0.3456 s shows as 345 ms, so the milliseconds are cut off rather than
    // rounded to 346.
    EXPECT_EQ(ResultView::metadataText(result),
              QStringLiteral("Tesseract · 345 ms · ") + ShortTime::text(result.date.time()));
    showResult(QStringLiteral("x"));
    EXPECT_EQ(editor().accessibleName(), QStringLiteral("Recognized text. Edit before copying."));
    EXPECT_TRUE(view->findChild<ClampedLabel *>(QStringLiteral("metadata"))->text().startsWith("Tesseract · 345 ms"));
}

TEST_F(ResultViewTest, CopyTakesTheEditedTextShowsCopiedAndEachCopyRestartsTheWait)
{
    fixture.copy(QStringLiteral("Kept as recognised"));
    showResult(QStringLiteral("Kept as recognised"));
    copies.clear();
    editor().selectAll();
    QTest::keyClicks(&editor(), QStringLiteral("Edited"));
    button("copyButton").click();
    EXPECT_EQ(copies, QStringList{QStringLiteral("Edited")});
    EXPECT_TRUE(view->showsCopied());
    EXPECT_EQ(button("copyButton").text(), QStringLiteral("Copied"));
    EXPECT_EQ(button("copyButton").property("symbol").toString(), QStringLiteral("checkmark"));
    // Copying takes the editor's edited text, while the stored result keeps the recognised text.
    EXPECT_EQ(fixture.model().latest()->text, QStringLiteral("Kept as recognised")) << "edits never reach the result";

    // The view's only timer is the one that turns "Copied" back into "Copy text".
    auto *reset = view->findChild<QTimer *>();
    ASSERT_NE(reset, nullptr);
    reset->start(200); // a copy 1.3 s in: the second copy must start the 1.5 s over
    button("copyButton").click();
    // After the second click more than 1400 ms remain, which shows the 1.5 s wait started over
    // rather than running on from the earlier start.
    EXPECT_GT(reset->remainingTime(), 1400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->showsCopied(); }, 5000));
    EXPECT_EQ(button("copyButton").text(), QStringLiteral("Copy text"));
    EXPECT_EQ(button("copyButton").property("symbol").toString(), QStringLiteral("doc.on.doc"));

    // With the clipboard refusing, the view must not switch to its copied state.
    fixture.clipboardAccepts = false;
    button("copyButton").click();
    EXPECT_FALSE(view->showsCopied()) << "a copy that did not reach the clipboard confirms nothing";
}

TEST_F(ResultViewTest, ReturnOnAFocusedButtonPressesIt)
{
    fixture.copy(QStringLiteral("Heron"));
    showResult(QStringLiteral("Heron"));
    copies.clear();
    // Return and the keypad's Enter each press the focused button once, giving two copies.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        button("copyButton").setFocus(Qt::TabFocusReason);
        QTest::keyClick(&button("copyButton"), Qt::Key(key));
    }
    EXPECT_EQ(copies, (QStringList{QStringLiteral("Heron"), QStringLiteral("Heron")}));
    QTest::keyClick(&button("copyButton"), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(copies.size(), 2) << "only a plain Return presses";
}

TEST_F(ResultViewTest, TabAndShiftTabLeaveTheTextUnchanged)
{
    showResult(QStringLiteral("Heron"));
    // Focus only moves on Tab in an active window, so the test waits for activation before
    // pressing keys.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), Patience::untilHung));
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        editor().setFocus();
        // Shift with Tab is the backward move; in neither direction may the editor take the key as
        // typed text.
        QTest::keyClick(&editor(), Qt::Key_Tab, modifiers);
        EXPECT_FALSE(editor().hasFocus()) << "the focus moves on";
        EXPECT_EQ(editor().toPlainText(), QStringLiteral("Heron")) << "no tab typed";
    }
}

TEST_F(ResultViewTest, WhileCapturingCopyAndItsShortcutAreInertAndSaveStaysUsable)
{
    showResult(QStringLiteral("Shortcut"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), Patience::untilHung));
    editor().setFocus();
    // A button's shortcut clicks it the way a mouse would, after showing it pressed for 100 ms.
    QTest::keyClick(&editor(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The shortcut's click lands after its pressed animation, so the copy is waited for rather
    // than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !copies.isEmpty(); }, Patience::untilHung));
    EXPECT_EQ(copies, QStringList{QStringLiteral("Shortcut")});
    EXPECT_TRUE(view->showsCopied());
    QTest::keyClick(&editor(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return copies.size() == 2; }, Patience::untilHung))
        << "the shortcut outlives the label's change";

    // After fixture.select() copy is disabled while save stays enabled, and the shortcut must then
    // copy nothing.
    fixture.select();
    EXPECT_FALSE(button("copyButton").isEnabled());
    EXPECT_TRUE(button("saveButton").isEnabled());
    QTest::keyClick(&editor(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::qWait(300); // longer than the click the shortcut would have made
    EXPECT_EQ(copies.size(), 2);
}

TEST_F(ResultViewTest, ClosingTheWindowCancelsTheResetAndTheSaveDialog)
{
    showResult(QStringLiteral("Closing"));
    button("copyButton").click();
    button("saveButton").click();
    // A QPointer becomes null when the dialog is deleted, which lets the test see the dialog go
    // with its window.
    QPointer<QFileDialog> dialog = view->saveDialog();
    ASSERT_TRUE(dialog);
    // Taken before closing so the timer's state can be read once the window has closed.
    auto *reset = view->findChild<QTimer *>();
    window->close();
    EXPECT_FALSE(reset->isActive()) << "nothing is written after the window has gone";
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, Patience::untilHung))
        << "the dialog goes with its window";
    window.reset(); // the view with it, while "Copied" shows
}

TEST_F(ResultViewTest, SaveWritesTheEditedTextAsUtf8WithNothingAdded)
{
    showResult(QStringLiteral("Captured"));
    // The expected bytes are the UTF-8 form of the edited text, not the captured text, with no
    // byte order mark and no extra line ending.
    editor().setPlainText(QStringLiteral("é\n"));
    const QString path = QDir(folder(QStringLiteral("saves"))).filePath(ResultView::proposedFileName);
    ASSERT_TRUE(saveTo(path));
    EXPECT_EQ(contents(path), QByteArray("\xC3\xA9\x0A"));
    EXPECT_TRUE(alerts().isEmpty());

    button("saveButton").click();
    ASSERT_NE(view->saveDialog(), nullptr);
    // The dialog opens with the proposed file name already filled in.
    EXPECT_EQ(view->saveDialog()->selectedFiles().value(0).section(QLatin1Char('/'), -1), ResultView::proposedFileName);
    QSignalSpy finished(view, &ResultView::saveFinished);
    view->saveDialog()->reject();
    // The short wait gives a late saveFinished a chance to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 0) << "a cancelled dialog writes nothing";
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(ResultViewTest, AFailedSaveShowsOneAlertAndLosesNothing)
{
    showResult(QStringLiteral("Keep me"));
    // The target sits inside a folder that does not exist, so the write must fail.
    const QString missing = QDir(folder(QStringLiteral("saves"))).filePath(QStringLiteral("gone"));
    EXPECT_FALSE(saveTo(QDir(missing).filePath(ResultView::proposedFileName)));
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts().first()->text().contains(ResultView::proposedFileName))
        << alerts().first()->text().toStdString();
    // Plain text format keeps a file name from being read as markup in the alert.
    EXPECT_EQ(alerts().first()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->text(), QStringLiteral("Keep me"));
    EXPECT_TRUE(button("saveButton").isEnabled()) << "the user may try again";
}

TEST(TextFileWriterTest, ReplacesWholeKeepsModesAndLinksAndReportsFailures)
{
    const QString root = folder(QStringLiteral("writer"));
    // Builds paths inside the emptied writer folder.
    const auto in = [&root](const QString &name) { return QDir(root).filePath(name); };
    // Writes the content and then sets the mode, so each file starts with exactly the permissions
    // the case needs.
    const auto write = [](const QString &path, const QByteArray &content, mode_t mode) {
        writeFile(path, content);
        ::chmod(QFile::encodeName(path).constData(), mode);
    };

    // A new file: exactly the text, with the usual permissions.
    EXPECT_EQ(TextFileWriter::write(in("new.txt"), QStringLiteral("new")), std::nullopt);
    EXPECT_EQ(contents(in("new.txt")), QByteArray("new"));
    // A new file gets the writer's own newFileMode, not whatever an earlier file had.
    EXPECT_EQ(permissionBits(in("new.txt")), TextFileWriter::newFileMode());

    // Replacing a file keeps its mode.
    write(in("private.txt"), "old", 0640);
    EXPECT_EQ(TextFileWriter::write(in("private.txt"), QStringLiteral("replaced")), std::nullopt);
    EXPECT_EQ(contents(in("private.txt")), QByteArray("replaced"));
    EXPECT_EQ(permissionBits(in("private.txt")), mode_t(0640));

    // Through a link: the link stays, the file it names is replaced.
    write(in("target.txt"), "old", 0600);
    QFile::link(in("target.txt"), in("link.txt"));
    EXPECT_EQ(TextFileWriter::write(in("link.txt"), QStringLiteral("through")), std::nullopt);
    // Writing through the link must replace the file it names while the link itself stays a link.
    EXPECT_TRUE(QFileInfo(in("link.txt")).isSymLink());
    EXPECT_EQ(contents(in("target.txt")), QByteArray("through"));

    // Failures say which file and leave what was there. Root may write into
    // any folder a mode protects; the kernel's own folders refuse even root.
    const QString readOnly = ::geteuid() == 0 ? QStringLiteral("/proc") : in("read-only");
    if (::geteuid() != 0) {
        QDir().mkpath(readOnly);
        ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    }
    const std::optional<QString> refused = TextFileWriter::write(QDir(readOnly).filePath("x.txt"), QStringLiteral("x"));
    ASSERT_TRUE(refused.has_value());
    // The failure message names the file in curly quotes.
    EXPECT_TRUE(refused->contains(QStringLiteral("“x.txt”"))) << refused->toStdString();
    if (::geteuid() != 0)
        ::chmod(QFile::encodeName(readOnly).constData(), 0755);
    const std::optional<QString> missing = TextFileWriter::write(in("gone/x.txt"), QStringLiteral("x"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->contains(QStringLiteral("“x.txt”"))) << missing->toStdString();
    QDir().mkpath(in("folder.txt"));
    write(in("folder.txt/inside"), "untouched", 0644);
    // A directory at the target path cannot be replaced; the write fails and the directory's
    // contents stay as they were.
    EXPECT_TRUE(TextFileWriter::write(in("folder.txt"), QStringLiteral("x")).has_value());
    EXPECT_EQ(contents(in("folder.txt/inside")), QByteArray("untouched"));
    // filter matches by substring, and Hidden and System are included, so any file whose name
    // contains "folder.txt." counts, dot-files among them.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden | QDir::System).filter("folder.txt."), QStringList())
        << "no temporary file left behind";
}

TEST_F(ResultViewTest, OpeningThePanelAndTheResultWindowChangesNoStoredSetting)
{
    // Every setting is moved off its default first, so a write of default values would change the
    // file and the checksum.
    fixture.settings().setEngine(OCREngine::mlx);
    fixture.settings().setKeepLineBreaks(false);
    fixture.settings().setRememberSession(true);
    fixture.copy(QStringLiteral("kept"));
    // The checksum is over the settings file's raw bytes, so any write that changes the file, even
    // one that leaves every value the same, shows up.
    const auto checksum = [this] {
        return QCryptographicHash::hash(contents(fixture.settings().defaults().filePath()), QCryptographicHash::Sha256);
    };
    const QByteArray before = checksum();
    ASSERT_FALSE(before.isEmpty());
    // A frameless top-level widget stands for the menu bar popover that holds the panel.
    QWidget popover(nullptr, Qt::FramelessWindowHint);
    environment.attach(popover);
    auto *panel =
        new MenuBarView(fixture.model(), fixture.settings(), fixture.model().mlxSetup(), fixture.history(), &popover);
    popover.show();
    panel->show();
    showResult(QStringLiteral("kept"));
    // The short wait lets queued events run, so a deferred settings write would happen before the
    // checksum is compared.
    QTest::qWait(50);
    EXPECT_EQ(checksum(), before);
}
