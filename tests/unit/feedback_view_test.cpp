/*
 * Widget tests of the card that reports a capture's progress. Each test drives a
 * FeedbackModelFixture into a phase and shows the card over the fixture's model. It then finds the
 * card's children by object name and visibility and checks what is shown, what the buttons and
 * keys ask of the model, and how timers, animations and accessibility behave. The fixture records
 * each request in its calls list, so the order of model calls can be compared exactly. Fake
 * accessibility preferences and a fake appearance reach the card through a DesignEnvironment
 * attached to its host window, so flipping them during a test changes the card live.
 */
#include "doubles/FakeAccessibilityPreferences.h"
#include "doubles/FakeAppearance.h"
#include "support/FeedbackModelFixture.h"
#include "support/ManualAnimationDriver.h"
#include "support/StandardFace.h"

#include "support/design/ClampedLabel.h"
#include "support/design/DesignEnvironment.h"
#include "support/design/GlyphView.h"
#include "support/design/OrbitSpinner.h"
#include "support/design/QuietButton.h"
#include "support/design/SymbolButton.h"
#include "support/design/TrovStyle.h"
#include "views/FeedbackView.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The subtitle of the idle, selecting and cancelled cards; a failed card that is retried must
// never show it while still up.
const QString nothingCopied = QStringLiteral("Nothing was copied or replaced.");

class FeedbackViewTest : public ::testing::Test {
protected:
    // The environment is built from the two fakes and a callable that always answers true; those
    // members are declared before it, so they exist by the time it is made.
    FeedbackViewTest() : environment(accessibility, appearance, [] { return true; }) {}

    // The card in a frameless window of its size, as the panel hosts it.
    FeedbackView &showCard()
    {
        // A frameless, translucent top-level window, like the panel's. The environment is attached
        // before the card is created inside it.
        host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        host->setAttribute(Qt::WA_TranslucentBackground);
        environment.attach(*host);
        view = new FeedbackView(fixture.model(), host.get());
        // Sizes the host to the card's size hint and fills the host with the card. Connected to
        // presentationChanged, it lets the host follow the card between its 206 and 250 pixel
        // heights; the host is the connection's context, so the connection ends when the host is
        // destroyed.
        const auto fit = [this] {
            host->resize(view->sizeHint());
            view->setGeometry(host->rect());
        };
        fit();
        QObject::connect(view, &FeedbackView::presentationChanged, host.get(), fit);
        host->show();
        return *view;
    }

    // The shown widget of that name (a replaced one may linger until its deletion).
    template <typename Widget = QWidget>
    Widget *named(const QString &name) const
    {
        // A replaced widget can keep its name until its deferred deletion, so only a visible one
        // counts. Nothing shown yields nullptr.
        for (Widget *widget : view->findChildren<Widget *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    QString text(const QString &name) const
    {
        const auto *label = named<ClampedLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The action row's buttons, left to right.
    QStringList buttons() const
    {
        QList<QuietButton *> shown;
        for (QuietButton *button : view->findChildren<QuietButton *>()) {
            if (button->isVisible())
                shown << button;
        }
        // Sorted by x to read the row left to right. Each entry is "objectName:text", as in
        // "retryButton:Try again".
        std::sort(shown.begin(), shown.end(), [](QuietButton *a, QuietButton *b) { return a->x() < b->x(); });
        QStringList names;
        for (QuietButton *button : shown)
            names << button->objectName() + QLatin1Char(':') + button->text();
        return names;
    }

    void click(const QString &name)
    {
        auto *button = named<QAbstractButton>(name);
        // A failed assertion here ends only this helper, not the calling test, which then goes on
        // to its later checks.
        ASSERT_NE(button, nullptr) << qPrintable(name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Processes events for up to 10 seconds until the condition holds, and returns whether it did.
    bool eventually(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 10000); }

    FakeAccessibilityPreferences accessibility;
    FakeAppearance appearance;
    DesignEnvironment environment;
    FeedbackModelFixture fixture;
    // The host owns the card as a child, so resetting the host deletes the card too, and view must
    // then be set to nullptr.
    std::unique_ptr<QWidget> host;
    FeedbackView *view = nullptr;
};

} // namespace

TEST(FeedbackViewElapsedTest, WholeSecondsFromOneSecondOn)
{
    // Zero or one second means no text; whole seconds are truncated, so 61900 ms reads "· 61s". A
    // negative difference or a missing start also gives an empty string.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    const struct {
        std::optional<QDateTime> start;
        qint64 nowAfterStartMs;
        QString expected;
    } cases[] = {
        {std::nullopt, 5000, QString()},         {start, 900, QString()},
        {start, 1000, QStringLiteral("· 1s")},   {start, 61900, QStringLiteral("· 61s")},
        {start, 75000, QStringLiteral("· 75s")}, {start, -3000, QString()},
    };
    for (const auto &row : cases)
        EXPECT_EQ(FeedbackView::elapsedText(row.start, start.addMSecs(row.nowAfterStartMs)), row.expected)
            << row.nowAfterStartMs;
}

TEST_F(FeedbackViewTest, EveryPhaseShowsItsTextsGlyphActionsAndSize)
{
    const QString longFailure = QStringLiteral("The picture could not be read.");
    const struct {
        const char *phase;
        std::function<void(FeedbackModelFixture &)> enter;
        QString eyebrow, title, subtitle;
        const char *glyphSymbol; // the status icon's symbol, or the glyph's class
        QStringList buttons;
        int height;
    } cases[] = {
        {"idle",
         [](FeedbackModelFixture &) {},
         QStringLiteral("ALL CLEAR"),
         QStringLiteral("No rush. Try another trov."),
         nothingCopied,
         "arrow.uturn.backward",
         {QStringLiteral("retryButton:Try again")},
         206},
        {"selecting",
         [](FeedbackModelFixture &f) { f.select(); },
         QStringLiteral("ALL CLEAR"),
         QStringLiteral("No rush. Try another trov."),
         nothingCopied,
         "arrow.uturn.backward",
         {QStringLiteral("retryButton:Try again")},
         206},
        {"recognizing with Tesseract",
         [](FeedbackModelFixture &f) { f.recognize(OCREngine::vision); },
         QStringLiteral("ON YOUR COMPUTER"),
         QStringLiteral("Finding the words…"),
         QStringLiteral("Turning a little piece of your screen into something useful."),
         "OrbitSpinner",
         {QStringLiteral("cancelButton:Cancel")},
         206},
        {"recognizing with Local MLX",
         [](FeedbackModelFixture &f) { f.recognize(OCREngine::mlx); },
         QStringLiteral("ON YOUR COMPUTER"),
         QStringLiteral("Finding the words…"),
         QStringLiteral("Reading with your local model. The first trov can take a moment."),
         "OrbitSpinner",
         {QStringLiteral("cancelButton:Cancel")},
         206},
        {"copied",
         [](FeedbackModelFixture &f) { f.copy(QStringLiteral("Three little words")); },
         QStringLiteral("READY TO PASTE"),
         QStringLiteral("Copied. All yours."),
         QString(),
         "CopySuccessGlyph",
         {QStringLiteral("reviewButton:Review text")},
         206},
        {"copied again, nothing kept",
         [](FeedbackModelFixture &f) { f.copyAgain(QStringLiteral("one")); },
         QStringLiteral("READY TO PASTE"),
         QStringLiteral("Copied. All yours."),
         QStringLiteral("1 word · Ready for your next idea"),
         "CopySuccessGlyph",
         {},
         206},
        {"cancelled",
         [](FeedbackModelFixture &f) { f.cancel(); },
         QStringLiteral("ALL CLEAR"),
         QStringLiteral("No rush. Try another trov."),
         nothingCopied,
         "arrow.uturn.backward",
         {QStringLiteral("retryButton:Try again")},
         206},
        {"failed",
         [longFailure](FeedbackModelFixture &f) { f.fail(longFailure); },
         QStringLiteral("A SMALL DETOUR"),
         QStringLiteral("Let’s get you back on track."),
         longFailure,
         "exclamationmark",
         {QStringLiteral("retryButton:Try again"), QStringLiteral("openImageButton:Open image…")},
         250},
        {"failed, put right in the settings",
         [](FeedbackModelFixture &f) { f.failNeedingSettings(); },
         QStringLiteral("A SMALL DETOUR"),
         QStringLiteral("Let’s get you back on track."),
         QStringLiteral("Set up the local MLX engine in Settings first. Tesseract is ready to use now."),
         "exclamationmark",
         {QStringLiteral("settingsButton:Settings…"), QStringLiteral("openImageButton:Open image…")},
         250},
    };
    // Each row makes its own fixture, which hides the member one, and builds the card directly
    // rather than through showCard, which uses the member fixture.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.phase);
        FeedbackModelFixture fixture;
        row.enter(fixture);
        host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        environment.attach(*host);
        view = new FeedbackView(fixture.model(), host.get());
        view->setGeometry(QRect(QPoint(0, 0), view->sizeHint()));
        host->resize(view->size());
        host->show();
        // Both failed phases grow the card to 250 pixels to make room for a second button; every
        // other phase is 206. The static cardSize gives the same answer from the phase alone.
        EXPECT_EQ(view->sizeHint(), QSize(424, row.height));
        EXPECT_EQ(FeedbackView::cardSize(fixture.model().phase()), QSize(424, row.height));
        EXPECT_EQ(text(QStringLiteral("eyebrow")), row.eyebrow);
        EXPECT_EQ(text(QStringLiteral("title")), row.title);
        // A null expected subtitle, as in the copied row, stands for the model's own copy summary.
        EXPECT_EQ(text(QStringLiteral("subtitle")),
                  row.subtitle.isNull() ? fixture.model().copySummary() : row.subtitle);
        const QWidget *glyph = named(QStringLiteral("glyph"));
        ASSERT_NE(glyph, nullptr);
        const QString symbol = glyph->property("symbol").toString();
        // The glyph is identified by its "symbol" property when it has one, and otherwise by its
        // class name, such as OrbitSpinner.
        EXPECT_EQ(symbol.isEmpty() ? QString::fromLatin1(glyph->metaObject()->className()) : symbol,
                  QLatin1String(row.glyphSymbol));
        EXPECT_EQ(buttons(), row.buttons);
        const auto *dismiss = named<SymbolButton>(QStringLiteral("dismissButton"));
        ASSERT_NE(dismiss, nullptr);
        EXPECT_EQ(dismiss->accessibleName(), QStringLiteral("Dismiss notification"));
        EXPECT_EQ(dismiss->toolTip(), QStringLiteral("Dismiss"));
        EXPECT_EQ(dismiss->property("symbol").toString(), QStringLiteral("xmark"));
        // The host, and the card with it, goes before this row's fixture leaves scope at the end
        // of the iteration, so the card never outlives the model it reads.
        host.reset();
        view = nullptr;
    }
}

TEST_F(FeedbackViewTest, TheRecognizingRowNamesTheEngineAndCountsWholeSeconds)
{
    fixture.recognize(OCREngine::mlx);
    FeedbackView &card = showCard();
    QDateTime now = *fixture.model().recognitionStartedAt();
    // The clock reads now by reference, so moving now moves the card's time without waiting in
    // real time.
    card.setClock([&now] { return now; });
    EXPECT_EQ(text(QStringLiteral("elapsed")), QString()) << "nothing below one second";
    now = now.addMSecs(61900);
    // The card re-reads the clock only on its own tick, so the test waits for the text instead of
    // expecting it at once.
    EXPECT_TRUE(eventually([&] { return text(QStringLiteral("elapsed")) == QStringLiteral("· 61s"); }))
        << "the next tick, at most a second later";
    const auto symbols = view->findChildren<QWidget *>();
    // The engine is shown as the "cpu" symbol, and a screen reader hears "Local MLX" for it.
    EXPECT_TRUE(std::any_of(symbols.begin(), symbols.end(), [](QWidget *widget) {
        return widget->isVisible() && widget->property("symbol").toString() == QLatin1String("cpu") &&
               widget->accessibleName() == QLatin1String("Local MLX");
    }));
    EXPECT_EQ(named<QuietButton>(QStringLiteral("cancelButton"))->toolTip(),
              QStringLiteral("You can also press the capture shortcut again"));
}

TEST_F(FeedbackViewTest, DismissCancelsWhileBusyAndDismissesOtherwise)
{
    fixture.recognize(OCREngine::vision);
    showCard();
    click(QStringLiteral("dismissButton"));
    // While recognizing, the dismiss button cancels; the model reaches the cancelled phase without
    // any "dismiss" call.
    EXPECT_TRUE(eventually([&] { return fixture.model().phase() == CapturePhase::cancelledPhase(); }));
    EXPECT_FALSE(fixture.calls.contains(QStringLiteral("dismiss"))) << "the cancel is not a dismissal";

    fixture.copy(QStringLiteral("Hello world"));
    fixture.calls.clear();
    click(QStringLiteral("dismissButton"));
    // On a finished card the dismiss button goes to idle at once and makes exactly one "dismiss"
    // call; Escape on the card does the same.
    EXPECT_EQ(fixture.model().phase(), CapturePhase::idlePhase());
    EXPECT_EQ(fixture.calls, QStringList{QStringLiteral("dismiss")});

    fixture.copy(QStringLiteral("Escape too"));
    fixture.calls.clear();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(fixture.calls, QStringList{QStringLiteral("dismiss")});
}

TEST_F(FeedbackViewTest, ActionsCallTheModelInTheirOrder)
{
    fixture.copy(QStringLiteral("Kept for review"));
    showCard();
    fixture.calls.clear();
    click(QStringLiteral("reviewButton"));
    // Review passes the copied text before dismissing, while Settings dismisses first. Open image
    // only asks for an image.
    EXPECT_EQ(fixture.calls, (QStringList{QStringLiteral("review: Kept for review"), QStringLiteral("dismiss")}));

    fixture.failNeedingSettings();
    fixture.calls.clear();
    click(QStringLiteral("settingsButton"));
    EXPECT_EQ(fixture.calls, (QStringList{QStringLiteral("dismiss"), QStringLiteral("settings")}));

    fixture.fail(QStringLiteral("Try me again"));
    fixture.calls.clear();
    click(QStringLiteral("openImageButton"));
    EXPECT_EQ(fixture.calls, QStringList{QStringLiteral("choose image")});
    click(QStringLiteral("retryButton"));
    EXPECT_TRUE(eventually([&] { return fixture.model().phase() == CapturePhase::failedPhase(); }));
    // A retry starts a new capture, seen as a single "hide surfaces" call, before the phase comes
    // back to failed.
    EXPECT_EQ(fixture.calls.count(QStringLiteral("hide surfaces")), 1) << "the retry started a capture";

    fixture.recognize(OCREngine::vision);
    click(QStringLiteral("cancelButton"));
    EXPECT_TRUE(eventually([&] { return fixture.model().phase() == CapturePhase::cancelledPhase(); }));
}

TEST_F(FeedbackViewTest, AnEightLineFailureShowsTheLinesTheCardHoldsUpToFiveInsideItsPaddingInEachCommonFace)
{
    // DejaVu wraps the title: it keeps no word alone, and one line of the
    // message gives way so that nothing reaches into the padding.
    const struct {
        QStringList face;
        QStringList title;
        int subtitleLines;
    } faces[] = {
        {StandardFace::dejaVuSans(), {QStringLiteral("Let’s get you"), QStringLiteral("back on track.")}, 4},
        {StandardFace::notoSans(), {QStringLiteral("Let’s get you back on track.")}, 5},
    };
    for (const auto &expected : faces) {
        const QString family = StandardFace::load(expected.face);
        // The assertion stops the test when the face is missing, rather than measuring a fallback
        // face.
        ASSERT_FALSE(family.isEmpty()) << expected.face.first().toStdString() << " is not installed";
        SCOPED_TRACE(family.toStdString());
        const StandardFace standard(family);
        // Eight lines is more than the card holds, so the subtitle shows the first line, "One",
        // and ends its last shown line with an ellipsis.
        fixture.fail(QStringLiteral("One\nTwo\nThree\nFour\nFive\nSix\nSeven\nEight"));
        showCard();
        EXPECT_EQ(named<ClampedLabel>(QStringLiteral("title"))->displayedLines(), expected.title);
        const auto *subtitle = named<ClampedLabel>(QStringLiteral("subtitle"));
        const QStringList lines = subtitle->displayedLines();
        ASSERT_EQ(lines.size(), expected.subtitleLines);
        EXPECT_EQ(lines.first(), QStringLiteral("One"));
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
        // The content area is the card inset by margin plus padding on every side. The eyebrow
        // starts exactly at its top, and the subtitle must end above the retry button's top,
        // mapped into the card's coordinates.
        const QRect content = view->rect().adjusted(
            FeedbackView::margin + FeedbackView::padding, FeedbackView::margin + FeedbackView::padding,
            -FeedbackView::margin - FeedbackView::padding, -FeedbackView::margin - FeedbackView::padding);
        EXPECT_EQ(named(QStringLiteral("eyebrow"))->y(), content.top());
        EXPECT_LT(subtitle->geometry().bottom(), named(QStringLiteral("retryButton"))->mapTo(view, QPoint()).y());
        // Destroyed before the next face, so the next showCard builds a fresh card.
        host.reset();
    }

    fixture.copy(QStringLiteral("words"));
    showCard();
    const auto *subtitle = named<ClampedLabel>(QStringLiteral("subtitle"));
    // Only a failure's message is allowed its longer clamp.
    EXPECT_EQ(subtitle->maximumLines(), 2) << "any other subtitle stops after two lines";
    const auto *title = named<ClampedLabel>(QStringLiteral("title"));
    EXPECT_EQ(title->maximumLines(), 0) << "the title always wraps in full";
}

TEST_F(FeedbackViewTest, AFadingCardKeepsWhatItShowed)
{
    fixture.copy(QStringLiteral("Hello world"));
    showCard();
    const QString summary = fixture.model().copySummary();
    // The shell fades the panel out after the model has gone idle.
    click(QStringLiteral("dismissButton"));
    // The model is already idle, but the card still shows the copied title and summary, keeps its
    // copied glyph rather than a StatusIcon, and stays 206 pixels tall.
    ASSERT_EQ(fixture.model().phase(), CapturePhase::idlePhase());
    EXPECT_EQ(text(QStringLiteral("title")), QStringLiteral("Copied. All yours."));
    EXPECT_EQ(text(QStringLiteral("subtitle")), summary);
    EXPECT_NE(named(QStringLiteral("glyph"))->metaObject()->className(), QByteArray("StatusIcon"));
    EXPECT_EQ(view->sizeHint().height(), 206);

    // A retry from a failed card passes through idle on its way: the card,
    // still up, never reads as cleared meanwhile.
    fixture.fail(QStringLiteral("Once more"));
    QStringList shown;
    // Records the subtitle at each phase change, but only while the card is visible.
    QObject::connect(&fixture.model(), &AppModel::phaseChanged, view, [&] {
        if (view->isVisible())
            shown << text(QStringLiteral("subtitle"));
    });
    // Hiding the host when the capture hides surfaces means phases passed while hidden are not
    // recorded, just as the panel would not show them.
    fixture.onHideSurfaces = [this] { host->hide(); };
    click(QStringLiteral("retryButton"));
    EXPECT_TRUE(eventually([&] { return fixture.model().phase() == CapturePhase::failedPhase(); }));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(nothingCopied)) << shown.join(QLatin1String(" | ")).toStdString();
}

TEST_F(FeedbackViewTest, NoTimerOrAnimationRunsWhileTheCardIsHidden)
{
    fixture.recognize(OCREngine::vision);
    showCard();
    // Counts the card's active timers and running animations.
    const auto running = [this] {
        int active = 0;
        for (const QTimer *timer : view->findChildren<QTimer *>())
            active += timer->isActive();
        for (const QAbstractAnimation *animation : view->findChildren<QAbstractAnimation *>())
            active += animation->state() == QAbstractAnimation::Running;
        return active;
    };
    // After hiding, both drop to zero; once shown again, the spinner restarts.
    EXPECT_GE(running(), 2) << "the spinner turns and the elapsed line ticks";
    host->hide();
    EXPECT_EQ(running(), 0);
    host->show();
    EXPECT_TRUE(named<OrbitSpinner>(QStringLiteral("glyph"))->isRunning()) << "shown again, it starts again";
}

TEST_F(FeedbackViewTest, ThePointerOverTheCardHoldsItsDismissal)
{
    // Both dismiss delays are 30 ms, so the 120 ms wait is four times as long as either.
    fixture.model().setDismissDelays(std::chrono::milliseconds(30), std::chrono::milliseconds(30));
    fixture.copy(QStringLiteral("Hold me"));
    showCard();
    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(50, 50));
    // Only the enter event keeps the copied card up; the leave event lets the delay run, and the
    // model then goes idle.
    QApplication::sendEvent(view, &enter);
    QTest::qWait(120);
    EXPECT_EQ(fixture.model().phase(), CapturePhase::copiedPhase()) << "held while the pointer is over it";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_TRUE(eventually([&] { return fixture.model().phase() == CapturePhase::idlePhase(); }));
}

TEST_F(FeedbackViewTest, PhaseChangesReplaceTheGlyphWithAScaleOnlyWithoutReduceMotion)
{
    // Animations advance only when advance is called, so the values between steps are exact.
    ManualAnimationDriver animations;
    fixture.recognize(OCREngine::vision);
    showCard();
    const QWidget *spinner = named(QStringLiteral("glyph"));
    fixture.finishRecognition(QStringLiteral("done"));
    auto *success = named<GlyphView>(QStringLiteral("glyph"));
    ASSERT_NE(success, spinner);
    // A new glyph starts at scale 0.85 and reaches full scale and opacity after 400 ms.
    EXPECT_DOUBLE_EQ(success->transitionScale(), 0.85);
    animations.advance(400);
    EXPECT_DOUBLE_EQ(success->transitionScale(), 1);
    EXPECT_DOUBLE_EQ(success->transitionOpacity(), 1);

    // With reduce motion the next glyph keeps scale 1 and only fades in, from opacity 0 to 1.
    accessibility.motion = true;
    fixture.fail(QStringLiteral("Still"));
    auto *failure = named<GlyphView>(QStringLiteral("glyph"));
    EXPECT_DOUBLE_EQ(failure->transitionScale(), 1) << "a plain fade";
    EXPECT_DOUBLE_EQ(failure->transitionOpacity(), 0);
    animations.advance(400);
    EXPECT_DOUBLE_EQ(failure->transitionOpacity(), 1);
}

TEST_F(FeedbackViewTest, TheCardIsOneGroupAndItsDecorationIsHidden)
{
    fixture.recognize(OCREngine::vision);
    showCard();
    QAccessibleInterface *card = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(card, nullptr);
    // The card is one group with more than three children. The glyph and the elapsed line are
    // hidden from readers, and the title is named by its text.
    EXPECT_EQ(card->role(), QAccessible::Grouping);
    EXPECT_GT(card->childCount(), 3);
    for (const char *hidden : {"glyph", "elapsed"})
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(named(QLatin1String(hidden)))->state().invisible) << hidden;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(named(QStringLiteral("title")))->text(QAccessible::Name),
              QStringLiteral("Finding the words…"));
}

TEST_F(FeedbackViewTest, TheEyebrowsTealFollowsTheAppearanceLive)
{
    fixture.copy(QStringLiteral("Colour"));
    showCard();
    // Counts the eyebrow's pixels with alpha above 200 whose red and green lie within 12 of the
    // teal for the given appearance.
    const auto tealPixels = [this](bool dark) {
        const QImage picture = named(QStringLiteral("eyebrow"))->grab().toImage();
        const QColor teal = TrovStyle::teal(dark);
        int matching = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                matching += pixel.alpha() > 200 && std::abs(pixel.red() - teal.red()) < 12 &&
                            std::abs(pixel.green() - teal.green()) < 12;
            }
        }
        return matching;
    };
    EXPECT_GT(tealPixels(false), 10);
    // Switching the fake appearance without rebuilding the card brings in the dark teal and leaves
    // none of the light teal.
    appearance.setDark(true);
    EXPECT_GT(tealPixels(true), 10);
    EXPECT_EQ(tealPixels(false), 0);
}
