/*
 * Implements the full-screen selection overlay: it paints a frozen picture with the selection
 * chrome, turns mouse drags and arrow keys into a selection rectangle, and reports it through
 * onSelection, or a cancel through onCancel. Handlers set the rectangle with setSelection, which
 * repaints only the damaged region, and most then call updateSelection, which refreshes the
 * chrome, the presentation's hasSelection flag the hint card follows, and the accessible value
 * text. An accessibility factory, installed once per process, exposes the overlay as a childless
 * group, and a single-shot timer announces the size once the arrow keys rest. Pointer positions
 * are worked out through the picture's pixel scale so they agree with the crop.
 */
#include "views/SelectionOverlay.h"

#include "models/SelectionGeometry.h"
#include "platform/AccessibilityPreferences.h"
#include "platform/Announcer.h"
#include "platform/DevicePointer.h"
#include "views/SelectionPresentation.h"
#include "views/SelectionToolbar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace {

// The overlay as assistive technologies see it: one group element whose value
// is the selection's size. The hint card inside is not exposed.
class OverlayAccessible : public QAccessibleWidget {
public:
    explicit OverlayAccessible(SelectionOverlay *overlay) : QAccessibleWidget(overlay, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override
    {
        // The factory below creates this interface only for objects named SelectionOverlay, which
        // is what the cast relies on.
        const auto *overlay = static_cast<const SelectionOverlay *>(widget());
        switch (kind) {
        case QAccessible::Name:
            return overlay->accessibleLabel();
        // Help and Description both return the same usage text.
        case QAccessible::Help:
            return SelectionOverlay::helpText;
        case QAccessible::Description:
            return SelectionOverlay::helpText;
        case QAccessible::Value:
            return overlay->accessibleValue();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    // With no children the hint card and every other child widget stay out of the accessibility
    // tree.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

QAccessibleInterface *overlayFactory(const QString &className, QObject *object)
{
    // Returning null for any other class leaves those objects to Qt's other factories and
    // defaults.
    if (className == QLatin1String("SelectionOverlay") && object && object->isWidgetType())
        return new OverlayAccessible(static_cast<SelectionOverlay *>(object));
    return nullptr;
}

// The grab's pixels in the format the raster engine blits fastest.
QImage blittable(const QImage &image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    // Anything else is converted, premultiplied when it has alpha and RGB32 when it has none.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

const QString SelectionOverlay::helpText =
    QStringLiteral("Drag around text and release to copy. Arrow keys move a selection; Shift and arrows resize. "
                   "Option moves one point. Return captures. Escape cancels.");

// The widget is sized in points, while chrome_.imageSize holds the picture's pixel size; the ratio
// between them is the scale pointerPosition and pixelRect work with.
SelectionOverlay::SelectionOverlay(const QImage &image, QSizeF size, OCREngine engine, bool practice,
                                   const SelectionPlatform &platform, QWidget *parent)
    : QWidget(parent), image_(blittable(image)), platform_(platform),
      presentation_(new SelectionPresentation(engine, practice, this)),
      toolbar_(new SelectionToolbar(*presentation_, *platform.accessibility, this))
{
    // A function-local static initialises once per process, so the factory is installed once
    // however many overlays are created.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(overlayFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    chrome_.imageSize = QSizeF(image.width(), image.height());
    // paintEvent covers every pixel with the picture, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    resize(size.toSize());
    keysSettled_.setSingleShot(true);
    keysSettled_.setInterval(settleMilliseconds);
    // Announces whatever accessibleValue_ holds when the timer fires, which is the size after the
    // last arrow key.
    connect(&keysSettled_, &QTimer::timeout, this, [this] {
        if (platform_.announcer)
            platform_.announcer->announce(this, accessibleValue_, Announcer::low);
    });
    // A hidden widget gets its resize event only when shown; lay out now.
    toolbar_->setGeometry(toolbarFrame(width()));
}

SelectionOverlay::~SelectionOverlay() = default;

QString SelectionOverlay::accessibleLabel() const
{
    return presentation_->practice() ? QStringLiteral("Practice screenshot selection")
                                     : QStringLiteral("Screenshot selection");
}

QRect SelectionOverlay::toolbarFrame(int width)
{
    // For example, width 1440 gives w = min(510, 1408) = 510 and x = 465; width 200 gives w = 168
    // and x = 16; width 20 gives w = 0 and x = 10.
    const int w = std::min(510, std::max(0, width - 32));
    return QRect((width - w) / 2, 40, w, 100);
}

void SelectionOverlay::stopAnimation()
{
    toolbar_->hide();
}

void SelectionOverlay::makeKey()
{
    window()->raise();
    window()->activateWindow();
    // The window is raised and activated before focus is set and the keyboard grabbed.
    setFocus(Qt::ActiveWindowFocusReason);
    // A window that bypasses the window manager gets no focus from it: take the
    // keyboard outright. Only one widget holds the grab, so the key overlay
    // follows the last click.
    grabKeyboard();
}

void SelectionOverlay::resizeEvent(QResizeEvent *)
{
    toolbar_->setGeometry(toolbarFrame(width()));
}

void SelectionOverlay::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Limiting the painter to the damaged region keeps setSelection's small updates cheap.
    painter.setClipRegion(event->region());
    // The picture is scaled from its pixels into the widget's points.
    painter.drawImage(bounds(), image_);
    chrome_.paint(painter, bounds(), platform_.accessibility->increaseContrast());
}

void SelectionOverlay::mousePressEvent(QMouseEvent *event)
{
    // The right button cancels at any time, even during a drag.
    if (event->button() == Qt::RightButton) {
        if (onCancel)
            onCancel();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The mouse has taken over: the keys' size no longer holds.
    keysSettled_.stop();
    makeKey();
    // A press starts from scratch: the selection is cleared, keyboard mode ends and the too-small
    // hint goes.
    start_ = pointerPosition(*event);
    setSelection(QRectF());
    presentation_->setKeyboard(false);
    presentation_->setNeedsLarger(false);
    updateSelection();
}

void SelectionOverlay::mouseMoveEvent(QMouseEvent *event)
{
    // Moves with no drag in progress are ignored.
    if (!start_)
        return;
    setSelection(SelectionGeometry::rectangle(*start_, pointerPosition(*event), bounds()));
    updateSelection();
}

void SelectionOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (!start_ || event->button() != Qt::LeftButton)
        return;
    setSelection(SelectionGeometry::rectangle(*start_, pointerPosition(*event), bounds()));
    start_.reset();
    // A large enough release is reported at once; updateSelection is not run on this path.
    if (largeEnough()) {
        if (onSelection)
            onSelection(selection_);
        return;
    }
    // A too-small drag is cleared and the card asks for more room; announcedTooSmall_ lets
    // updateSelection withdraw the spoken message later.
    setSelection(QRectF());
    presentation_->setNeedsLarger(true);
    updateSelection();
    if (platform_.announcer) {
        platform_.announcer->announce(
            this, QStringLiteral("Selection too small. Drag a larger area or use the arrow keys."), Announcer::medium);
        announcedTooSmall_ = true;
    }
}

QPointF SelectionOverlay::pointerPosition(const QMouseEvent &event) const
{
    // Positions are worked out in the frozen picture's pixels, with the same
    // scales the crop uses, so the pixel under the pointer is the one cropped.
    const QSizeF pixels = chrome_.imageSize;
    const QSizeF points = bounds().size();
    // Either size empty would divide by zero, so the raw position is used.
    if (pixels.isEmpty() || points.isEmpty())
        return event.position();
    const double sx = pixels.width() / points.width();
    const double sy = pixels.height() / points.height();
    QPointF device(event.position().x() * sx, event.position().y() * sy);
    const QWindow *handle = window()->windowHandle();
    if (platform_.pointer && handle) {
        // A native device position is relative to the window, so the overlay's origin in the
        // window, scaled to pixels, is subtracted.
        if (const std::optional<QPointF> native = platform_.pointer->devicePosition(event, *handle)) {
            const QPointF origin = mapTo(window(), QPointF(0, 0));
            device = *native - QPointF(origin.x() * sx, origin.y() * sy);
        }
    }
    // The pointer cannot get past the last pixel, which therefore stands for
    // the far edge: a drag can take in the last column and row.
    if (device.x() >= pixels.width() - 1)
        device.setX(pixels.width());
    if (device.y() >= pixels.height() - 1)
        device.setY(pixels.height());
    return QPointF(device.x() / sx, device.y() / sy);
}

void SelectionOverlay::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (onCancel)
            onCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Space confirms as well as Return and Enter; a selection that is too small is left
        // silently.
        confirmIfLargeEnough();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        arrowKey(event->key(), event->modifiers());
        return;
    default:
        // Unhandled keys are ignored so they pass on to the parent.
        event->ignore();
    }
}

void SelectionOverlay::arrowKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift and Alt go to SelectionGeometry::adjusted as flags; it decides how the rectangle moves
    // or resizes.
    setSelection(SelectionGeometry::adjusted(selection_, bounds(), key, modifiers.testFlag(Qt::ShiftModifier),
                                             modifiers.testFlag(Qt::AltModifier)));
    presentation_->setKeyboard(true);
    presentation_->setNeedsLarger(false);
    updateSelection();
    // The value change goes out immediately; the spoken size waits for the timer.
    QAccessibleValueChangeEvent changed(this, accessibleValue_);
    QAccessible::updateAccessibility(&changed);
    // Each press or repeat restarts the timer, so a run of keys yields one announcement 450 ms
    // after the last.
    keysSettled_.start();
}

bool SelectionOverlay::largeEnough() const
{
    // Both sides, in the overlay's points, must reach minimumSide.
    return selection_.width() >= SelectionGeometry::minimumSide &&
           selection_.height() >= SelectionGeometry::minimumSide;
}

void SelectionOverlay::confirmIfLargeEnough()
{
    if (!largeEnough())
        return;
    // Stopping the timer keeps a pending size announcement from firing after the selection is
    // reported.
    keysSettled_.stop();
    if (onSelection)
        onSelection(selection_);
}

void SelectionOverlay::setSelection(const QRectF &selection)
{
    // Only the chrome around the old and the new rectangle changes look.
    const QRegion dirty = SelectionChrome::damage(selection_, selection, bounds());
    // The damage has to be computed before the old rectangle is overwritten.
    selection_ = selection;
    update(dirty);
}

void SelectionOverlay::updateSelection()
{
    chrome_.selection = selection_;
    const bool hasSelection = !SelectionGeometry::isEmpty(selection_);
    // The hint card's headline fade runs when this flag flips, so it is set only on a real change.
    if (presentation_->hasSelection() != hasSelection)
        presentation_->setHasSelection(hasSelection);
    // The spoken and accessible size is given in the picture's pixels, not in the overlay's
    // points.
    const QRectF pixels = SelectionGeometry::pixelRect(selection_, bounds().size(), chrome_.imageSize);
    accessibleValue_ =
        QStringLiteral("Selection %1 by %2 pixels").arg(qRound(pixels.width())).arg(qRound(pixels.height()));
    // The too-small message is withdrawn once, when a large enough selection first appears.
    if (announcedTooSmall_ && largeEnough()) {
        announcedTooSmall_ = false;
        platform_.announcer->withdraw(this);
    }
}
