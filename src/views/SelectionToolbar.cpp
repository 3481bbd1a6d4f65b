/*
 * Draws the hint card that floats over the selection overlay: a dark rounded card with a
 * viewfinder symbol, a headline and subline chosen from SelectionPresentation's state and an esc
 * badge, and below it a line of key hints on a dark capsule with a blurred halo. The widget takes
 * neither mouse events nor focus, and its card shadow is painted by a ShadowUnderlay in the parent
 * because the shadow reaches past the widget's bounds. When the presentation's hasSelection flag
 * flips, stateChanged cross-fades the old headline into the new one with a QVariantAnimation,
 * unless reduce motion is on. The halo image is built once for a font and device pixel ratio and
 * cached in a function-local static.
 */
#include "views/SelectionToolbar.h"

#include "platform/AccessibilityPreferences.h"
#include "support/design/DesignTokens.h"
#include "support/design/ShadowUnderlay.h"
#include "support/design/ShortcutBadge.h"
#include "support/design/SoftShadow.h"
#include "support/design/SymbolLibrary.h"
#include "support/design/SystemColours.h"
#include "support/design/TrovStyle.h"
#include "views/SelectionPresentation.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double symbolSize = 22;
constexpr double rowSpacing = 13;
constexpr double lineSpacing = 4;
constexpr double columnSpacing = 10;
constexpr double horizontalPadding = 19;
constexpr double verticalPadding = 15;
// Shared with other hint cards through DesignTokens.
constexpr double cardRadius = DesignTokens::hintCardRadius;
// Drawn in the badge and also used to size the card's height.
const QString escapeLabel = QStringLiteral("esc");

QFont headlineFont()
{
    return DesignTokens::font(DesignTokens::FontRole::hintHeadline);
}

QFont sublineFont()
{
    return DesignTokens::font(DesignTokens::FontRole::hintSubline);
}

QFont hintFont()
{
    return DesignTokens::font(DesignTokens::FontRole::hintKeys);
}

QColor white(double opacity)
{
    return DesignTokens::withOpacity(Qt::white, opacity);
}

QColor black(double opacity)
{
    return DesignTokens::withOpacity(Qt::black, opacity);
}

// The card's shadow, and the hint line's: black, blurred, the card's 8 points down.
constexpr double cardShadowOpacity = 0.22;
constexpr double cardShadowRadius = 20;
constexpr QPointF cardShadowOffset(0, 8);
constexpr double hintShadowOpacity = 0.8;
constexpr double hintShadowRadius = 3;
// Extra width of the capsule on each side of the hint text.
constexpr double hintCapsulePadding = 10;

// The tallest of the 22-point symbol, the two text lines and the esc badge, plus 15 above and
// below. For example, text of 17 + 4 + 15 = 36 against a 20-high badge gives 36 + 30 = 66.
double cardHeight()
{
    const double text = QFontMetricsF(headlineFont()).height() + lineSpacing + QFontMetricsF(sublineFont()).height();
    const double row = std::max({symbolSize, text, ShortcutBadge::sizeFor(escapeLabel).height()});
    return row + 2 * verticalPadding;
}

} // namespace

QColor SelectionToolbar::hintInk()
{
    return white(0.85);
}

QColor SelectionToolbar::hintGround()
{
    // The card's dark material, translucent enough to show what lies under.
    return QColor(38, 38, 40, 184);
}

// The halo cache keys only on font and ratio, which holds because this text never changes.
const QString SelectionToolbar::hintLine =
    QStringLiteral("↑ ↓ ← →  Move     Shift  Resize     Alt  Fine tune     Enter  Capture");

// shownHasSelection_ starts from the current state, so the first change is compared against what
// is really shown.
SelectionToolbar::SelectionToolbar(SelectionPresentation &state, AccessibilityPreferences &accessibility,
                                   QWidget *parent)
    : QWidget(parent), state_(state), accessibility_(accessibility), shownHasSelection_(state.hasSelection()),
      previousHeadline_(headline())
{
    // Drags pass through the card to the overlay beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    // The keyboard stays with the overlay.
    setFocusPolicy(Qt::NoFocus);
    connect(&state_, &SelectionPresentation::changed, this, &SelectionToolbar::stateChanged);
    // The card's shadow spreads beyond this widget on every side.
    if (parent)
        new ShadowUnderlay(*this, *parent, SoftShadow::reach(cardShadowRadius, cardShadowOffset),
                           [this](QPainter &painter) { paintCardShadow(painter); });
}

QString SelectionToolbar::headline() const
{
    // needsLarger wins over any selection state; the Return prompt needs both a selection and
    // keyboard mode.
    if (state_.needsLarger())
        return QStringLiteral("A little more room for the words.");
    if (state_.hasSelection() && state_.keyboard())
        return QStringLiteral("Looks good? Press Return.");
    if (state_.hasSelection())
        return QStringLiteral("Release. We’ll take it from here.");
    return QStringLiteral("Frame the words you want.");
}

QString SelectionToolbar::subline() const
{
    if (state_.practice())
        return QStringLiteral("Practice trov · select the sample below");
    return QStringLiteral("Drag to select · %1").arg(state_.engine().title());
}

bool SelectionToolbar::isAnimating() const
{
    return fade_ != nullptr;
}

QColor SelectionToolbar::cardBackground() const
{
    // The dark window background, or a translucent dark material over the picture.
    return accessibility_.reduceTransparency() ? QColor(50, 50, 50) : QColor(38, 38, 40, 214);
}

void SelectionToolbar::stateChanged()
{
    // The toggle must be worked out before shownHasSelection_ is updated.
    const bool selectionToggled = state_.hasSelection() != shownHasSelection_;
    shownHasSelection_ = state_.hasSelection();
    // Only a flip of hasSelection fades; changes to keyboard or needsLarger switch the headline at
    // once.
    if (selectionToggled && !accessibility_.reduceMotion()) {
        if (fade_)
            fade_->stop();
        auto *fade = new QVariantAnimation(this);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(fadeMilliseconds);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            // Each step stores the progress and repaints, and paintHeadlines mixes the two
            // headlines by it.
            fadeProgress_ = value.toDouble();
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, [this] {
            // When the fade ends the old headline catches up, so only one headline is drawn.
            previousHeadline_ = headline();
            fadeProgress_ = 1;
            update();
        });
        fade_ = fade;
        // Progress starts at 0, so the first paint shows the old headline in full.
        fadeProgress_ = 0;
        // DeleteWhenStopped deletes the animation when it finishes or is stopped.
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (!fade_) {
        // With no fade held, the old headline follows at once, so a later fade starts from what is
        // actually shown.
        previousHeadline_ = headline();
    }
    update();
}

QRectF SelectionToolbar::cardFrame() const
{
    const double hint = QFontMetricsF(hintFont()).height();
    const double column = cardHeight() + columnSpacing + hint;
    // Card, spacing and hint line are centred vertically as one column, the top clamped at 0. For
    // example, height 100 with a 66 card and a 16 hint line gives column 92 and top 4.
    return QRectF(0, std::max(0.0, (height() - column) / 2), width(), cardHeight());
}

void SelectionToolbar::paintEvent(QPaintEvent *)
{
    // A widget with no width has nothing to lay out.
    if (width() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = cardFrame();
    paintCard(painter, card);
    // The hint line sits 10 points below the card.
    paintHintLine(painter, card.bottom() + columnSpacing);
}

void SelectionToolbar::paintCard(QPainter &painter, const QRectF &card)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardBackground());
    painter.drawRoundedRect(card, cardRadius, cardRadius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.15), 1));
    // Inset by half a point, so the 1-point hairline falls inside the card's edge.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius - 0.5, cardRadius - 0.5);

    const QRectF content = card.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QRectF symbol(content.left(), content.center().y() - symbolSize / 2, symbolSize, symbolSize);
    SymbolLibrary::paint(painter, QStringLiteral("viewfinder"), symbol, TrovStyle::mint(),
                         SymbolLibrary::Weight::light);

    const QSizeF badge = ShortcutBadge::sizeFor(escapeLabel);
    // Right-aligned in the content and centred vertically, like the symbol on the left.
    const QRectF badgeFrame(QPointF(content.right() - badge.width(), content.center().y() - badge.height() / 2), badge);
    // The card is dark in either appearance.
    ShortcutBadge::paint(painter, badgeFrame, escapeLabel, Qt::white, SystemColours::secondaryLabel(true));

    const double textLeft = symbol.right() + rowSpacing;
    // The text takes the space between symbol and badge, 13 points from each, and is clamped at 0
    // on a narrow card.
    const double textWidth = std::max(0.0, badgeFrame.left() - rowSpacing - textLeft);
    const double textHeight =
        QFontMetricsF(headlineFont()).height() + lineSpacing + QFontMetricsF(sublineFont()).height();
    // The two-line block is centred vertically in the content.
    paintHeadlines(painter, QPointF(textLeft, content.center().y() - textHeight / 2), textWidth);
}

void SelectionToolbar::paintCardShadow(QPainter &painter) const
{
    SoftShadow::paintRoundedRect(painter, cardFrame(), cardRadius, black(cardShadowOpacity), cardShadowRadius,
                                 cardShadowOffset);
}

void SelectionToolbar::paintHeadlines(QPainter &painter, QPointF topLeft, double width)
{
    const QFontMetricsF headlineMetrics(headlineFont());
    const QRectF headlineBox(topLeft, QSizeF(width, headlineMetrics.height()));
    painter.setFont(headlineFont());
    const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // During a fade the old headline is drawn at 1 − progress and the new one at progress;
    // identical texts skip the blend.
    if (fade_ && previousHeadline_ != headline()) {
        painter.setPen(white(1 - fadeProgress_));
        // Elided with an ellipsis to fit the text width.
        painter.drawText(headlineBox, align, headlineMetrics.elidedText(previousHeadline_, Qt::ElideRight, width));
        painter.setPen(white(fadeProgress_));
    } else {
        painter.setPen(Qt::white);
    }
    painter.drawText(headlineBox, align, headlineMetrics.elidedText(headline(), Qt::ElideRight, width));

    const QFontMetricsF sublineMetrics(sublineFont());
    const QRectF sublineBox(QPointF(topLeft.x(), headlineBox.bottom() + lineSpacing),
                            QSizeF(width, sublineMetrics.height()));
    painter.setFont(sublineFont());
    // The subline is dimmer than the headline, at 55% white.
    painter.setPen(white(0.55));
    painter.drawText(sublineBox, align, sublineMetrics.elidedText(subline(), Qt::ElideRight, width));
}

void SelectionToolbar::paintHintLine(QPainter &painter, double top)
{
    const QRectF line(0, top, width(), QFontMetricsF(hintFont()).height());
    painter.setFont(hintFont());
    const QFontMetricsF metrics(hintFont());
    // A dark capsule under the line: the halo alone leaves the words at 3:1
    // over a dimmed white page and lost over an undimmed one.
    const double advance = metrics.horizontalAdvance(hintLine);
    // Text advance plus 10 on each side, a point taller than the line above and below; a radius of
    // half the height makes it a pill.
    const QRectF capsule(line.center().x() - advance / 2 - hintCapsulePadding, line.top() - 1,
                         advance + 2 * hintCapsulePadding, line.height() + 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hintGround());
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // The halo sets the glyphs off the capsule's edge where the picture shows through.
    const HintHalo &halo = hintHalo(painter);
    // halo.offset is the image's top-left relative to the text origin, which lies above and to the
    // left by the blur margin, so adding it places the halo around the glyphs.
    const QPointF at = QPointF(line.center().x() - metrics.horizontalAdvance(hintLine) / 2, line.top()) + halo.offset;
    // On whole device pixels, so the picture is copied, not resampled.
    const qreal ratio = halo.image.devicePixelRatio();
    // For example, ratio 2 and x = 100.3 give 200.6, which rounds to 201 and back to 100.5.
    painter.drawImage(QPointF(std::round(at.x() * ratio) / ratio, std::round(at.y() * ratio) / ratio), halo.image);
    painter.setPen(hintInk());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, hintLine);
}

// Returns a reference to the static cache; it is overwritten whenever a different font or ratio
// asks for it.
const SelectionToolbar::HintHalo &SelectionToolbar::hintHalo(const QPainter &painter)
{
    // Made once for the face and scale: the line's outline and its blur cost
    // more than the rest of the overlay's first frame.
    static HintHalo halo;
    const QFont font = hintFont();
    // Without a device a ratio of 1 is assumed.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QString key = font.key() + QLatin1Char('@') + QString::number(ratio);
    if (halo.key == key)
        return halo;
    const QFontMetricsF metrics(font);
    QPainterPath glyphs;
    // The baseline at the ascent puts the line's top at 0, which matches drawText with AlignTop at
    // the line's top.
    glyphs.addText(QPointF(0, metrics.ascent()), font, hintLine);
    // Room for the blur around the glyphs.
    const double margin = 4 * hintShadowRadius;
    const QRectF outline = glyphs.boundingRect().adjusted(-margin, -margin, margin, margin);
    // The origin is floored and a point added to the size, so the image covers the fractional
    // outline.
    const QRectF bounds(QPointF(std::floor(outline.left()), std::floor(outline.top())), outline.size() + QSizeF(1, 1));
    // The image is sized in device pixels and tagged with the ratio, so it draws at the logical
    // size.
    QImage image((bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter blurred(&image);
    // Moves the bounds' top-left to the image's origin.
    blurred.translate(-bounds.topLeft());
    SoftShadow::paint(blurred, glyphs, black(hintShadowOpacity), hintShadowRadius);
    blurred.end();
    halo = {key, image, bounds.topLeft()};
    return halo;
}
