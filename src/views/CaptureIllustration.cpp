/*
 * Paints a tilted demo card, a sheet with a header, sample text in a dashed selection box and a
 * result row, and sweeps a band down and up the box while the window is seen. The card is painted
 * once into a pixmap keyed on size, pixel ratio, appearance, tilt and inks; the band is painted
 * once into its own sprite under the same key, and each frame only copies that sprite at a shift
 * of whole device pixels. showEvent ties the sweep to the motion setting, the window's visibility
 * and whether it is covered, starting and stopping a self-deleting animation, and each frame
 * repaints only the band's old and new areas.
 */
#include "views/CaptureIllustration.h"

#include "support/design/ClampedLabel.h"
#include "support/design/DesignAccessibility.h"
#include "support/design/DesignEnvironment.h"
#include "support/design/DesignTokens.h"
#include "support/design/SoftShadow.h"
#include "support/design/SymbolLibrary.h"
#include "support/design/TrovStyle.h"

#include "platform/X11WindowObscurity.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QVariantAnimation>
#include <QWindow>

#include <cmath>

namespace {

using Ink = SystemColours::Ink;

constexpr double sheetRadius = 22;
constexpr double shadowOpacity = 0.08;
constexpr double shadowBlur = 20;
constexpr double shadowDrop = 12;
constexpr double contentPadding = 21;
constexpr double contentSpacing = 20;
constexpr double dotSide = 6;
constexpr double dotSpacing = 5;
constexpr double boxPadding = 18;
constexpr double boxSpacing = 11;
constexpr double sampleLineSpacing = 4;
constexpr double capsuleHeight = 4;
constexpr double frameRadius = 8;
constexpr double frameWidth = 1.5;
constexpr double resultSpacing = 7;
constexpr double resultSymbolSide = 12;

const QString sampleText = QStringLiteral("Good ideas deserve\na life beyond pixels.");

QFont captionFont()
{
    return DesignTokens::font(DesignTokens::FontRole::illustrationCaption);
}

QFont resultFont()
{
    return DesignTokens::font(DesignTokens::FontRole::illustrationText);
}

QFont sampleFont()
{
    return DesignTokens::font(DesignTokens::FontRole::illustrationSample);
}

// The sheet's material: the window's colour, lighter than the panel behind it.
QColor sheetColour(bool dark)
{
    return dark ? QColor(58, 58, 60, 235) : QColor(252, 252, 252, 235);
}

} // namespace

const QString CaptureIllustration::label = QStringLiteral("Illustration: a screenshot becomes editable text.");

CaptureIllustration::CaptureIllustration(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("captureIllustration"));
    DesignAccessibility::markAsPicture(*this);
    setAccessibleName(label);
    setProperty("symbol", QStringLiteral("checkmark.circle.fill"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Fixed at its hint, which includes the overhang, so the tilted corners and the shadow fall
    // inside the widget.
    setFixedSize(sizeHint());
}

CaptureIllustration::~CaptureIllustration() = default;

QMargins CaptureIllustration::overhang()
{
    // The tilt lifts the corners by about 7 points; the shadow reaches 30
    // points out, 12 of them further down.
    return QMargins(28, 26, 28, 50);
}

QSize CaptureIllustration::sizeHint() const
{
    // The card plus its overhang: a card w by h gives a widget w + 56 by h + 76.
    return cardSize.grownBy(overhang());
}

QRect CaptureIllustration::cardFrame() const
{
    // The card sits inside the widget at the left and top overhang.
    return QRect(QPoint(overhang().left(), overhang().top()), cardSize);
}

bool CaptureIllustration::isScanning() const
{
    // True only while a sweep animation exists and is running.
    return sweep_ && sweep_->state() == QAbstractAnimation::Running;
}

double CaptureIllustration::tilt() const
{
    // With reduced motion the card is drawn flat as well as still.
    return DesignEnvironment::of(this).reduceMotion() ? 0 : tiltDegrees;
}

// One cycle is down and back: for the first sweepMilliseconds the share rises from 0 to 1, then
// falls, and the eased share scales bandTravel; the double modulo keeps a negative time inside the
// cycle. With a 1000 ms sweep, 1500 ms into the cycle is a share of 0.5 on the way back up.
double CaptureIllustration::bandOffsetAt(qint64 elapsedMs)
{
    const qint64 cycle = 2 * qint64(sweepMilliseconds);
    const qint64 into = ((elapsedMs % cycle) + cycle) % cycle;
    const double share =
        into < sweepMilliseconds ? double(into) / sweepMilliseconds : double(cycle - into) / sweepMilliseconds;
    return bandTravel * DesignTokens::easeInOut().valueForProgress(share);
}

double CaptureIllustration::bandOffset() const
{
    // With no sweep the band sits at the top of the box.
    return sweep_ ? bandOffsetAt(sweep_->currentTime()) : 0;
}

void CaptureIllustration::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    DesignEnvironment &environment = DesignEnvironment::of(this);
    environment.repaintOnChange(this);
    // Unique because showEvent runs on every show; a plain connection would add another call to
    // followMotionSetting per change each time.
    connect(&environment, &DesignEnvironment::changed, this, &CaptureIllustration::followMotionSetting,
            Qt::UniqueConnection);
    // followWindow first, so isSeen in followMotionSetting already knows which window to check.
    followWindow();
    followMotionSetting();
}

// Minimised, or covered whole by another window: no one sees the band, so it stops.
void CaptureIllustration::followWindow()
{
    QWindow *shownIn = window()->windowHandle();
    // A widget not yet in a native window has no handle; the window already followed needs no
    // second set of connections.
    if (!shownIn || shownIn == followedWindow_)
        return;
    followedWindow_ = shownIn;
    X11WindowObscurity &obscurity = X11WindowObscurity::shared();
    obscurity.follow(*shownIn);
    // The shared tracker reports each window it follows, so only changes for this widget's window
    // are acted on.
    connect(&obscurity, &X11WindowObscurity::coveredChanged, this, [this](QWindow *changed) {
        if (changed == followedWindow_)
            followMotionSetting();
    });
    connect(shownIn, &QWindow::visibilityChanged, this, &CaptureIllustration::followMotionSetting);
}

bool CaptureIllustration::isSeen() const
{
    if (!isVisible())
        return false;
    // With no native window to ask, being visible decides.
    if (!followedWindow_)
        return true;
    // Seen means shown, and the window neither minimised, hidden nor wholly covered.
    return followedWindow_->visibility() != QWindow::Minimized && followedWindow_->visibility() != QWindow::Hidden &&
           !X11WindowObscurity::shared().isCovered(*followedWindow_);
}

void CaptureIllustration::hideEvent(QHideEvent *event)
{
    // Off screen (the welcome window is kept hidden after it closes): nothing ticks.
    stopSweep();
    QWidget::hideEvent(event);
}

// A band switched on while shown starts sweeping from the top.
void CaptureIllustration::followMotionSetting()
{
    if (!isSeen() || DesignEnvironment::of(this).reduceMotion())
        stopSweep();
    else
        startSweep();
    update();
}

void CaptureIllustration::startSweep()
{
    if (isScanning())
        return;
    // Each start makes a new animation, parented to this widget, that deletes itself once stopped.
    auto *sweep = new QVariantAnimation(this);
    // One value per frame; the offset is worked out from the time.
    sweep->setStartValue(0.0);
    sweep->setEndValue(1.0);
    // One loop is a full down-and-back cycle, and a loop count of -1 repeats it until stopped.
    sweep->setDuration(2 * sweepMilliseconds);
    sweep->setLoopCount(-1);
    connect(sweep, &QVariantAnimation::valueChanged, this, &CaptureIllustration::advanceBand);
    sweep_ = sweep;
    // Reset so the band starts at the top and frames are timed from the start of this sweep.
    paintedOffset_ = 0;
    lastFrameAt_ = 0;
    sweep->start(QAbstractAnimation::DeleteWhenStopped);
    update(bandArea(paintedOffset_));
}

void CaptureIllustration::advanceBand()
{
    const double offset = bandOffset();
    // On the animation's own clock, which runs on across its loops.
    const qint64 now = qint64(sweep_->currentLoop()) * sweep_->duration() + sweep_->currentTime();
    // Less than half a device pixel, or sooner than a frame: the eye cannot tell.
    const double moved = std::abs(offset - paintedOffset_) * devicePixelRatioF();
    // With a device pixel ratio of 2, a move of 0.2 logical pixels is 0.4 device pixels and is
    // skipped; nothing is lost, as the next tick measures from the offset last painted.
    if (moved < 0.5 || now - lastFrameAt_ < frameMilliseconds)
        return;
    lastFrameAt_ = now;
    const QRect left = bandArea(paintedOffset_);
    paintedOffset_ = offset;
    // Both areas are repainted: the old one to show the still card again, the new one to draw the
    // sprite there.
    update(QRegion(left) + bandArea(paintedOffset_));
}

QTransform CaptureIllustration::tiltTransform() const
{
    // The tilt turns the card about its own centre.
    const QPointF centre = QRectF(cardFrame()).center();
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(tilt());
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

QRect CaptureIllustration::bandArea(double offset) const
{
    // The sprite at the top of the box, moved down the tilted box by whole device pixels.
    return QRectF(spriteFrame()).translated(spriteShift(offset)).toAlignedRect();
}

QRect CaptureIllustration::spriteFrame() const
{
    const QRectF box = selectionBox();
    // One pixel in from each side of the box, at its top.
    const QRectF band(box.left() + 1, box.top(), box.width() - 2, bandHeight);
    // A pixel more all round for the antialiased edges.
    return tiltTransform().mapRect(band).toAlignedRect().adjusted(-2, -2, 2, 2);
}

QPointF CaptureIllustration::spriteShift(double offset) const
{
    const QTransform tilt = tiltTransform();
    // The offset runs along the tilted box, so the shift is the difference of two mapped points,
    // which drops the translation: at a 2 degree tilt an offset of 10 moves the band about 0.35
    // sideways and 9.99 down.
    const QPointF shift = tilt.map(QPointF(0, offset)) - tilt.map(QPointF(0, 0));
    const qreal ratio = devicePixelRatioF();
    // Whole device pixels: the sprite is copied, never resampled.
    return QPointF(std::round(shift.x() * ratio) / ratio, std::round(shift.y() * ratio) / ratio);
}

void CaptureIllustration::stopSweep()
{
    if (sweep_) {
        // The repaint clears the band from where it was last drawn; isScanning is false from here,
        // so paintEvent leaves it out.
        sweep_->stop();
        update(bandArea(paintedOffset_));
    }
}

const QPixmap &CaptureIllustration::still()
{
    const DesignEnvironment &environment = DesignEnvironment::of(this);
    const qreal ratio = devicePixelRatioF();
    // The key holds every input the card's pixels depend on; the secondary and teal inks are
    // folded into one number with XOR.
    const QString key = QStringLiteral("%1x%2@%3 %4 %5 %6 %7")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(environment.isDark())
                            .arg(tilt())
                            .arg(environment.ink(Ink::primary).rgba())
                            .arg(environment.ink(Ink::secondary).rgba() ^ environment.ink(Ink::teal).rgba());
    if (key == stillKey_)
        return still_;
    // The cached box is dropped on a rebuild, as a new size or font can move it.
    box_.reset();
    // Sized in device pixels with the ratio set, so painting stays in logical units and comes out
    // sharp.
    still_ = QPixmap((QSizeF(size()) * ratio).toSize());
    still_.setDevicePixelRatio(ratio);
    still_.fill(Qt::transparent);
    QPainter painter(&still_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setTransform(tiltTransform());
    paintCard(painter, QRectF(cardFrame()));
    stillKey_ = key;
    ++stillPaints_;
    return still_;
}

// The band, tilted, drawn once for each look as the still card is: a frame
// only copies it to where the band is now, with no gradient filled, no
// transform applied and no spans handed to the painting threads.
const QPixmap &CaptureIllustration::bandSprite()
{
    // Rebuilt whenever the still's key changes, so it follows the same size, ratio, appearance,
    // tilt and inks; it relies on still() having set stillKey_ first, as paintEvent does.
    if (!bandSprite_.isNull() && bandSpriteKey_ == stillKey_)
        return bandSprite_;
    const QRect frame = spriteFrame();
    const qreal ratio = devicePixelRatioF();
    bandSprite_ = QPixmap((QSizeF(frame.size()) * ratio).toSize());
    bandSprite_.setDevicePixelRatio(ratio);
    bandSprite_.fill(Qt::transparent);
    QPainter painter(&bandSprite_);
    painter.setRenderHint(QPainter::Antialiasing);
    // Widget coordinates shifted so the sprite frame's corner lands at the pixmap's origin, then
    // tilted as the card is.
    painter.translate(-frame.topLeft());
    painter.setTransform(tiltTransform(), true);
    paintBand(painter, selectionBox());
    bandSpriteKey_ = stillKey_;
    ++bandPaints_;
    return bandSprite_;
}

void CaptureIllustration::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The still covers the whole widget; the band is only added while scanning.
    painter.drawPixmap(0, 0, still());
    if (!isScanning())
        return;
    // Whole pixels moved: drawn at a whole device pixel, as the sprite was.
    painter.drawPixmap(QPointF(spriteFrame().topLeft()) + spriteShift(paintedOffset_), bandSprite());
}

QRectF CaptureIllustration::selectionBox() const
{
    // Kept until still() rebuilds, and taken from the same layout paintCard draws, so the band
    // lines up with the drawn box.
    if (!box_)
        box_ = layoutFor(QRectF(cardFrame())).box;
    return *box_;
}

CaptureIllustration::CardLayout CaptureIllustration::layoutFor(const QRectF &card)
{
    CardLayout layout;
    const double width = card.width() - 2 * contentPadding;
    // The sample font is fitted to the box's inner width and the text wrapped there, so the number
    // of lines sets the box's height.
    layout.sampleFont =
        DesignTokens::fitted(sampleFont(), sampleText.split(QLatin1Char('\n')), width - 2 * boxPadding, 15);
    layout.sampleLines = ClampedLabel::wrap(sampleText, layout.sampleFont, width - 2 * boxPadding, 0);
    const QFontMetricsF sample(layout.sampleFont);
    // Line heights plus the gaps between them: two lines of 18 px give 40.
    const double textHeight =
        layout.sampleLines.size() * sample.height() + (layout.sampleLines.size() - 1) * sampleLineSpacing;
    const double headerHeight = std::max(dotSide, QFontMetricsF(captionFont()).height());
    const double boxHeight = boxPadding + textHeight + boxSpacing + capsuleHeight + boxPadding;
    const double resultHeight = std::max(resultSymbolSide, QFontMetricsF(resultFont()).height());
    // The column sits in the middle of the sheet, at least the padding in.
    const double column = headerHeight + contentSpacing + boxHeight + contentSpacing + resultHeight;
    // Centred in the card when it fits; a column too tall starts at the padding. A 300 px card
    // with a 200 px column starts 50 px down.
    const double top = card.top() + std::max(contentPadding, (card.height() - column) / 2);
    const double left = card.left() + contentPadding;
    layout.header = QRectF(left, top, width, headerHeight);
    layout.box = QRectF(left, layout.header.bottom() + contentSpacing, width, boxHeight);
    layout.result = QRectF(left, layout.box.bottom() + contentSpacing, width, resultHeight);
    return layout;
}

void CaptureIllustration::paintCard(QPainter &painter, const QRectF &card)
{
    const DesignEnvironment &environment = DesignEnvironment::of(this);
    const QColor primary = environment.ink(Ink::primary);
    // The shadow goes down first, under the sheet.
    SoftShadow::paintRoundedRect(painter, card, sheetRadius, DesignTokens::withOpacity(Qt::black, shadowOpacity),
                                 shadowBlur, QPointF(0, shadowDrop));
    QPainterPath sheet;
    sheet.addRoundedRect(card, sheetRadius, sheetRadius);
    painter.fillPath(sheet, sheetColour(environment.isDark()));

    const CardLayout layout = layoutFor(card);
    // Header: three dots, and the caption at the trailing end.
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::withOpacity(primary, 0.1));
    // Dot n starts n × 11 px from the left edge: 0, 11, 22.
    for (int dot = 0; dot < 3; ++dot)
        painter.drawEllipse(QRectF(layout.header.left() + dot * (dotSide + dotSpacing),
                                   layout.header.center().y() - dotSide / 2, dotSide, dotSide));
    painter.setFont(captionFont());
    painter.setPen(DesignTokens::withOpacity(primary, 0.3));
    painter.drawText(layout.header, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("A LITTLE DEMO"));

    paintSelectionBox(painter, layout);

    // The result row.
    const QRectF &row = layout.result;
    SymbolLibrary::paint(
        painter, QStringLiteral("checkmark.circle.fill"),
        QRectF(row.left(), row.center().y() - resultSymbolSide / 2, resultSymbolSide, resultSymbolSide),
        environment.ink(Ink::teal));
    painter.setFont(resultFont());
    painter.setPen(environment.ink(Ink::secondary));
    // The words start 19 px in, past the symbol and its spacing.
    painter.drawText(row.adjusted(resultSymbolSide + resultSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Text, ready for its next chapter."));
}

void CaptureIllustration::paintSelectionBox(QPainter &painter, const CardLayout &layout)
{
    const QColor primary = DesignEnvironment::of(this).ink(Ink::primary);
    const QRectF &box = layout.box;
    const QFontMetricsF metrics(layout.sampleFont);
    painter.setFont(layout.sampleFont);
    painter.setPen(primary);
    // The first baseline is one ascent below the padding, and each later one a line height plus 4
    // px lower, matching the height layoutFor reserved.
    double baseline = box.top() + boxPadding + metrics.ascent();
    for (const QString &line : layout.sampleLines) {
        painter.drawText(QPointF(box.left() + boxPadding, baseline), line);
        baseline += metrics.height() + sampleLineSpacing;
    }
    const double capsulesTop = box.bottom() - boxPadding - capsuleHeight;
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignTokens::withOpacity(primary, 0.1));
    // Two placeholder bars on the capsule row, 68 and 30 px wide, 6 px apart.
    painter.drawRoundedRect(QRectF(box.left() + boxPadding, capsulesTop, 68, capsuleHeight), 2, 2);
    painter.setBrush(DesignTokens::withOpacity(primary, 0.06));
    painter.drawRoundedRect(QRectF(box.left() + boxPadding + 68 + 6, capsulesTop, 30, capsuleHeight), 2, 2);

    // The dashed selection frame, stroked inside the box's edge.
    QPen dashes(DesignTokens::withOpacity(TrovStyle::mint(), 0.7), frameWidth, Qt::CustomDashLine, Qt::FlatCap,
                Qt::MiterJoin);
    // A pen's dashes are in units of its width.
    dashes.setDashPattern({5 / frameWidth, 3 / frameWidth});
    dashes.setMiterLimit(10);
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width so the whole stroke lies inside the box, with the radius
    // shrunk by as much so the corner stays parallel to the box's: 0.75 in, radius 7.25.
    const double inset = frameWidth / 2;
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), frameRadius - inset, frameRadius - inset);
}

void CaptureIllustration::paintBand(QPainter &painter, const QRectF &box)
{
    // At the top of the box: each frame moves the drawn band down.
    const QRectF band(box.left() + 1, box.top(), box.width() - 2, bandHeight);
    // Clear at the top to 15% mint at the bottom, then a solid 1 px mint line on the bottom edge,
    // so the band is a sharp line under a soft fade.
    QLinearGradient fade(band.topLeft(), band.bottomLeft());
    fade.setColorAt(0, DesignTokens::withOpacity(TrovStyle::mint(), 0));
    fade.setColorAt(1, DesignTokens::withOpacity(TrovStyle::mint(), 0.15));
    painter.fillRect(band, fade);
    painter.fillRect(QRectF(band.left(), band.bottom() - 1, band.width(), 1), TrovStyle::mint());
}
