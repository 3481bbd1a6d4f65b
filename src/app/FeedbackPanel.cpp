#include "app/FeedbackPanel.h"

#include "platform/X11WindowHints.h"

#include <QVBoxLayout>
#include <QWindow>

const QString FeedbackPanel::title = QStringLiteral("Ravelond feedback");

FeedbackPanel::FeedbackPanel(QWidget *content)
    // A normal window, not a tool window: window managers leave tool windows
    // out of Alt+Tab, the one way a keyboard user reaches a card that never
    // takes the focus by itself.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), content_(content)
{
    setObjectName(QStringLiteral("feedbackPanel"));
    setWindowTitle(title);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The card paints its own rounded material and shadow; where nothing
    // composites the window, the view masks it to the card's shape instead.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
}

void FeedbackPanel::removeContent()
{
    delete content_;
    content_ = nullptr;
}

void FeedbackPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!hinted_) {
        hinted_ = true;
        X11WindowHints::showOnEveryDesktop(windowHandle());
    }
}
