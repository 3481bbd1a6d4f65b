// The design system's components, each in the states it can show.
#include "gallery/Gallery.h"

#include "doubles/FakeAccessibilityPreferences.h"
#include "support/ManualAnimationDriver.h"

#include "support/design/CaptureButton.h"
#include "support/design/CopySuccessGlyph.h"
#include "support/design/DesignEnvironment.h"
#include "support/design/DesignTokens.h"
#include "support/design/OrbitSpinner.h"
#include "support/design/PanelMaterial.h"
#include "support/design/PrivacyFootnote.h"
#include "support/design/QuietButton.h"
#include "support/design/ShortcutBadge.h"
#include "support/design/Surface.h"
#include "support/design/TrovMark.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The four looks a button scene is pictured in. Disabled is set when the scene is built; hovered
// and pressed are applied only when the window is first shown.
enum class ButtonState { rest, hovered, pressed, disabled };

void hover(QWidget &widget)
{
    // A synthetic hover entry at a point near the top-left corner, with an old position of (-1,
    // -1), sent straight to the widget so no real pointer movement is needed.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QApplication::sendEvent(&widget, &enter);
}

// A window whose buttons are put into their state once it is shown.
class ButtonScene : public GalleryScene {
public:
    // Enables every button except in the disabled state, before the window is ever shown.
    ButtonScene(std::unique_ptr<QWidget> window, QList<QAbstractButton *> buttons, ButtonState state)
        : window_(std::move(window)), buttons_(std::move(buttons)), state_(state)
    {
        for (QAbstractButton *button : buttons_)
            button->setEnabled(state_ != ButtonState::disabled);
    }
    // Releases any button still held down from the pressed state. The buttons are children of
    // window_, which is destroyed only after this body runs, so the pointers are still valid here.
    ~ButtonScene() override
    {
        for (QAbstractButton *button : buttons_) {
            if (button->isDown())
                QTest::mouseRelease(button, Qt::LeftButton);
        }
    }
    QWidget &widget() override
    {
        // Only the first call shows the window and sends the events, so asking for the widget
        // again neither repeats the hover nor presses twice.
        if (!shown_) {
            shown_ = true;
            window_->show();
            for (QAbstractButton *button : buttons_) {
                // Pressed buttons are hovered first, so a press is pictured with the pointer over
                // the button as well.
                if (state_ == ButtonState::hovered || state_ == ButtonState::pressed)
                    hover(*button);
                if (state_ == ButtonState::pressed)
                    QTest::mousePress(button, Qt::LeftButton);
            }
        }
        return *window_;
    }
    // Each button scene asks for 400 ms to pass before it is pictured.
    int settleMilliseconds() const override { return 400; }

private:
    std::unique_ptr<QWidget> window_;
    QList<QAbstractButton *> buttons_;
    ButtonState state_;
    bool shown_ = false;
};

// Turns one scene factory into the four named states. Each lambda copies make, so the list does
// not depend on the argument outliving it.
QList<GalleryState> buttonStates(const std::function<std::unique_ptr<GalleryScene>(ButtonState)> &make)
{
    return {
        {QStringLiteral("rest"), [make](GalleryContext &) { return make(ButtonState::rest); }},
        {QStringLiteral("hovered"), [make](GalleryContext &) { return make(ButtonState::hovered); }},
        {QStringLiteral("pressed"), [make](GalleryContext &) { return make(ButtonState::pressed); }},
        {QStringLiteral("disabled"), [make](GalleryContext &) { return make(ButtonState::disabled); }},
    };
}

std::unique_ptr<GalleryScene> captureButtons(ButtonState state)
{
    // One capture button in a column with no margins.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new CaptureButton(QStringLiteral("Capture text"));
    layout->addWidget(button);
    // The window takes the column, and the button pointer is kept so the scene can set its state.
    return std::make_unique<ButtonScene>(galleryWindow(column, QSize(360, 110), 28), QList<QAbstractButton *>{button},
                                         state);
}

std::unique_ptr<GalleryScene> quietButtons(ButtonState state)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Three variants side by side: the default ink, teal ink with a symbol, and secondary ink.
    auto *plain = new QuietButton(QStringLiteral("Open image…"));
    auto *tinted = new QuietButton(QStringLiteral("Review text"));
    tinted->setInk(SystemColours::Ink::teal);
    tinted->setSymbol(QStringLiteral("arrow.up.right"));
    auto *quiet = new QuietButton(QStringLiteral("Cancel"));
    quiet->setInk(SystemColours::Ink::secondary);
    layout->addWidget(plain);
    layout->addWidget(tinted);
    layout->addWidget(quiet);
    // The stretch keeps the buttons at their natural widths, packed to the left.
    layout->addStretch(1);
    auto window = galleryWindow(row, QSize(360, 70), 20);
    // A material backdrop made a child of the window, inset 6 px from each edge of the window's
    // rect.
    auto *material = new PanelMaterial(window.get(), 16);
    material->setGeometry(window->rect().adjusted(6, 6, -6, -6));
    // Lowered beneath its siblings so the button row draws over it.
    material->lower();
    return std::make_unique<ButtonScene>(std::move(window), QList<QAbstractButton *>{plain, tinted, quiet}, state);
}

// A scene with accessibility settings of its own besides the gallery's.
class OwnSettingsScene : public GalleryScene {
public:
    // Gives this scene a DesignEnvironment built on its own fake accessibility preferences,
    // sharing only the gallery's appearance and reduce-motion setting.
    OwnSettingsScene(GalleryContext &context, bool increaseContrast, bool reduceTransparency)
        : environment_(accessibility_, context.environment.appearance(), [] { return true; })
    {
        // Motion follows the gallery, while contrast and transparency come from the state being
        // pictured.
        accessibility_.motion = context.reduceMotion;
        accessibility_.contrast = increaseContrast;
        accessibility_.transparency = reduceTransparency;
    }
    // Must run before widget(), which otherwise dereferences an empty window_.
    void setWindow(std::unique_ptr<QWidget> window)
    {
        window_ = std::move(window);
        environment_.attach(*window_);
    }
    QWidget &widget() override { return *window_; }

private:
    // Declared before environment_, so it is built first and the environment receives a
    // constructed object.
    FakeAccessibilityPreferences accessibility_;
    DesignEnvironment environment_;
    std::unique_ptr<QWidget> window_;
};

// Margins work out to 12 + 400 + 12 = 424 across and 12 + 182 + 12 = 206 down, so the material
// sits 12 px inside a frameless, translucent window on every side.
std::unique_ptr<GalleryScene> panel(GalleryContext &context, bool contrast, bool opaque)
{
    auto scene = std::make_unique<OwnSettingsScene>(context, contrast, opaque);
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->resize(424, 206);
    auto *material = new PanelMaterial(window.get());
    material->setGeometry(12, 12, 400, 182);
    // Attaches the scene's own environment to the window and hands over ownership.
    scene->setWindow(std::move(window));
    return scene;
}

std::unique_ptr<GalleryScene> surface(GalleryContext &)
{
    auto *content = new QLabel(QStringLiteral("A card around any content."));
    // Plain text, so the sentence is never read as markup.
    content->setTextFormat(Qt::PlainText);
    content->setFont(DesignTokens::font(DesignTokens::FontRole::body));
    return std::make_unique<WidgetScene>(galleryWindow(new Surface(content), QSize(300, 90), 12));
}

std::unique_ptr<GalleryScene> footnote(GalleryContext &)
{
    // The mark, the shortcut badge and the privacy footnote in one row, packed left by the
    // stretch.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new TrovMark(34));
    layout->addWidget(new ShortcutBadge(QStringLiteral("Ctrl+V")));
    layout->addWidget(new PrivacyFootnote);
    layout->addStretch(1);
    return std::make_unique<WidgetScene>(galleryWindow(row, QSize(340, 70), 16));
}

// A glyph pictured `settleMs` after it came on screen.
std::unique_ptr<GalleryScene> glyph(QWidget *glyph, int settleMs)
{
    // An 86×86 window for a single glyph.
    return std::make_unique<WidgetScene>(galleryWindow(glyph, QSize(86, 86), 16), settleMs);
}

// Each constant names one component and its states, built as the program starts.
const GalleryRegistration captureButton(QStringLiteral("capture-button"), buttonStates(captureButtons));
const GalleryRegistration quietButton(QStringLiteral("quiet-button"), buttonStates(quietButtons));
// The standard state, then each accessibility setting turned on by itself.
const GalleryRegistration panelMaterial(
    QStringLiteral("panel-material"),
    {
        {QStringLiteral("standard"), [](GalleryContext &context) { return panel(context, false, false); }},
        {QStringLiteral("increase-contrast"), [](GalleryContext &context) { return panel(context, true, false); }},
        {QStringLiteral("reduce-transparency"), [](GalleryContext &context) { return panel(context, false, true); }},
    });
const GalleryRegistration surfaceCard(QStringLiteral("surface"), {{QStringLiteral("card"), surface}});
const GalleryRegistration marks(QStringLiteral("marks"), {{QStringLiteral("glyph-badge-footnote"), footnote}});
// Four frames at 575 ms apart.
const GalleryRegistration
    spinner(QStringLiteral("orbit-spinner"),
            {
                {QStringLiteral("frame-0ms"), [](GalleryContext &) { return glyph(new OrbitSpinner, 0); }},
                {QStringLiteral("frame-575ms"), [](GalleryContext &) { return glyph(new OrbitSpinner, 575); }},
                {QStringLiteral("frame-1150ms"), [](GalleryContext &) { return glyph(new OrbitSpinner, 1150); }},
                {QStringLiteral("frame-1725ms"), [](GalleryContext &) { return glyph(new OrbitSpinner, 1725); }},
            });
// Part way through the drawing at 100 ms, then at drawInMs, when the drawing is complete.
const GalleryRegistration
    success(QStringLiteral("copy-success-glyph"),
            {
                {QStringLiteral("draw-in-100ms"), [](GalleryContext &) { return glyph(new CopySuccessGlyph, 100); }},
                {QStringLiteral("drawn"),
                 [](GalleryContext &) { return glyph(new CopySuccessGlyph, CopySuccessGlyph::drawInMs); }},
            });

} // namespace
