/*
 * The welcome screen, in two columns: a fixed-width left column with the brand, the two-line
 * promise, three numbered steps, the action buttons and a privacy footnote, and a right-hand
 * Showcase panel holding the illustration and the shortcut reminder. The constructor builds both
 * columns first, because makeActions creates the three buttons that the followers, the tab order
 * and the focus proxy then use. The content starts behind a zero-opacity effect that reveal()
 * fades out on the first show. After that the view follows the model's permission (the main
 * button's title), its phase (the buttons work only when idle) and the shortcut preference (the
 * key cap, the reminder's spoken text and the panel's layout).
 */
#include "views/WelcomeView.h"

#include "stores/AppModel.h"
#include "stores/Preferences.h"
#include "support/design/CaptureButton.h"
#include "support/design/ClampedLabel.h"
#include "support/design/DesignAccessibility.h"
#include "support/design/DesignEnvironment.h"
#include "support/design/DesignTokens.h"
#include "support/design/FollowWhileShown.h"
#include "support/design/LayoutOrder.h"
#include "support/design/PlainButton.h"
#include "support/design/PrivacyFootnote.h"
#include "support/design/ShortcutBadge.h"
#include "support/design/SoftShadow.h"
#include "support/design/TrovMark.h"
#include "support/design/TrovStyle.h"
#include "views/CaptureIllustration.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Ink = SystemColours::Ink;

// Pixel sizes for both columns. glowOffset places the glow disc 50 px right of and 90 px above the
// panel's centre, since y grows downward.
constexpr int leftPadding = 32;
constexpr int leftSpacing = 24;
constexpr int rightPadding = 24;
constexpr int rightSpacing = 22;
constexpr int brandMark = 32;
constexpr int brandSpacing = 10;
constexpr int headlineSpacing = 12;
constexpr double sublineLineSpacing = 4;
constexpr int stepsSpacing = 13;
constexpr int stepSpacing = 11;
constexpr int stepBadge = 24;
constexpr int actionsSpacing = 12;
constexpr int linksSpacing = 14;
constexpr int eyebrowDot = 5;
constexpr int eyebrowSpacing = 5;
constexpr int reminderSpacing = 8;
constexpr double glowDiameter = 250;
constexpr double glowBlur = 48;
constexpr QPointF glowOffset{50, -90};

// A label owned by parent. lines goes to setMaximumLines as given, and snugLabel passes 1.
ClampedLabel *label(const QString &text, const QFont &font, Ink ink, QWidget *parent, int lines = 0)
{
    auto *label = new ClampedLabel(font, ink, parent);
    label->setMaximumLines(lines);
    label->setText(text);
    label->growWithLines();
    return label;
}

// A one-line label exactly as wide as its text.
ClampedLabel *snugLabel(const QString &text, const QFont &font, Ink ink, QWidget *parent)
{
    ClampedLabel *snug = label(text, font, ink, parent, 1);
    snug->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text is set before this call, so the fixed size is taken from the text as first given. A
    // later setText does not resize the label.
    snug->setFixedSize(snug->sizeHint());
    return snug;
}

// A step's number in a faint mint circle.
class StepNumber : public QWidget {
public:
    // The badge names itself with the bare number, but step() hides it from the accessibility
    // tree, so only the row's combined name is heard.
    StepNumber(const QString &number, QWidget *parent) : QWidget(parent), number_(number)
    {
        DesignAccessibility::markAsText(*this);
        setAccessibleName(number);
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(stepBadge, stepBadge);
    }

protected:
    // Fills the whole 24×24 badge with mint at 10% opacity, then centres the number in the
    // environment's teal ink, so it follows the dark or light scheme.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::withOpacity(TrovStyle::mint(), 0.1));
        painter.drawEllipse(QRectF(rect()));
        painter.setFont(DesignTokens::font(DesignTokens::FontRole::stepNumber));
        painter.setPen(DesignEnvironment::of(this).ink(Ink::teal));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, number_);
    }

private:
    QString number_;
};

// A step reads as one line of text ("1. Select. Drag around the text."): a
// reader that speaks a window's text when it opens passes over labels of
// fewer than three words, so the number and the title alone went unheard.
QWidget *step(const QString &number, const QString &title, const QString &detail, QWidget *parent)
{
    auto *row = new QWidget(parent);
    DesignAccessibility::markAsText(*row);
    // For the first step this gives "1. Select. Drag around the text."
    row->setAccessibleName(number + QStringLiteral(". ") + title + QStringLiteral(". ") + detail);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(stepSpacing);
    auto *badge = new StepNumber(number, row);
    ClampedLabel *name = snugLabel(title, DesignTokens::font(DesignTokens::FontRole::stepTitle), Ink::primary, row);
    // The rest of the row: a wide face wraps the detail rather than cut it.
    ClampedLabel *words = label(detail, DesignTokens::font(DesignTokens::FontRole::body), Ink::secondary, row);
    // Each part is hidden so a reader hears the row's one name, not the number, title and detail a
    // second time.
    for (QWidget *part : {static_cast<QWidget *>(badge), static_cast<QWidget *>(name), static_cast<QWidget *>(words)})
        DesignAccessibility::hide(*part);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    // Only the detail has stretch 1: it takes the width the fixed-size badge and title leave, and
    // it wraps there.
    layout->addWidget(words, 1, Qt::AlignVCenter);
    return row;
}

// The right-hand panel: a mint-to-cyan wash with a soft glow, and in its
// middle the eyebrow, the illustration and the shortcut reminder.
class Showcase : public QWidget {
public:
    // Both illustration and badge arrive without a parent (see makeRightColumn), and setParent
    // makes the panel own them and lay them out by hand.
    Showcase(CaptureIllustration *illustration, ShortcutBadge *badge, QWidget *parent)
        : QWidget(parent), illustration_(illustration), badge_(badge),
          eyebrow_(snugLabel(QStringLiteral("FROM PIXELS TO POSSIBILITIES"),
                             DesignTokens::font(DesignTokens::FontRole::showcaseEyebrow), Ink::secondary, this)),
          reminder_(snugLabel(QStringLiteral("Always a shortcut away."),
                              DesignTokens::font(DesignTokens::FontRole::reminder), Ink::primary, this))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        illustration_->setParent(this);
        badge_->setParent(this);
        setFixedWidth(WelcomeView::rightWidth);
        // The key cap is read with the line above it, as one sentence: alone,
        // its one word is passed over when the window's text is spoken.
        DesignAccessibility::hide(*badge_);
        nameReminder();
    }

    // The reminder's spoken text: its words and the key cap's.
    void nameReminder()
    {
        // Falls back to the badge's visible label when it has no accessible name. The result is
        // the reminder's words, a space, then the keys.
        const QString keys = badge_->accessibleName().isEmpty() ? badge_->label() : badge_->accessibleName();
        reminder_->setAccessibleName(reminder_->text() + QLatin1Char(' ') + keys);
    }

    void arrange()
    {
        // Stacks eyebrow, card, reminder and key cap, each centred on the panel's middle, with the
        // column centred vertically but never above rightPadding. For example, at a height of 600
        // a 400 px column starts at 100, while a 580 px column would start at 10 and is held at
        // 24.
        const QRect card(QPoint(), CaptureIllustration::cardSize);
        const int eyebrowWidth = eyebrowDot + eyebrowSpacing + eyebrow_->width();
        const QSize badge = badge_->sizeHint();
        const int column = eyebrow_->height() + rightSpacing + card.height() + rightSpacing + reminder_->height() +
                           reminderSpacing + badge.height();
        const int top = std::max(rightPadding, (height() - column) / 2);
        const int middle = width() / 2;
        // The left edge of the dot, kept for paintEvent. The eyebrow text starts eyebrowDot +
        // eyebrowSpacing = 10 px to its right.
        eyebrowLeft_ = middle - eyebrowWidth / 2;
        eyebrow_->move(eyebrowLeft_ + eyebrowDot + eyebrowSpacing, top);
        // QRect::bottom() is the last row inside the rectangle, so the +1 is needed to measure the
        // gap from the row just below it.
        const int cardTop = eyebrow_->geometry().bottom() + 1 + rightSpacing;
        const QMargins overhang = CaptureIllustration::overhang();
        // The illustration widget extends beyond its card by overhang. Moving it up and left by
        // that margin puts the card itself centred, with its top at cardTop.
        illustration_->move(middle - card.width() / 2 - overhang.left(), cardTop - overhang.top());
        const int reminderTop = cardTop + card.height() + rightSpacing;
        reminder_->move(middle - reminder_->width() / 2, reminderTop);
        badge_->setGeometry(middle - badge.width() / 2, reminderTop + reminder_->height() + reminderSpacing,
                            badge.width(), badge.height());
        update();
    }

protected:
    // The positions depend on both width and height, so every resize lays the panel out again.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Drawn again only when it looks different: the band's frames repaint strips of it.
        painter.drawPixmap(0, 0, backdrop());
        const DesignEnvironment &environment = DesignEnvironment::of(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(environment.ink(Ink::teal));
        // Centres the dot on the eyebrow. For example, a 15 px high eyebrow puts the dot's top 5
        // px below the label's top.
        const double dotTop = eyebrow_->y() + (eyebrow_->height() - eyebrowDot) / 2.0;
        painter.drawEllipse(QRectF(eyebrowLeft_, dotTop, eyebrowDot, eyebrowDot));
    }

private:
    // The wash and the glow, at this size, scale and appearance.
    const QPixmap &backdrop()
    {
        const DesignEnvironment &environment = DesignEnvironment::of(this);
        const qreal ratio = devicePixelRatioF();
        // Any change in size, pixel ratio, scheme or primary ink changes the key and rebuilds the
        // pixmap. Otherwise the cached one is returned unchanged.
        const QString key = QStringLiteral("%1x%2@%3 %4 %5")
                                .arg(width())
                                .arg(height())
                                .arg(ratio)
                                .arg(environment.isDark())
                                .arg(environment.ink(Ink::primary).rgba());
        if (key == backdropKey_)
            return backdrop_;
        // The pixmap is sized in device pixels, for example 300×500 at ratio 2 gives 600×1000.
        // Setting the ratio makes drawing it at (0, 0) cover the widget's logical size exactly.
        backdrop_ = QPixmap((QSizeF(size()) * ratio).toSize());
        backdrop_.setDevicePixelRatio(ratio);
        backdrop_.fill(Qt::transparent);
        QPainter painter(&backdrop_);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        QLinearGradient wash(frame.topLeft(), frame.bottomRight());
        wash.setColorAt(0, DesignTokens::withOpacity(TrovStyle::mint(), 0.1));
        // The wash runs diagonally from the top-left to the bottom-right, and its middle stop uses
        // a lighter cyan in the dark scheme.
        wash.setColorAt(
            0.5, DesignTokens::withOpacity(environment.isDark() ? QColor(100, 210, 255) : QColor(50, 173, 230), 0.06));
        wash.setColorAt(1, DesignTokens::withOpacity(environment.ink(Ink::primary), 0.02));
        painter.fillRect(frame, wash);
        // The glow: a blurred mint disc, up and to the right of the middle.
        QPainterPath disc;
        // A disc of radius 125 whose centre is offset from the frame's centre by glowOffset. It is
        // blurred by 48 px, so parts of the glow may be clipped by the panel's edge.
        disc.addEllipse(frame.center() + glowOffset, glowDiameter / 2, glowDiameter / 2);
        SoftShadow::paint(painter, disc, DesignTokens::withOpacity(TrovStyle::mint(), 0.15), glowBlur);
        // The key is stored only once the picture is complete, so the cache never matches a partly
        // drawn pixmap.
        backdropKey_ = key;
        return backdrop_;
    }

    QPixmap backdrop_;
    QString backdropKey_;
    CaptureIllustration *illustration_;
    ShortcutBadge *badge_;
    ClampedLabel *eyebrow_;
    ClampedLabel *reminder_;
    int eyebrowLeft_ = 0;
};

} // namespace

// content_ is created in the initialiser list because both make…Column functions use it as their
// parent.
WelcomeView::WelcomeView(AppModel &model, Preferences &settings, QWidget *parent)
    : QWidget(parent), model_(model), settings_(settings), content_(new QWidget(this))
{
    // Opaque paint events tell Qt not to clear the widget first, so paintEvent must fill every
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *columns = new QHBoxLayout(content_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(makeLeftColumn());
    columns->addWidget(makeRightColumn());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);

    // Unrevealed until it is first on screen.
    auto *opacity = new QGraphicsOpacityEffect(content_);
    // The content stays invisible until reveal() runs on the first show.
    opacity->setOpacity(0);
    content_->setGraphicsEffect(opacity);

    connect(&model_, &AppModel::permissionGrantedChanged, this, &WelcomeView::followPermission);
    // Phase changes reach followPhase through this FollowWhileShown object, while permission and
    // shortcut changes are connected directly.
    auto *busy = new FollowWhileShown(*this, [this] { followPhase(); });
    connect(&model_, &AppModel::phaseChanged, busy, &FollowWhileShown::changed);
    connect(&settings_, &Preferences::shortcutChanged, this, &WelcomeView::followShortcut);
    // Both are run once here so the title and the enabled state match the model before any signal
    // arrives.
    followPermission();
    followPhase();
    // Tab goes from the main button to the practice link and then to Open image. Giving the view
    // focus sends it to the main button.
    setTabOrder(main_, practice_);
    setTabOrder(practice_, openImage_);
    setFocusProxy(main_);
}

WelcomeView::~WelcomeView() = default;

QString WelcomeView::mainTitle(bool permissionGranted)
{
    // Depends only on the flag, so followPermission can retitle the button at any time.
    return permissionGranted ? QStringLiteral("Take your first trov") : QStringLiteral("Enable screen capture");
}

QWidget *WelcomeView::makeLeftColumn()
{
    auto *column = new QWidget(content_);
    column->setFixedWidth(leftWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(leftPadding, leftPadding, leftPadding, leftPadding);
    layout->setSpacing(0);

    auto *brand = new QHBoxLayout;
    brand->setSpacing(brandSpacing);
    brand->addWidget(new TrovMark(brandMark, column));
    brand->addWidget(
        snugLabel(QStringLiteral("Ravelond"), DesignTokens::font(DesignTokens::FontRole::brand), Ink::primary, column));
    brand->addStretch(1);
    layout->addLayout(brand);
    // The two spaces share the free height: brand at the top, the promise and
    // steps in the middle, the actions at the bottom.
    layout->addStretch(1);

    const QStringList headline{QStringLiteral("If you can see it,"), QStringLiteral("you can copy it.")};
    // The headline font is fitted to both lines within the column's inner width, which is
    // leftWidth minus 64.
    const QFont headlineFont = DesignTokens::fitted(DesignTokens::font(DesignTokens::FontRole::welcomeHeadline),
                                                    headline, leftWidth - 2 * leftPadding, 24);
    // The lines are joined with a newline so the label breaks exactly where the headline list
    // does.
    layout->addWidget(label(headline.join(QLatin1Char('\n')), headlineFont, Ink::primary, column));
    layout->addSpacing(headlineSpacing);
    ClampedLabel *subline = label(QStringLiteral("Turn any little corner of your screen into text you can use."),
                                  DesignTokens::font(DesignTokens::FontRole::welcomeSubline), Ink::secondary, column);
    subline->setExtraLineSpacing(sublineLineSpacing);
    layout->addWidget(subline);
    layout->addSpacing(leftSpacing);

    auto *steps = new QVBoxLayout;
    steps->setSpacing(stepsSpacing);
    steps->addWidget(
        step(QStringLiteral("1"), QStringLiteral("Select"), QStringLiteral("Drag around the text."), column));
    steps->addWidget(
        step(QStringLiteral("2"), QStringLiteral("Copy"), QStringLiteral("We'll read it and copy it."), column));
    steps->addWidget(step(QStringLiteral("3"), QStringLiteral("Paste"),
                          QStringLiteral("Press Ctrl+V wherever you need it."), column));
    layout->addLayout(steps);
    layout->addStretch(1);

    layout->addWidget(makeActions(column));
    layout->addSpacing(leftSpacing);
    layout->addWidget(new PrivacyFootnote(column));
    return column;
}

QWidget *WelcomeView::makeActions(QWidget *parent)
{
    auto *actions = new QWidget(parent);
    auto *layout = new QVBoxLayout(actions);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(actionsSpacing);
    // main_, practice_ and openImage_ are created here, and the constructor relies on them after
    // makeLeftColumn returns.
    main_ = new CaptureButton(mainTitle(model_.permissionGranted()), actions);
    main_->setObjectName(QStringLiteral("welcomeButton"));
    main_->setTrailingSymbol(QStringLiteral("arrow.up.right"));
    connect(main_, &QAbstractButton::clicked, this, &WelcomeView::begin);
    layout->addWidget(main_);

    auto *links = new QHBoxLayout;
    links->setSpacing(linksSpacing);
    const QFont linkFont = DesignTokens::font(DesignTokens::FontRole::body);
    practice_ = new PlainButton(QStringLiteral("Try a practice trov"), linkFont, Ink::teal, actions);
    practice_->setObjectName(QStringLiteral("practiceLink"));
    openImage_ = new PlainButton(QStringLiteral("Open image…"), linkFont, Ink::secondary, actions);
    openImage_->setObjectName(QStringLiteral("openImageLink"));
    // The links go straight to the model and skip begin(), so they do not mark the welcome as
    // seen.
    connect(practice_, &QAbstractButton::clicked, &model_, &AppModel::startPractice);
    connect(openImage_, &QAbstractButton::clicked, &model_, &AppModel::chooseImage);
    links->addWidget(practice_);
    links->addWidget(openImage_);
    links->addStretch(1);
    layout->addLayout(links);
    return actions;
}

QWidget *WelcomeView::makeRightColumn()
{
    // Created without a parent; the Showcase takes ownership of both in its constructor.
    illustration_ = new CaptureIllustration;
    badge_ = new ShortcutBadge(settings_.shortcut().label());
    badge_->setObjectName(QStringLiteral("shortcutBadge"));
    return new Showcase(illustration_, badge_, content_);
}

// The main button: the welcome counts as seen before anything starts, so
// quitting during the capture or the permission request still counts it.
void WelcomeView::begin()
{
    settings_.setHasSeenWelcome(true);
    if (model_.permissionGranted())
        model_.startCapture();
    else
        model_.requestPermission();
}

void WelcomeView::followPermission()
{
    main_->setText(mainTitle(model_.permissionGranted()));
    main_->updateGeometry();
}

void WelcomeView::followPhase()
{
    // All three buttons are disabled together while the phase is busy and enabled again once it is
    // idle.
    const bool idle = !model_.phase().isBusy();
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(main_), static_cast<QAbstractButton *>(practice_),
                                    static_cast<QAbstractButton *>(openImage_)})
        button->setEnabled(idle);
}

void WelcomeView::followShortcut()
{
    badge_->setLabel(settings_.shortcut().label());
    // Only when the badge sits in a Showcase is it re-laid out. Re-arranging centres it again,
    // since a new label can change its width.
    if (auto *showcase = dynamic_cast<Showcase *>(badge_->parentWidget())) {
        showcase->nameReminder();
        showcase->arrange();
    }
}

double WelcomeView::contentOpacity() const
{
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(content_->graphicsEffect());
    // Once the effect has been removed, after the fade or on hiding, the content counts as fully
    // opaque.
    return effect ? effect->opacity() : 1;
}

void WelcomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    DesignEnvironment::of(this).repaintOnChange(this);
    // revealed_ stays true after the first show, so later shows never fade again.
    if (!revealed_)
        reveal();
}

void WelcomeView::hideEvent(QHideEvent *event)
{
    // Nothing fades out of sight: hidden halfway, it comes back whole.
    if (fade_)
        fade_->stop();
    content_->setGraphicsEffect(nullptr);
    QWidget::hideEvent(event);
}

// Once, on the first appearance: an ease-out fade of the whole content, or at
// once under Reduce Motion. Later appearances find it revealed.
void WelcomeView::reveal()
{
    revealed_ = true;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(content_->graphicsEffect());
    // The effect may already be gone, for example when the view was hidden before its first show.
    // revealed_ is still set, so the content simply appears.
    if (!effect)
        return;
    // Under Reduce Motion, removing the effect shows the content at once, with no animation.
    if (DesignEnvironment::of(this).reduceMotion()) {
        content_->setGraphicsEffect(nullptr);
        return;
    }
    // DeleteWhenStopped frees the animation when it ends or is stopped in hideEvent.
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(fadeMilliseconds);
    fade->setEasingCurve(DesignTokens::easeOut());
    // Drawn plainly again once opaque: the effect costs a picture per repaint.
    connect(fade, &QAbstractAnimation::finished, this, [this] { content_->setGraphicsEffect(nullptr); });
    fade_ = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void WelcomeView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Fills only the damaged rectangle, in the window background for the current scheme, which
    // opaque painting requires.
    painter.fillRect(event->rect(), SystemColours::windowBackground(DesignEnvironment::of(this).isDark()));
}

bool WelcomeView::focusNextPrevChild(bool next)
{
    // LayoutOrder is tried first, and Qt's default focus chain is used only when it does not move
    // the focus.
    return LayoutOrder::moveFocus(*this, next) || QWidget::focusNextPrevChild(next);
}
