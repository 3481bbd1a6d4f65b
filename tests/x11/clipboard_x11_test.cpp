/*
 * Exercises the clipboard code against a live X server, with xclip and small helper programs
 * standing in for other applications. The helpers are returned as owned processes, so each caller
 * keeps them, and the clipboard they hold, alive until its test ends. The history store polls the
 * general pasteboard, and the tests wait on its item list or change counts rather than sleeping.
 * ClipboardRival uses an xcb connection of its own to take ownership with a later server
 * timestamp. This lets one test make the server refuse a write and then check that catching up
 * lets the next write win.
 */
#include "platform/GeneralPasteboard.h"
#include "platform/Pasteboard.h"
#include "services/ClipboardService.h"
#include "stores/ClipboardHistoryStore.h"

#include "support/Patience.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Every wait in this file shares this one bound, so a stuck clipboard exchange fails the test
// instead of hanging it.
constexpr int timeoutMs = Patience::untilHung;

// A program that owns the clipboard from outside this process.
std::unique_ptr<QProcess> startProcess(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    // A failed start is recorded, but the process is still returned, so the caller's own waits go
    // on and fail by timing out.
    EXPECT_TRUE(process->waitForStarted()) << program.toStdString();
    return process;
}

// `xclip` in the foreground takes the clipboard with `text` and serves it
// until another program takes it.
std::unique_ptr<QProcess> copyWithXclip(const QString &text)
{
    auto xclip = startProcess(QStringLiteral("xclip"),
                              {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    xclip->write(text.toUtf8());
    // xclip reads its input to the end before it takes the clipboard, so without this close it
    // would never become the owner.
    xclip->closeWriteChannel();
    return xclip;
}

// Passes one --type pair for each extra type, with the text last: types {a, b} and text t give the
// arguments --type a --type b t. It returns once the helper has printed "offering".
std::unique_ptr<QProcess> offerWithHelper(const QString &text, const QStringList &types)
{
    QStringList arguments;
    for (const QString &type : types)
        arguments << QStringLiteral("--type") << type;
    arguments << text;
    auto helper =
        startProcess(qEnvironmentVariable("RAVELOND_TEST_BINARY_DIR") + QStringLiteral("/clipboard_offer"), arguments);
    // Each check drains what the helper has printed since the last one and looks for the marker in
    // that chunk.
    EXPECT_TRUE(QTest::qWaitFor([&] { return helper->readAllStandardOutput().contains("offering"); }, timeoutMs));
    return helper;
}

// Reads the clipboard as another program would; our event loop keeps running
// meanwhile so that this process can answer when it owns the clipboard.
QByteArray readWithXclip()
{
    auto xclip = startProcess(QStringLiteral("xclip"),
                              {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    // The spy is connected before the event loop runs again, so even a quick exit of xclip is
    // still caught.
    QSignalSpy finished(xclip.get(), &QProcess::finished);
    EXPECT_TRUE(finished.wait(timeoutMs));
    return xclip->readAllStandardOutput();
}

// Another client on a connection of its own that takes the clipboard at a
// moment of its choosing, later by the server's clock than anything stamped
// before. It serves nobody: a request for its content is refused at once.
class ClipboardRival {
public:
    // Connects to the display named by the environment and makes a 1x1 input-only child of the
    // first screen's root that asks for property-change events. Those events are the rival's only
    // source of the server's time.
    ClipboardRival() : connection_(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        // CLIPBOARD is interned once here, and takeClipboard and ownsClipboard both reuse it.
        clipboard_ = atom("CLIPBOARD");
    }
    // When the connection closes, the server destroys the rival's window, and the rival's
    // ownership ends with it.
    ~ClipboardRival() { xcb_disconnect(connection_); }

    void takeClipboard()
    {
        // Wait for the server's clock to move past everything already stamped.
        const xcb_timestamp_t before = serverTime();
        // One property change per reading; the loop spins until the server's millisecond clock has
        // ticked past the first reading.
        xcb_timestamp_t now = serverTime();
        while (now <= before)
            now = serverTime();
        // An explicit time rather than CurrentTime: the server records it as the start of this
        // ownership and refuses later set-owner requests stamped before it.
        xcb_set_selection_owner(connection_, window_, clipboard_, now);
        // Asking for the owner waits for a reply, so the set request has reached the server before
        // the check is made.
        ASSERT_TRUE(ownsClipboard());
    }

    bool ownsClipboard()
    {
        // Gives false both when no reply comes and when another window owns CLIPBOARD; free
        // accepts null, so the reply is freed in either case.
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
        const bool owns = reply && reply->owner == window_;
        std::free(reply);
        return owns;
    }

private:
    // only_if_exists is 0, so a missing atom is created; XCB_NONE comes back only when the request
    // itself fails.
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    // The server's time now: the stamp of a property change on our window.
    xcb_timestamp_t serverTime()
    {
        // Appending zero bytes to WM_NAME leaves the property's value as it was, but the server
        // still sends PropertyNotify stamped with its current time.
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(connection_);
        // Events are read in order until the notify arrives, and any selection request queued
        // meanwhile is refused, so no requestor waits on a client that serves nothing.
        while (xcb_generic_event_t *event = xcb_wait_for_event(connection_)) {
            // The high bit marks events sent by another client; masking it lets a sent event be
            // matched by its type too.
            const std::uint8_t type = event->response_type & 0x7f;
            std::optional<xcb_timestamp_t> time;
            if (type == XCB_PROPERTY_NOTIFY)
                time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
            else if (type == XCB_SELECTION_REQUEST)
                refuse(*reinterpret_cast<xcb_selection_request_event_t *>(event));
            std::free(event);
            if (time)
                return *time;
        }
        // A null event means the connection has closed.
        ADD_FAILURE() << "the rival lost its connection";
        return XCB_CURRENT_TIME;
    }

    void refuse(const xcb_selection_request_event_t &request)
    {
        // Property None is the X answer for a failed conversion. Echoing the request's time,
        // requestor, selection and target lets the requestor match the answer to its request.
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = XCB_NONE;
        // With an empty event mask and propagate off, the event goes to the client that created
        // the requestor window.
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&notify));
        xcb_flush(connection_);
    }

    xcb_connection_t *connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
};

class ClipboardX11Test : public ::testing::Test {
protected:
    // Without xclip the tests fail here at once instead of timing out later.
    void SetUp() override { ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()); }

    bool waitForItems(qsizetype count)
    {
        // Holds only for exactly count items, so an extra recording also fails the wait.
        return QTest::qWaitFor([&] { return store.items().size() == count; }, timeoutMs);
    }

    QTemporaryDir folder;
    // Members are initialised in the order they are declared, so the folder exists before the
    // store's file path is taken from it. The store watches the process-wide general pasteboard.
    ClipboardHistoryStore store{folder.filePath(QStringLiteral("clipboard-history.json")), Pasteboard::general()};
};

} // namespace

TEST_F(ClipboardX11Test, TextCopiedByAnotherProgramIsRecordedWithinAPoll)
{
    auto before = copyWithXclip(QStringLiteral("on the clipboard before"));
    // The pasteboard must see the first copy before recording is switched on, so that change is
    // already counted and is never recorded.
    ASSERT_TRUE(QTest::qWaitFor([] { return Pasteboard::general().changeCount() > 0; }, timeoutMs));
    store.setEnabled(true);

    auto xclip = copyWithXclip(QStringLiteral("  copied in another program\n"));
    ASSERT_TRUE(waitForItems(1));
    // The single item is the later copy, with its leading spaces and trailing newline kept.
    EXPECT_EQ(store.items().first().text, QStringLiteral("  copied in another program\n"));
}

TEST_F(ClipboardX11Test, TextOfferedWithThePasswordManagerHintIsNeverRecorded)
{
    store.setEnabled(true);
    const qint64 countBefore = Pasteboard::general().changeCount();
    auto secret = offerWithHelper(QStringLiteral("hunter2"), {QStringLiteral("x-kde-passwordManagerHint=secret")});
    // lastChangeCount passes the starting count only once a poll has looked at the helper's
    // change. The checks below therefore run after the secret was seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.lastChangeCount() > countBefore; }, timeoutMs))
        << "the poll looked at the offered secret";
    // The secret really was on the clipboard with its hint type, so an empty history comes from
    // the hint and not from a missed read.
    EXPECT_TRUE(Pasteboard::general().types().contains(QStringLiteral("x-kde-passwordManagerHint")));
    EXPECT_EQ(Pasteboard::general().string(), QStringLiteral("hunter2"));

    auto xclip = copyWithXclip(QStringLiteral("after the secret"));
    // Exactly one item, and it is the later copy: the secret was passed over, not just delayed.
    ASSERT_TRUE(waitForItems(1));
    EXPECT_EQ(store.items().first().text, QStringLiteral("after the secret"));

    // The helper lets go once another program has taken the clipboard.
    QSignalSpy finished(secret.get(), &QProcess::finished);
    // Either the helper has already exited, or it has to exit within the time bound.
    EXPECT_TRUE(secret->state() == QProcess::NotRunning || finished.wait(timeoutMs));
}

TEST_F(ClipboardX11Test, OurCopyIsReadableByOtherProgramsAndABlankCopyLeavesTheirText)
{
    auto xclip = copyWithXclip(QStringLiteral("theirs"));
    ASSERT_TRUE(QTest::qWaitFor([] { return Pasteboard::general().string() == QStringLiteral("theirs"); }, timeoutMs));
    // Blank text, here spaces, a tab and a newline, is refused, and the other program stays the
    // owner with its text.
    EXPECT_FALSE(ClipboardService::copy(QStringLiteral(" \t\n ")));
    EXPECT_EQ(readWithXclip(), QByteArray("theirs"));

    // Non-ASCII text with its surrounding whitespace has to reach xclip byte for byte as UTF-8.
    // That needs this process to serve the request while readWithXclip spins the event loop.
    ASSERT_TRUE(ClipboardService::copy(QStringLiteral("  Grüße from Ravelond \n")));
    EXPECT_EQ(readWithXclip(), QStringLiteral("  Grüße from Ravelond \n").toUtf8());
}

TEST_F(ClipboardX11Test, AWriteRefusedAfterAnotherProgramTookTheClipboardIsReportedAndWinsAfterCatchingUp)
{
    // Built directly on the application's Qt clipboard rather than the shared general pasteboard.
    GeneralPasteboard pasteboard(QGuiApplication::clipboard());
    ClipboardRival rival;
    ASSERT_TRUE(pasteboard.setString(QStringLiteral("before")));

    // Twice: the first take tells us (our window loses the clipboard), the
    // second, from the rival to itself, tells us nothing of its later time.
    rival.takeClipboard();
    rival.takeClipboard();
    // The write is stamped no later than what our side has heard of, which is before the rival's
    // second take. The server keeps the rival as owner, and setString reports false.
    EXPECT_FALSE(pasteboard.setString(QStringLiteral("ours"))) << "a write the server refused reads as taken";
    EXPECT_TRUE(rival.ownsClipboard());

    // catchUp is awaited to completion. After it, the next write carries a stamp late enough for
    // the server to accept.
    QCoro::waitFor(pasteboard.catchUp({}));
    EXPECT_TRUE(pasteboard.setString(QStringLiteral("ours")));
    EXPECT_FALSE(rival.ownsClipboard());
    EXPECT_EQ(readWithXclip(), QByteArray("ours"));
}

TEST_F(ClipboardX11Test, APasswordCopiedWhileAPlainCopyIsReadIsNeverRecordedInAnyInterleaving)
{
    QProcess owners;
    // The helper takes one line per round, "<stage> <round>", and answers "owned <round>" once it
    // holds the clipboard.
    owners.start(qEnvironmentVariable("RAVELOND_TEST_BINARY_DIR") + QStringLiteral("/clipboard_two_owners"), {});
    ASSERT_TRUE(owners.waitForStarted());
    store.setEnabled(true);
    Pasteboard &pasteboard = Pasteboard::general();
    // The password manager comes before the list of types is answered, or
    // before the text is; or not at all.
    const QList<QByteArray> stages = {"targets", "text", "plain"};
    constexpr int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        // Rounds cycle through the stages by remainder: rounds 0, 3, 6 are targets, rounds 1, 4, 7
        // are text and rounds 2, 5, 8 are plain. With 60 rounds, each stage runs 20 times.
        const QByteArray stage = stages.at(round % stages.size());
        SCOPED_TRACE(round);
        const qint64 before = pasteboard.changeCount();
        owners.write(stage + ' ' + QByteArray::number(round) + '\n');
        ASSERT_TRUE(QTest::qWaitFor([&] { return owners.canReadLine(); }, timeoutMs));
        ASSERT_EQ(owners.readLine(), "owned " + QByteArray::number(round) + '\n');
        // The plain copy, then in a staged round the password: each is one change.
        const qint64 changes = stage == "plain" ? 1 : 2;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The poll is driven by hand on each check so that no round goes unseen. A round
                // ends only when the store has looked at at least its expected changes and has
                // caught up with the pasteboard's count.
                store.poll();
                return store.lastChangeCount() >= before + changes &&
                       store.lastChangeCount() == pasteboard.changeCount();
            },
            timeoutMs))
            << "looked at " << store.lastChangeCount() - before << " changes";
    }
    QStringList recorded;
    for (const ClipboardHistoryItem &item : store.items())
        recorded << item.text;
    // No recorded text may contain "secret", whatever the stage of its round.
    EXPECT_TRUE(recorded.filter(QStringLiteral("secret")).isEmpty()) << recorded.join(u',').toStdString();
    // Unstaged plain copies still go in, every one of them.
    EXPECT_EQ(recorded.filter(QStringLiteral("plain")).size(), rounds / stages.size())
        << recorded.join(u',').toStdString();
    owners.closeWriteChannel();
    // The helper is expected to exit once its input is closed.
    EXPECT_TRUE(owners.waitForFinished(timeoutMs));
}
