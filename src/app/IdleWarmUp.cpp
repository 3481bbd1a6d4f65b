#include "app/IdleWarmUp.h"

#include "app/StatusBarController.h"
#include "app/WindowController.h"
#include "platform/LargeBlockRelease.h"
#include "support/design/DesignTokens.h"
#include "views/WindowWarmUp.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

// What of `widget` its window would show, in the widget's coordinates: a
// list far taller than its scroll area is painted only where it can be seen.
QRect shownArea(const QWidget &widget)
{
    QRect area = widget.rect();
    QPoint offset;
    for (const QWidget *inner = &widget; !inner->isWindow() && inner->parentWidget(); inner = inner->parentWidget()) {
        offset += inner->pos();
        area &= inner->parentWidget()->rect().translated(-offset);
    }
    return area;
}

// Paints `widget` alone (its children are parts of their own) where it
// lies in `picture`, a picture of its whole window.
void paintOffScreen(QWidget &widget, QImage &picture)
{
    const QRect area = shownArea(widget);
    if (!area.isEmpty())
        widget.render(&picture, widget.mapTo(widget.window(), area.topLeft()), QRegion(area),
                      QWidget::DrawWindowBackground);
}

// The window's widgets that are drawn with it (a hidden tab page is not), in
// painting order: each is painted in a step of its own.
void collectParts(QWidget &widget, QList<QPointer<QWidget>> &parts)
{
    parts.append(&widget);
    for (QObject *object : widget.children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isHidden() && !child->isWindow())
            collectParts(*child, parts);
    }
}

// The faces the windows and the overlay draw with (every role the design
// hands out), besides the application's own: each one's first use loads its
// font files, finds its fallbacks and rasterises its glyphs.
QList<QFont> faces()
{
    using Role = DesignTokens::FontRole;
    QList<QFont> faces{QApplication::font()};
    for (int role = 0; role <= int(Role::sizeBadge); ++role)
        if (const QFont face = DesignTokens::font(Role(role)); !faces.contains(face))
            faces.append(face);
    return faces;
}

// Measures and draws the printable ASCII letters and the typography the
// texts use in `face`.
IdleWarmUp::Step warmFace(QFont face)
{
    return [face = std::move(face)] {
        static const QString letters = [] {
            QString text;
            for (char16_t letter = u' '; letter <= u'~'; ++letter)
                text += QChar(letter);
            return text + QStringLiteral("…·—–’“”×");
        }();
        QFontMetricsF(face).horizontalAdvance(letters);
        QImage line(8, 8, QImage::Format_RGB32);
        QPainter painter(&line);
        painter.setFont(face);
        painter.drawText(QPointF(0, 6), letters);
        return false;
    };
}

} // namespace

IdleWarmUp::IdleWarmUp(QList<Step> steps, std::chrono::milliseconds delay, Busy busy, QObject *parent)
    : QObject(parent), steps_(std::move(steps)), busy_(std::move(busy))
{
    sinceActivity_.start();
    if (!steps_.isEmpty())
        QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(delay, this, &IdleWarmUp::runNext);
}

IdleWarmUp::~IdleWarmUp()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool IdleWarmUp::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            sinceActivity_.restart();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        sinceActivity_.restart();
        break;
    default:
        break;
    }
    return false;
}

bool IdleWarmUp::isIdle() const
{
    return !(busy_ && busy_()) && sinceActivity_.elapsed() >= quietAfterActivity.count();
}

void IdleWarmUp::runNext()
{
    if (steps_.isEmpty()) {
        QCoreApplication::instance()->removeEventFilter(this);
        Q_EMIT finished();
        return;
    }
    if (!isIdle()) {
        QTimer::singleShot(recheck, this, &IdleWarmUp::runNext);
        return;
    }
    if (!steps_.first()())
        steps_.removeFirst();
    // The next step waits for whatever arrived meanwhile.
    QTimer::singleShot(0, this, &IdleWarmUp::runNext);
}

IdleWarmUp::Step IdleWarmUp::render(std::function<QWidget *()> window, std::function<WindowWarmUp *()> content)
{
    struct State {
        enum Stage { layOut, fill, paint } stage = layOut;
        // The content's own steps, asked for once it is laid out.
        std::optional<QList<Step>> contentSteps;
        QList<QPointer<QWidget>> parts;
        // Painted into again and again: what it shows is never looked at.
        QImage picture;
    };
    auto state = std::make_shared<State>();
    return [window = std::move(window), content = std::move(content), state]() -> bool {
        QWidget *shown = window();
        if (!shown)
            return false;
        switch (state->stage) {
        case State::layOut: {
            shown->ensurePolished();
            if (QLayout *layout = shown->layout())
                layout->activate();
            // Painting a corner gives every child its size (the resizes a
            // hidden window keeps back), which a part painted alone needs.
            QImage corner(1, 1, QImage::Format_ARGB32_Premultiplied);
            shown->render(&corner, QPoint(), QRegion(0, 0, 1, 1), QWidget::RenderFlags());
            state->stage = content ? State::fill : State::paint;
            return true;
        }
        case State::fill:
            if (!state->contentSteps) {
                WindowWarmUp *own = content();
                state->contentSteps = own ? own->warmUpSteps() : QList<Step>();
            }
            if (!state->contentSteps->isEmpty() && !state->contentSteps->first()())
                state->contentSteps->removeFirst();
            if (state->contentSteps->isEmpty())
                state->stage = State::paint;
            return true;
        case State::paint:
            break;
        }
        if (state->picture.isNull()) {
            // In the format of the window's own backing store, whose glyphs are cached apart.
            const qreal ratio = shown->devicePixelRatioF();
            state->picture =
                QImage((QSizeF(shown->size()) * ratio).toSize(), shown->testAttribute(Qt::WA_TranslucentBackground)
                                                                     ? QImage::Format_ARGB32_Premultiplied
                                                                     : QImage::Format_RGB32);
            state->picture.setDevicePixelRatio(ratio);
            collectParts(*shown, state->parts);
        }
        while (!state->parts.isEmpty()) {
            const QPointer<QWidget> part = state->parts.takeFirst();
            if (part) {
                paintOffScreen(*part, state->picture);
                break;
            }
        }
        if (!state->parts.isEmpty())
            return true;
        state->picture = QImage();
        return false;
    };
}

QWidget *IdleWarmUp::unopened(QWidget *window)
{
    return window && !window->testAttribute(Qt::WA_WState_Created) ? window : nullptr;
}

IdleWarmUp::Step IdleWarmUp::throwaway(std::function<QWidget *()> make)
{
    struct State {
        std::unique_ptr<QWidget> window;
        Step paint;
    };
    auto state = std::make_shared<State>();
    return [state, make = std::move(make)]() -> bool {
        if (!state->paint) {
            state->window.reset(make());
            // The painting belongs to the state: it holds it by address, not by share.
            state->paint = render([held = state.get()] { return held->window.get(); });
            return bool(state->window);
        }
        if (state->paint())
            return true;
        state->window.reset();
        return false;
    };
}

QList<IdleWarmUp::Step> IdleWarmUp::windowsOf(WindowController &windows, StatusBarController *status, AppModel &model)
{
    QList<Step> steps;
    for (const QFont &face : faces())
        steps.append(warmFace(face));
    // It may be gone by the time its step runs.
    const QPointer<StatusBarController> item(status);
    steps.append(render([item] { return item ? unopened(item->popover()) : nullptr; }));
    steps.append(windows.warmUpSteps(model));
    // What the throwaway windows and the off-screen pictures freed.
    steps.append([] {
        LargeBlockRelease::giveBackFreePages();
        return false;
    });
    return steps;
}
