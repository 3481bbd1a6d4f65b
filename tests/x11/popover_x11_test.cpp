// The status item's popover and the result windows of the program's own
// composition on a real X server with its window manager and tray: a drag
// from another client's window onto the open panel, the ways the panel goes
// away, the tray menu by the icon, and edits that outlive an import, a
// capture and a later review.
#include "app/AppComposition.h"
#include "app/AppDelegate.h"
#include "app/StatusBarController.h"
#include "app/WindowController.h"
#include "stores/Preferences.h"
#include "support/DesktopTools.h"
#include "support/ImageFixtures.h"
#include "support/Patience.h"
#include "support/TestEnvironment.h"
#include "support/TrayDock.h"
#include "views/MenuBarView.h"
#include "views/ResultView.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

// Helper programs are looked up in the folder named by the environment variable, with the program
// name joined on after a slash.
QString helper(const char *name)
{
    return qEnvironmentVariable("RAVELOND_TEST_BINARY_DIR") + QLatin1Char('/') + QLatin1String(name);
}

// A helper program of the test: another client on the display.
class Client {
public:
    // Starts at once; a failed start only shows later, as said or firstLine timing out.
    Client(const char *program, const QStringList &arguments) { process_.start(helper(program), arguments); }
    ~Client()
    {
        // Input is closed first, then the client gets up to five seconds for a clean exit before
        // it is killed, so no client outlives its test.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
    }

    // Waits until the program has printed this line.
    bool said(const QByteArray &line)
    {
        // Output builds up across calls, so a line printed before an earlier wait still counts. A
        // line matches only in full, never as part of a longer line.
        return QTest::qWaitFor(
            [&] {
                output_ += process_.readAllStandardOutput();
                return output_.split('\n').contains(line);
            },
            20000);
    }
    // Returns the text before the first newline printed, or an empty array if none arrives within
    // twenty seconds. It consumes nothing, so said still sees that line.
    QByteArray firstLine()
    {
        if (!QTest::qWaitFor([&] { return (output_ += process_.readAllStandardOutput()).contains('\n'); }, 20000))
            return {};
        return output_.left(output_.indexOf('\n'));
    }

private:
    QProcess process_;
    QByteArray output_;
};

// Gives xdotool words for moving the pointer, and callers append click or button words with <<.
// For example, (100, 40) gives mousemove 100 40.
QStringList pointerAt(QPoint point)
{
    return {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
}

// True when the window is one of the application's direct accessible children. A missing
// application interface gives false.
bool inAccessibilityTree(const QWidget &window)
{
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    for (int index = 0; application && index < application->childCount(); ++index) {
        if (application->child(index)->object() == &window)
            return true;
    }
    return false;
}

class PopoverDesktopTest : public ::testing::Test {
protected:
    void launch()
    {
        delegate = std::make_unique<AppDelegate>(composition.modelDependencies(), composition.shellDependencies(),
                                                 CommandLineOptions::parse({QStringLiteral("ravelond")}));
        // First-run welcome and sound are switched off before launch so that neither comes up
        // during a test.
        delegate->model().settings().setHasSeenWelcome(true);
        delegate->model().settings().setPlaySound(false);
        delegate->launch();
        // The one-minute dismiss delays are set only after launch.
        delegate->model().setDismissDelays(60s, 60s);
    }

    // Launched once the tray is up (an icon made before may never be
    // docked); false when the icon never is.
    bool launchDocked()
    {
        // An icon made before the tray is up may never dock, so the tray is waited for before
        // anything is launched.
        if (!QTest::qWaitFor(TrayDock::isUp, 20000))
            return false;
        launch();
        // The geometry is empty when the item never docks, and the tests check that before they
        // click its centre.
        icon = TrayDock::dockedGeometry(delegate->statusBar()->item());
        return !icon.isEmpty();
    }

    // Valid only after launch, since it goes through the delegate's status bar controller.
    QWidget &popover() const { return *delegate->statusBar()->popover(); }

    // Clicks the tray icon and waits for the panel to come up with the keyboard.
    bool openPanel()
    {
        DesktopTools::click(icon.center());
        // Both visible and active are required, because the later Escape and focus checks depend
        // on the panel having the keyboard.
        return QTest::qWaitFor([&] { return popover().isVisible() && popover().isActiveWindow(); }, 20000);
    }

    // Renders the text at size 48 into a file under the test root and returns its path. A failed
    // save is recorded, but the path is still returned.
    QString image(const QString &name, const QString &text) const
    {
        const QString path = QDir(TestEnvironment::root()).filePath(name);
        EXPECT_TRUE(ImageFixtures::text(text, 48).save(path));
        return path;
    }

    bool importAndWait(const QString &path)
    {
        AppModel &model = delegate->model();
        // The completion count is taken before the import, so exactly one more, with the model no
        // longer busy, marks this import as done.
        const int before = model.completedCount();
        model.importImage(path);
        return QTest::qWaitFor([&] { return model.completedCount() == before + 1 && !model.phase().isBusy(); }, 30000);
    }

    AppComposition composition;
    std::unique_ptr<AppDelegate> delegate;
    QRect icon;
};

} // namespace

TEST_F(PopoverDesktopTest, AFileDraggedFromAnotherWindowOntoTheOpenPanelIsImportedAsACopyOfItsFirstFile)
{
    ASSERT_TRUE(launchDocked()) << "never docked";
    const QString first = image(QStringLiteral("first.png"), QStringLiteral("Dropped 42"));
    const QString second = image(QStringLiteral("second.png"), QStringLiteral("Other 7"));
    // The drag source's window geometry, passed on as "x,y,width,height": here "60,300,320,240".
    // The two image paths follow it.
    const QRect source(60, 300, 320, 240);
    Client files(
        "drag_source",
        {QStringLiteral("%1,%2,%3,%4").arg(source.x()).arg(source.y()).arg(source.width()).arg(source.height()), first,
         second});
    ASSERT_TRUE(files.said("ready"));
    ASSERT_TRUE(openPanel());
    EXPECT_TRUE(inAccessibilityTree(popover())) << "the panel is in the accessibility tree while shown";
    auto *panel = popover().findChild<MenuBarView *>();
    ASSERT_NE(panel, nullptr);

    // The press in the other window takes the keyboard; the panel stays for the drag.
    DesktopTools::xdotool(pointerAt(source.topLeft() + QPoint(60, 40))
                          << QStringLiteral("mousedown") << QStringLiteral("1"));
    ASSERT_TRUE(files.said("dragging"));
    // The drag has to continue while the panel is shown but no longer active, which is the case
    // under test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popover().isActiveWindow(); }, Patience::untilHung));
    const QPoint target = popover().frameGeometry().center();
    // Two moves, the first ten pixels short of the target, so the panel sees the drag arrive and
    // then move within it.
    DesktopTools::xdotool(pointerAt(target - QPoint(10, 10)));
    DesktopTools::xdotool(pointerAt(target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isDropTarget(); }, Patience::untilHung))
        << "the drag reached the panel";
    EXPECT_TRUE(popover().isVisible());

    DesktopTools::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The drag source reports how its drop ended, and it has to end as a copy.
    EXPECT_TRUE(files.said("dropped copy"));
    AppModel &model = delegate->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.phase().kind() == CapturePhase::copied; }, 30000))
        << model.lastError().toStdString();
    EXPECT_TRUE(model.latest()->text.contains(QStringLiteral("Dropped"))) << model.latest()->text.toStdString();
    // Two files were dragged, but only one result is made.
    EXPECT_EQ(model.results().size(), 1u) << "only the first file";
    // The recognised text is put on the system clipboard, as seen by another program.
    EXPECT_TRUE(QTest::qWaitFor([&] { return DesktopTools::clipboardText() == model.latest()->text; }, 20000));
    EXPECT_FALSE(popover().isVisible()) << "the import put the panel away";
}

TEST_F(PopoverDesktopTest, ADraggedFileWhoseNameIsNotValidTextIsImportedToo)
{
    ASSERT_TRUE(launchDocked()) << "never docked";
    // "café.png" in Latin-1: not valid UTF-8, so only its bytes name it.
    const QByteArray latin1 = QFile::encodeName(TestEnvironment::root()) + "/caf\xe9.png";
    // The image is saved under a valid name and then renamed using the raw bytes, because a
    // QString path cannot name such a file.
    ASSERT_EQ(::rename(QFile::encodeName(image(QStringLiteral("written.png"), QStringLiteral("Latin 19"))).constData(),
                       latin1.constData()),
              0);
    const QRect source(60, 300, 320, 240);
    QProcess files;
    files.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // QProcess would pass the name as text: a shell passes the bytes.
    files.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1\" \"$2/caf$(printf '\\351').png\""),
                 qEnvironmentVariable("RAVELOND_TEST_BINARY_DIR") + QStringLiteral("/drag_source"),
                 QStringLiteral("%1,%2,%3,%4").arg(source.x()).arg(source.y()).arg(source.width()).arg(source.height()),
                 TestEnvironment::root()});
    // Unlike Client::said, each check consumes at most one line and drops it if it does not match,
    // so the lines must arrive in the order they are awaited.
    const auto said = [&](const QByteArray &line) {
        return QTest::qWaitFor([&] { return files.canReadLine() && files.readLine().trimmed() == line; },
                               Patience::untilHung);
    };
    ASSERT_TRUE(said("ready"));
    ASSERT_TRUE(openPanel());
    auto *panel = popover().findChild<MenuBarView *>();
    ASSERT_NE(panel, nullptr);
    DesktopTools::xdotool(pointerAt(source.topLeft() + QPoint(60, 40))
                          << QStringLiteral("mousedown") << QStringLiteral("1"));
    ASSERT_TRUE(said("dragging"));
    const QPoint target = popover().frameGeometry().center();
    DesktopTools::xdotool(pointerAt(target - QPoint(10, 10)));
    DesktopTools::xdotool(pointerAt(target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isDropTarget(); }, Patience::untilHung));
    DesktopTools::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(said("dropped copy"));
    AppModel &model = delegate->model();
    // Waits for the model to leave both idle and busy, whatever the outcome. The next check then
    // reports a failure with its error instead of as a timeout.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !model.phase().isBusy() && model.phase().kind() != CapturePhase::idle; }, 30000));
    ASSERT_EQ(model.phase().kind(), CapturePhase::copied) << model.lastError().toStdString();
    EXPECT_TRUE(model.latest()->text.contains(QStringLiteral("Latin"))) << model.latest()->text.toStdString();
    files.closeWriteChannel();
    // The helper is given time to exit after its input closes.
    files.waitForFinished(Patience::untilHung);
}

TEST_F(PopoverDesktopTest, APlainClickElsewhereEscapeFocusMovingAwayOrARightClickOnTheIconClosesThePanel)
{
    ASSERT_TRUE(launchDocked()) << "never docked";
    // The drag source here only provides a plain window to click into; no files are passed to it.
    const QRect other(60, 300, 320, 240);
    Client files("drag_source",
                 {QStringLiteral("%1,%2,%3,%4").arg(other.x()).arg(other.y()).arg(other.width()).arg(other.height())});
    ASSERT_TRUE(files.said("ready"));
    Client window("test_window", {QStringLiteral("elsewhere")});
    // The test window prints its window id first, and that id is handed to xdotool windowactivate.
    const QString windowId = QString::fromLatin1(window.firstLine());
    ASSERT_FALSE(windowId.isEmpty());
    QMenu &menu = *delegate->statusBar()->menu();

    // Each way pairs its xdotool input with whether it should open the tray menu; only the right
    // click on the icon does.
    const struct {
        const char *how;
        QStringList input;
        bool opensMenu;
    } ways[] = {
        {"a click in another window",
         pointerAt(other.center() + QPoint(0, 60)) << "click"
                                                   << "1",
         false},
        {"a click on the desktop",
         pointerAt(QPoint(900, 900)) << "click"
                                     << "1",
         false},
        {"Escape", {"key", "Escape"}, false},
        {"the keyboard focus moving away", {"windowactivate", windowId}, false},
        {"a right click on the icon",
         pointerAt(icon.center()) << "click"
                                  << "3",
         true},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        // Every way starts from a freshly opened panel that has the keyboard.
        ASSERT_TRUE(openPanel());
        DesktopTools::xdotool(way.input);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popover().isVisible(); }, Patience::untilHung));
        if (!way.opensMenu)
            continue;
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, Patience::untilHung));
        // The tray here sits at the top right: the menu hangs below the icon, on screen.
        const QRect placed = menu.geometry();
        // The menu's top must lie within four pixels below the icon, its right edge on the primary
        // screen and its left no further right than the icon.
        EXPECT_GE(placed.top(), icon.bottom()) << placed.top();
        EXPECT_LE(placed.top(), icon.bottom() + 4);
        EXPECT_LE(placed.right(), QGuiApplication::primaryScreen()->geometry().right());
        EXPECT_LE(placed.left(), icon.right());
        DesktopTools::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        // The menu is closed before the next way, so it cannot hide the icon or take the click.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }, Patience::untilHung));
    }
}

TEST_F(PopoverDesktopTest, EditsInAResultWindowOutliveAnImportACaptureAndALaterReviewUntilTheWindowIsClosed)
{
    // Launched without waiting for the tray, because this test works only with result windows.
    launch();
    AppModel &model = delegate->model();
    ASSERT_TRUE(importAndWait(image(QStringLiteral("heron.png"), QStringLiteral("Heron 77"))));
    model.reviewLatest();
    WindowController &windows = delegate->windows();
    QWidget *edited = windows.resultWindow();
    ASSERT_NE(edited, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited->isActiveWindow(); }, Patience::untilHung));
    auto *view = edited->findChild<ResultView *>();
    auto *editor = edited->findChild<QTextEdit *>(QStringLiteral("editor"));
    ASSERT_NE(editor, nullptr);

    // Long enough to scroll; the last words typed as a user types them.
    QStringList lines;
    // Eighty lines overflow the editor, which gives the scroll bar a nonzero value to keep.
    for (int line = 1; line <= 80; ++line)
        lines << QStringLiteral("line %1").arg(line);
    editor->setPlainText(lines.join(QLatin1Char('\n')));
    DesktopTools::click(*editor);
    // ctrl+End moves the cursor to the very end, so the typed words are appended there.
    DesktopTools::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+End")});
    DesktopTools::xdotool({QStringLiteral("type"), QStringLiteral(" typed")});
    const QString text = lines.join(QLatin1Char('\n')) + QStringLiteral(" typed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->text() == text; }, Patience::untilHung))
        << view->text().toStdString();
    // Two Up keys move the cursor away from the end, so a restored cursor can be told apart from
    // one reset to the end.
    DesktopTools::xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Up")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->textCursor().position() < text.size(); }, Patience::untilHung));
    const int cursor = editor->textCursor().position();
    const int scroll = editor->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    ASSERT_TRUE(importAndWait(image(QStringLiteral("wren.png"), QStringLiteral("Wren 31"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited->isVisible(); }, Patience::untilHung))
        << "back once the import is over";
    // It has to be the same window object, not a new one with the text copied in.
    EXPECT_EQ(windows.resultWindow(), edited);
    EXPECT_EQ(view->text(), text);
    EXPECT_EQ(editor->textCursor().position(), cursor);
    EXPECT_EQ(editor->verticalScrollBar()->value(), scroll);

    // A capture hides it while the screen is frozen for the selection; given up, it comes back as it was.
    model.startCapture();
    // These two waits use the default QTest timeout rather than the shared bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.phase().kind() == CapturePhase::selecting; }));
    EXPECT_FALSE(edited->isVisible());
    model.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited->isVisible(); })) << "back once the capture is over";
    EXPECT_EQ(view->text(), text);
    EXPECT_EQ(editor->textCursor().position(), cursor);
    EXPECT_EQ(editor->verticalScrollBar()->value(), scroll);

    // The review of the new result opens beside the edited window, which stays.
    model.reviewLatest();
    QWidget *fresh = windows.resultWindow();
    ASSERT_NE(fresh, edited);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->isActiveWindow(); }, Patience::untilHung));
    EXPECT_TRUE(fresh->findChild<ResultView *>()->text().contains(QStringLiteral("Wren")));
    // Only the edited window is kept; the fresh one is the current result window.
    ASSERT_EQ(windows.keptResultWindows(), QList<QWidget *>{edited});
    EXPECT_TRUE(edited->isVisible());
    EXPECT_EQ(view->text(), text);
    EXPECT_NE(fresh->frameGeometry().topLeft(), edited->frameGeometry().topLeft()) << "not on top of it";

    // Closing a window lets its edits go: the next review replaces it.
    for (QWidget *closing : {edited, fresh}) {
        // Each window gets new text before it closes, so what is dropped is an edit.
        closing->findChild<QTextEdit *>(QStringLiteral("editor"))->setPlainText(QStringLiteral("let go"));
        closing->close();
    }
    // QPointer clears itself when the window is deleted, so !gone shows the fresh window was
    // destroyed by the review, not just hidden.
    const QPointer<QWidget> gone(fresh);
    model.reviewLatest();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !gone && windows.keptResultWindows().isEmpty(); }, Patience::untilHung));
}
