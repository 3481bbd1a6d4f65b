/*
 * The menu-bar panel: a fixed-width column of sections (a header with a status line, the capture
 * button, engine chips, a setup hint, a shortcut-conflict line, the captures card or the drop
 * zone, a history button, image and practice rows, and a footer) kept in step with AppModel,
 * Preferences, MLXSetup and ClipboardHistoryStore. The constructor wires each control's click
 * straight to the model or the settings. connectModel subscribes the follow* methods to their
 * change signals, and each follow* is also called once at the end of construction so the panel
 * starts in step. Phase changes reach followPhase through a FollowWhileShown object rather than
 * directly. Dragging a local file highlights the drop zone, and a drop hands the file's bytes to
 * the model on a later event-loop turn.
 */
#include "views/MenuBarView.h"

#include "platform/FileNameBytes.h"
#include "services/MLXSetup.h"
#include "stores/AppModel.h"
#include "stores/ClipboardHistoryStore.h"
#include "stores/Preferences.h"
#include "support/design/CaptureButton.h"
#include "support/design/ClampedLabel.h"
#include "support/design/DesignAccessibility.h"
#include "support/design/DesignEnvironment.h"
#include "support/design/DesignPalette.h"
#include "support/design/DesignTokens.h"
#include "support/design/Divider.h"
#include "support/design/FollowWhileShown.h"
#include "support/design/LayoutOrder.h"
#include "support/design/PlainButton.h"
#include "support/design/PrivacyFootnote.h"
#include "support/design/StatusDot.h"
#include "support/design/SymbolButton.h"
#include "support/design/SymbolImage.h"
#include "support/design/SymbolLabel.h"
#include "support/design/TrovMark.h"
#include "views/CapturesCard.h"
#include "views/DropZone.h"
#include "views/EngineChips.h"
#include "views/HistoryButton.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include <optional>

namespace {

using Ink = SystemColours::Ink;

// Pixel spacings for the header, status line and setup hint; the two opacities below scale the
// divider and the panel's one-pixel edge drawn in paintEvent.
constexpr int headerSpacing = 11;
constexpr int titleSpacing = 3;
constexpr int statusSpacing = 5;
constexpr int statusDotSide = 5;
constexpr int hintSpacing = 8;
constexpr int hintTextSpacing = 5;
constexpr double dividerOpacity = 0.6;
constexpr double edgeOpacity = 0.12;

// A margin-free horizontal layout installed on owner, so each section's inset comes only from the
// column's padding.
QHBoxLayout *row(QWidget *owner, int spacing = 0)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The file system's bytes of a drag's first URL when it is a local file. A
// file's URL carries its name's bytes percent-encoded; decoded as text, a
// name that is not valid UTF-8 would no longer name the file.
std::optional<QByteArray> firstLocalFile(const QMimeData *data)
{
    // A drag with no mime data or no URLs is not a file drag.
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    // Only the first URL is looked at: a non-local first URL rejects the drag even when later URLs
    // are local files.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    // FullyEncoded keeps the percent escapes, which are ASCII, so toLatin1 loses nothing; decoding
    // then gives raw bytes, e.g. "%C3%A9" becomes the two bytes C3 A9 rather than text.
    return QByteArray::fromPercentEncoding(urls.first().path(QUrl::FullyEncoded).toLatin1());
}

// The panel only reads a dropped file: never a move, which would let the
// source delete its file once the drop is over.
bool offerCopy(QDropEvent *event)
{
    // Copy is tried first and Link only when the source offers no copy; a source that offers only
    // Move is refused.
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
            return true;
        }
    }
    event->ignore();
    return false;
}

} // namespace

// Cancelled reads the same as idle, and the return after the switch yields an empty line for any
// kind outside these cases.
QString MenuBarView::statusText(const CapturePhase &phase)
{
    switch (phase.kind()) {
    case CapturePhase::idle:
    case CapturePhase::cancelled:
        return QStringLiteral("Ready when you are.");
    case CapturePhase::selecting:
        return QStringLiteral("Framing your words…");
    case CapturePhase::recognizing:
        return QStringLiteral("Reading on your computer…");
    case CapturePhase::copied:
        return QStringLiteral("Copied and ready to paste.");
    case CapturePhase::failed:
        return QStringLiteral("Needs a little attention.");
    }
    return QString();
}

// Every child is created with this panel as parent, so Qt deletes them with it.
MenuBarView::MenuBarView(AppModel &model, Preferences &settings, MLXSetup &mlxSetup, ClipboardHistoryStore &history,
                         QWidget *parent)
    : QWidget(parent), model_(model), settings_(settings), mlxSetup_(mlxSetup), history_(history),
      capture_(new CaptureButton(QString(), this)), chips_(new EngineChips(this)),
      conflictLine_(new ClampedLabel(DesignTokens::font(DesignTokens::FontRole::caption), Ink::warningText, this)),
      card_(new CapturesCard(this)), dropZone_(new DropZone(this)), historyButton_(new HistoryButton(this))
{
    setObjectName(QStringLiteral("menuBarPanel"));
    setAccessibleName(QStringLiteral("Ravelond"));
    // Drops are accepted on the panel as a whole; the drop zone only shows the highlight.
    setAcceptDrops(true);
    // The same panelWidth is the width sizeHint reports, so the host never sizes the panel
    // otherwise.
    setFixedWidth(panelWidth);
    DesignPalette::follow(*this);

    capture_->setObjectName(QStringLiteral("captureButton"));
    capture_->setToolTip(QStringLiteral("The capture shortcut also cancels an active capture"));
    connect(capture_, &QAbstractButton::clicked, &model_, &AppModel::toggleCapture);
    // The application's own shortcuts, while the panel has the keyboard.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this), &QShortcut::activated, this,
            [this] { model_.openSettings(); });
    // Emits the same quitRequested signal as the footer's quit button.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
            &MenuBarView::quitRequested);

    chips_->setObjectName(QStringLiteral("engineChips"));
    connect(chips_, &EngineChips::chosen, &settings_, &Preferences::setEngine);
    conflictLine_->setObjectName(QStringLiteral("conflictLine"));
    conflictLine_->setText(QStringLiteral("This shortcut is in use. Pick another in Settings."));
    card_->setObjectName(QStringLiteral("capturesCard"));
    connect(card_, &CapturesCard::clearClicked, &model_, &AppModel::clearResults);
    connect(card_, &CapturesCard::reviewClicked, this, [this](const CaptureResult &result) { model_.review(result); });
    // Copies the text cached when followResults last ran, so the copy matches the card as shown.
    connect(card_, &CapturesCard::copyLastClicked, this, [this] { model_.copyAgain(shownLatestText_); });
    historyButton_->setObjectName(QStringLiteral("historyButton"));
    connect(historyButton_, &QAbstractButton::clicked, this, [this] { model_.openHistory(); });

    // Sections are added top to bottom in their on-screen order; the card and the drop zone share
    // a slot by visibility.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(sectionSpacing);
    column->addWidget(makeHeader());
    column->addWidget(capture_);
    column->addWidget(chips_);
    column->addWidget(makeSetupHint());
    column->addWidget(conflictLine_);
    column->addWidget(card_);
    column->addWidget(dropZone_);
    column->addWidget(historyButton_);
    column->addWidget(makeImageRow());
    column->addWidget(makePracticeRow());
    column->addWidget(new Divider(dividerOpacity, this));
    column->addWidget(makeFooter());

    // Signals are connected before the first follow* calls; followEngine(false) sets the chips
    // without animation and also runs followSetup, so the setup hint starts right too.
    connectModel();
    followPhase();
    followResults();
    followEngine(false);
    followHistory();
    followLineBreaks();
    followShortcut();
}

QWidget *MenuBarView::makeHeader()
{
    auto *header = new QWidget(this);
    QHBoxLayout *layout = row(header, headerSpacing);
    layout->addWidget(new TrovMark(36, header), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(titleSpacing);
    auto *title = new ClampedLabel(DesignTokens::font(DesignTokens::FontRole::panelTitle), Ink::primary, header);
    title->setText(QStringLiteral("Ravelond"));
    title->setMaximumLines(1);
    texts->addWidget(title);
    auto *status = new QHBoxLayout;
    status->setSpacing(statusSpacing);
    // Orange after a failure, teal otherwise; its ink's name is in the `ink` property.
    statusDot_ = new StatusDot(statusDotSide, Ink::teal, header);
    statusDot_->setObjectName(QStringLiteral("statusDot"));
    status->addWidget(statusDot_, 0, Qt::AlignVCenter);
    statusText_ = new ClampedLabel(DesignTokens::font(DesignTokens::FontRole::body), Ink::secondary, header);
    statusText_->setObjectName(QStringLiteral("statusText"));
    statusText_->setMaximumLines(1);
    status->addWidget(statusText_, 1);
    texts->addLayout(status);
    layout->addLayout(texts, 1);

    settingsButton_ = new SymbolButton(QStringLiteral("slider.horizontal.3"), 24, 15, header);
    settingsButton_->setObjectName(QStringLiteral("settingsButton"));
    settingsButton_->setToolTip(QStringLiteral("Settings"));
    settingsButton_->setAccessibleName(QStringLiteral("Settings"));
    connect(settingsButton_, &QAbstractButton::clicked, this, [this] { model_.openSettings(); });
    layout->addWidget(settingsButton_, 0, Qt::AlignVCenter);
    return header;
}

QWidget *MenuBarView::makeSetupHint()
{
    // Kept as a member so followSetup can show or hide the whole hint.
    setupHint_ = new QWidget(this);
    setupHint_->setObjectName(QStringLiteral("setupHint"));
    QHBoxLayout *layout = row(setupHint_, hintSpacing);
    layout->addWidget(
        new SymbolImage(QStringLiteral("arrow.down.circle"), 13, Ink::teal, SymbolLibrary::Weight::medium, setupHint_),
        0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(hintTextSpacing);
    auto *text = new ClampedLabel(DesignTokens::font(DesignTokens::FontRole::body), Ink::primary, setupHint_);
    text->setText(QStringLiteral("Your local model needs a one-time setup."));
    texts->addWidget(text);
    auto *link = new PlainButton(QStringLiteral("Set up in Settings →"),
                                 DesignTokens::font(DesignTokens::FontRole::link), Ink::teal, setupHint_);
    link->setObjectName(QStringLiteral("setupLink"));
    connect(link, &QAbstractButton::clicked, this, [this] { model_.openSettings(); });
    texts->addWidget(link, 0, Qt::AlignLeft);
    layout->addLayout(texts, 1);
    return setupHint_;
}

QWidget *MenuBarView::makeImageRow()
{
    auto *imageRow = new QWidget(this);
    QHBoxLayout *layout = row(imageRow);
    openImage_ = new PlainButton(QStringLiteral("Open image…"), DesignTokens::font(DesignTokens::FontRole::body),
                                 Ink::secondary, imageRow);
    openImage_->setObjectName(QStringLiteral("openImageButton"));
    openImage_->setSymbol(QStringLiteral("photo"));
    // The dismissal request is emitted before the model is asked to choose an image, so directly
    // connected receivers run first.
    connect(openImage_, &QAbstractButton::clicked, this, [this] {
        Q_EMIT dismissRequested();
        model_.chooseImage();
    });
    layout->addWidget(openImage_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    keepLineBreaks_ = new QCheckBox(QStringLiteral("Keep line breaks"), imageRow);
    keepLineBreaks_->setObjectName(QStringLiteral("keepLineBreaks"));
    keepLineBreaks_->setFont(DesignTokens::font(DesignTokens::FontRole::smallControl));
    // TabFocus keeps a mouse click from focusing the box, so a later Return still presses the
    // capture button unless the box was reached by Tab.
    keepLineBreaks_->setFocusPolicy(Qt::TabFocus);
    // Only a click writes the setting: the model's own changes come back under a signal blocker.
    connect(keepLineBreaks_, &QAbstractButton::clicked, &settings_, &Preferences::setKeepLineBreaks);
    layout->addWidget(keepLineBreaks_, 0, Qt::AlignVCenter);
    return imageRow;
}

QWidget *MenuBarView::makePracticeRow()
{
    auto *practiceRow = new QWidget(this);
    QHBoxLayout *layout = row(practiceRow);
    practice_ = new PlainButton(QStringLiteral("Try a practice trov"), DesignTokens::font(DesignTokens::FontRole::body),
                                Ink::teal, practiceRow);
    practice_->setObjectName(QStringLiteral("practiceButton"));
    connect(practice_, &QAbstractButton::clicked, &model_, &AppModel::startPractice);
    layout->addWidget(practice_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(new SymbolLabel(QStringLiteral("lock"), QStringLiteral("Private by design"),
                                      DesignTokens::font(DesignTokens::FontRole::caption), Ink::secondary, practiceRow),
                      0, Qt::AlignVCenter);
    return practiceRow;
}

QWidget *MenuBarView::makeFooter()
{
    auto *footer = new QWidget(this);
    QHBoxLayout *layout = row(footer, 6);
    layout->addWidget(new PrivacyFootnote(footer), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // A table of the footer's two symbol buttons; their click handlers are connected after the
    // loop by looking the buttons up by these object names, so a name here must match the
    // findChild calls below.
    const struct {
        const char *name;
        QString symbol;
        QString toolTip;
        QString accessibleName;
    } buttons[] = {
        {"helpButton", QStringLiteral("questionmark.circle"), QStringLiteral("Welcome & help"),
         QStringLiteral("Welcome and help")},
        {"quitButton", QStringLiteral("power"), QStringLiteral("Quit Ravelond"), QStringLiteral("Quit Ravelond")},
    };
    for (const auto &each : buttons) {
        auto *button = new SymbolButton(each.symbol, 20, 13, footer);
        button->setObjectName(QLatin1String(each.name));
        button->setToolTip(each.toolTip);
        button->setAccessibleName(each.accessibleName);
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    connect(footer->findChild<SymbolButton *>(QStringLiteral("helpButton")), &QAbstractButton::clicked, this,
            [this] { model_.openWelcome(); });
    connect(footer->findChild<SymbolButton *>(QStringLiteral("quitButton")), &QAbstractButton::clicked, this,
            &MenuBarView::quitRequested);
    return footer;
}

void MenuBarView::connectModel()
{
    // Phase changes go to this helper, which runs followPhase; the other signals below call their
    // follow* methods directly.
    auto *phase = new FollowWhileShown(*this, [this] { followPhase(); });
    connect(&model_, &AppModel::phaseChanged, phase, &FollowWhileShown::changed);
    connect(&model_, &AppModel::resultsChanged, this, &MenuBarView::followResults);
    connect(&model_, &AppModel::shortcutConflictChanged, this, &MenuBarView::followShortcut);
    // Only a change made after construction animates the chips.
    connect(&settings_, &Preferences::engineChanged, this, [this] { followEngine(true); });
    connect(&settings_, &Preferences::keepLineBreaksChanged, this, &MenuBarView::followLineBreaks);
    // The card's header depends on rememberSession, so that change refills the card.
    connect(&settings_, &Preferences::rememberSessionChanged, this, &MenuBarView::followResults);
    connect(&settings_, &Preferences::clipboardHistoryChanged, this, &MenuBarView::followHistory);
    connect(&settings_, &Preferences::shortcutChanged, this, &MenuBarView::followShortcut);
    connect(&mlxSetup_, &MLXSetup::isReadyChanged, this, &MenuBarView::followSetup);
    connect(&history_, &ClipboardHistoryStore::itemsChanged, this, &MenuBarView::followHistory);
}

void MenuBarView::followPhase()
{
    // Busy phases turn the capture button into Cancel and disable the chips, the image button and
    // the practice button until the phase ends.
    const CapturePhase phase = model_.phase();
    const bool busy = phase.isBusy();
    statusText_->setText(statusText(phase));
    const bool failed = phase.kind() == CapturePhase::failed;
    statusDot_->setInk(failed ? Ink::orange : Ink::teal);
    // The ink's name is mirrored in a string property alongside the dot's actual colour.
    statusDot_->setProperty("ink", failed ? QStringLiteral("orange") : QStringLiteral("teal"));
    capture_->setText(busy ? QStringLiteral("Cancel capture") : QStringLiteral("Capture text"));
    capture_->setSymbol(busy ? QStringLiteral("xmark") : QStringLiteral("viewfinder"));
    chips_->setEnabled(!busy);
    card_->setBusy(busy);
    openImage_->setEnabled(!busy);
    practice_->setEnabled(!busy);
}

void MenuBarView::followResults()
{
    const std::optional<CaptureResult> latest = model_.latest();
    // With no latest result the cached text is empty, and exactly one of the card and the drop
    // zone is visible.
    shownLatestText_ = latest ? latest->text : QString();
    card_->setHeader(settings_.rememberSession());
    card_->setResults(model_.results());
    card_->setVisible(latest.has_value());
    dropZone_->setVisible(!latest.has_value());
}

void MenuBarView::followEngine(bool animated)
{
    // Animates only when asked and when the environment does not ask for reduced motion.
    chips_->setSelected(settings_.engine(), animated && !reduceMotion());
    followSetup();
}

void MenuBarView::followSetup()
{
    // The chips are badged whenever setup is not ready; the hint shows only when the MLX engine is
    // also chosen, e.g. not ready with another engine gives a badge but no hint.
    const bool needsSetup = !mlxSetup_.isReady();
    chips_->setBadged(needsSetup);
    setupHint_->setVisible(needsSetup && settings_.engine() == OCREngine::mlx);
}

void MenuBarView::followHistory()
{
    historyButton_->setVisible(settings_.clipboardHistory());
    // The count is refreshed even while the button is hidden, so it is current when history is
    // turned on.
    historyButton_->setCount(history_.items().size());
}

void MenuBarView::followLineBreaks()
{
    // Blocks the box's signals while the model's value is written back, so the change is not
    // echoed as a new one.
    const QSignalBlocker blocker(keepLineBreaks_);
    keepLineBreaks_->setChecked(settings_.keepLineBreaks());
}

void MenuBarView::followShortcut()
{
    capture_->setAccessory(settings_.shortcut().label());
    conflictLine_->setVisible(model_.shortcutConflict());
}

void MenuBarView::keyPressEvent(QKeyEvent *event)
{
    // KeypadModifier is masked out so keypad Enter counts; any other modifier, e.g. Shift+Return,
    // goes to the base handler.
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!activates || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Return reaches the panel itself only when the focused control has no
    // use for it: a check box takes it as a click, anything else (or no
    // focused control at all) presses the capture button.
    event->accept();
    // The key is accepted but repeats are dropped, so holding Return presses a button only once.
    if (event->isAutoRepeat())
        return;
    auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
    // A hidden or disabled focused button, or a focused widget that is not a button, falls back to
    // the capture button.
    QAbstractButton *pressed = focused && focused->isVisible() && focused->isEnabled() ? focused : capture_;
    pressed->click();
}

bool MenuBarView::reduceMotion() const
{
    return DesignEnvironment::of(this).reduceMotion();
}

// The column may depend on height-for-width (wrapping labels), so the height is measured at the
// fixed panel width; with no layout yet the height is zero.
QSize MenuBarView::sizeHint() const
{
    QLayout *column = layout();
    if (!column)
        return QSize(panelWidth, 0);
    const int height =
        column->hasHeightForWidth() ? column->totalHeightForWidth(panelWidth) : column->totalSizeHint().height();
    return QSize(panelWidth, height);
}

bool MenuBarView::event(QEvent *event)
{
    // The base handler runs first; updateGeometry then tells the host to ask sizeHint again.
    const bool handled = QWidget::event(event);
    // A section came or went: the host takes the new height.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return handled;
}

void MenuBarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each opening starts with no control focused: Return captures, Tab
    // reaches the first control. The panel itself takes the keys meanwhile.
    setFocus(Qt::OtherFocusReason);
    // The panel is repainted when the design environment changes, e.g. light to dark.
    DesignEnvironment::of(this).repaintOnChange(this);
}

void MenuBarView::paintEvent(QPaintEvent *)
{
    // Fills with the window background for the current appearance, then draws a faint edge in the
    // primary ink.
    QPainter painter(this);
    const DesignEnvironment &environment = DesignEnvironment::of(this);
    painter.fillRect(rect(), SystemColours::windowBackground(environment.isDark()));
    painter.setPen(DesignTokens::withOpacity(environment.ink(Ink::primary), edgeOpacity));
    // Inset by half a pixel so the one-pixel edge falls on pixel centres inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void MenuBarView::setDropTarget(bool targeted)
{
    // Repeated calls with the same state do nothing, so drag events do not restart the zone's
    // animation.
    if (isDropTarget_ == targeted)
        return;
    isDropTarget_ = targeted;
    dropZone_->setTargeted(targeted, !reduceMotion());
}

void MenuBarView::dragEnterEvent(QDragEnterEvent *event)
{
    // The highlight follows any drag of a file, busy or not; the drop decides.
    if (!firstLocalFile(event->mimeData()) || !offerCopy(event))
        return;
    setDropTarget(true);
}

void MenuBarView::dragMoveEvent(QDragMoveEvent *event)
{
    // Each move checks the data again and keeps offering copy or link; without a local file the
    // move is ignored.
    if (firstLocalFile(event->mimeData()))
        offerCopy(event);
    else
        event->ignore();
}

void MenuBarView::dragLeaveEvent(QDragLeaveEvent *event)
{
    // Leaving clears the highlight before the base handler runs.
    setDropTarget(false);
    QWidget::dragLeaveEvent(event);
}

void MenuBarView::dropEvent(QDropEvent *event)
{
    // The highlight is cleared first, whatever the drop's outcome.
    setDropTarget(false);
    const std::optional<QByteArray> path = firstLocalFile(event->mimeData());
    // A drop while a capture is busy is refused even though the highlight was shown during the
    // drag.
    if (model_.phase().isBusy() || !path) {
        event->ignore();
        return;
    }
    if (!offerCopy(event))
        return;
    // Not inside the drop: the import hides every surface, this panel's host
    // included, which must not happen while the drag machinery still holds it.
    QPointer<AppModel> model(&model_);
    QMetaObject::invokeMethod(
        &model_,
        [model, file = *path] {
            if (!model)
                return;
            const FileNameBytes::Reached reached = FileNameBytes::reach(file);
            // The model receives the path and the keepsNaming flag from FileNameBytes::reach
            // rather than the raw bytes.
            model->importImage(reached.path, reached.keepsNaming);
        },
        Qt::QueuedConnection);
}

bool MenuBarView::focusNextPrevChild(bool next)
{
    // LayoutOrder is tried first; when it does not move the focus, Qt's own focus chain is used.
    return LayoutOrder::moveFocus(*this, next) || QWidget::focusNextPrevChild(next);
}
