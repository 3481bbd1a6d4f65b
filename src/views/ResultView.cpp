/*
 * Shows one capture's recognised text for editing: a header with the mark, a title and the
 * capture's metadata, the editor inside a rounded field, a row with counts and the Save and Copy
 * buttons, and a privacy footnote. Edits reach followText, which refreshes the counts and Save and
 * then calls followPhase. Changes to the model's phase reach followPhase through FollowWhileShown,
 * so Copy is enabled only when there is text, a model and no busy phase. Copy goes through the
 * model and switches the button to a confirmation that copyReset_ turns back after copiedFor. Save
 * opens one non-modal file dialog at a time, and its chosen path starts a coroutine that writes
 * through the model; on success the saved text becomes keptText_, the baseline that
 * hasUnsavedEdits compares against.
 */
#include "views/ResultView.h"

#include "models/ShortTime.h"

#include "foundation/Detached.h"
#include "models/TextProcessing.h"
#include "stores/AppModel.h"
#include "support/design/ClampedLabel.h"
#include "support/design/DesignEnvironment.h"
#include "support/design/DesignPalette.h"
#include "support/design/DesignTokens.h"
#include "support/design/FollowWhileShown.h"
#include "support/design/LayoutOrder.h"
#include "support/design/PrivacyFootnote.h"
#include "support/design/ReturnActivation.h"
#include "support/design/Surface.h"
#include "support/design/SymbolLibrary.h"
#include "support/design/TrovMark.h"
#include "support/design/TrovStyle.h"
#include "support/design/WindowFront.h"
#include "views/ResultEditor.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Ink = SystemColours::Ink;

constexpr int headerSpacing = 12;
constexpr int titleSpacing = 4;
constexpr double markSize = 38;
constexpr double editorRadius = 14;
constexpr int editorPadding = 14;
// Passed to ResultEditor as a LineDistanceHeight, so these points are added between lines rather
// than scaling the line height.
constexpr double editorLineSpacing = 5;
// Opacities of the primary ink, used by Surface::paintCard for the editor field's fill and its
// hairline.
constexpr double editorFillOpacity = 0.025;
constexpr double editorBorderOpacity = 0.09;
constexpr int buttonSymbolSide = 14;
constexpr int buttonHeight = 28;
constexpr int buttonPadding = 14;
// How much of its tint a disabled Copy button keeps.
constexpr double disabledTint = 0.45;

// The editor's ground: a faint rounded field with a hairline, the editor
// inside it padded by 14.
class EditorField : public QWidget {
public:
    // Adding the editor to this field's layout makes the field the editor's parent.
    EditorField(QWidget *editor, QWidget *parent) : QWidget(parent)
    {
        // Only what paintCard draws shows; the rest lets the view's own background through.
        setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(editorPadding, editorPadding, editorPadding, editorPadding);
        layout->addWidget(editor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The ink is looked up on each paint, so a change of appearance is picked up by the next
        // repaint.
        Surface::paintCard(painter, QRectF(rect()), editorRadius, DesignEnvironment::of(this).ink(Ink::primary),
                           editorFillOpacity, editorBorderOpacity);
    }
};

} // namespace

const QString ResultView::editorAccessibleName = QStringLiteral("Recognized text. Edit before copying.");
// Proposed in the save dialog; setDefaultSuffix adds "txt" if the user types a name without a
// suffix.
const QString ResultView::proposedFileName = QStringLiteral("Ravelond capture.txt");

// Both units stay plural whatever the count, e.g. "1 characters · 1 words".
QString ResultView::countsText(const QString &text)
{
    return QString::number(TextProcessing::characterCount(text)) + QStringLiteral(" characters · ") +
           QString::number(TextProcessing::wordCount(text)) + QStringLiteral(" words");
}

// Engine title, timing and the capture's clock time, joined by middle dots; the date part of
// result.date is not shown.
QString ResultView::metadataText(const CaptureResult &result)
{
    return result.engine.title() + QStringLiteral(" · ") + result.timing() + QStringLiteral(" · ") +
           ShortTime::text(result.date.time());
}

// keptText_ starts as the recognised text, so hasUnsavedEdits is false until the user changes
// something.
ResultView::ResultView(const CaptureResult &result, AppModel &model, QWidget *parent)
    : QWidget(parent), model_(&model), keptText_(result.text),
      editor_(
          new ResultEditor(result.text, DesignTokens::font(DesignTokens::FontRole::editor), editorLineSpacing, this)),
      copyReset_(new QTimer(this))
{
    setObjectName(QStringLiteral("resultView"));
    setMinimumSize(minimumContentSize);
    DesignPalette::follow(*this);
    editor_->setObjectName(QStringLiteral("editor"));
    editor_->setAccessibleName(editorAccessibleName);
    // Single-shot: one timeout returns the label to "Copy text", and copy() restarts it on every
    // copy.
    copyReset_->setSingleShot(true);
    copyReset_->setTimerType(Qt::PreciseTimer);
    connect(copyReset_, &QTimer::timeout, this, [this] { setCopied(false); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->addWidget(makeHeader(result));
    // Stretch 1 gives the editor field all of the extra height; the header, actions and footnote
    // keep their natural heights.
    column->addWidget(new EditorField(editor_, this), 1);
    column->addWidget(makeActions());
    column->addWidget(new PrivacyFootnote(this), 0, Qt::AlignLeft);
    // Tab runs editor, Save, Copy; the editor's tabChangesFocus is what lets Tab leave it.
    setTabOrder(editor_, save_);
    setTabOrder(save_, copy_);
    // Focusing the view puts the keyboard in the editor.
    setFocusProxy(editor_);

    connect(editor_, &QTextEdit::textChanged, this, &ResultView::followText);
    auto *busy = new FollowWhileShown(*this, [this] { followPhase(); });
    connect(&model, &AppModel::phaseChanged, busy, &FollowWhileShown::changed);
    // The editor's text was set before the connection above, so no textChanged arrived for it;
    // this call sets the counts and both buttons for the initial text.
    followText();
}

ResultView::~ResultView()
{
    // The reset dies with the view, and the dialog with its window.
    copyReset_->stop();
    delete saveDialog_.data();
}

// The mark is centred vertically; the column of title and metadata takes the remaining width, and
// each label is clamped to one line.
QWidget *ResultView::makeHeader(const CaptureResult &result)
{
    auto *header = new QWidget(this);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(headerSpacing);
    layout->addWidget(new TrovMark(markSize, header), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(titleSpacing);
    auto *title = new ClampedLabel(DesignTokens::font(DesignTokens::FontRole::windowTitle), Ink::primary, header);
    title->setObjectName(QStringLiteral("title"));
    title->setText(QStringLiteral("Your words, ready to go."));
    title->setMaximumLines(1);
    texts->addWidget(title);
    auto *metadata = new ClampedLabel(DesignTokens::font(DesignTokens::FontRole::body), Ink::secondary, header);
    metadata->setObjectName(QStringLiteral("metadata"));
    metadata->setText(metadataText(result));
    metadata->setMaximumLines(1);
    texts->addWidget(metadata);
    layout->addLayout(texts, 1);
    return header;
}

QWidget *ResultView::makeActions()
{
    auto *actions = new QWidget(this);
    auto *layout = new QHBoxLayout(actions);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 lets the counts take the free width, pushing both buttons to the right edge.
    counts_ = new ClampedLabel(DesignTokens::font(DesignTokens::FontRole::body), Ink::secondary, actions);
    counts_->setObjectName(QStringLiteral("counts"));
    counts_->setMaximumLines(1);
    layout->addWidget(counts_, 1, Qt::AlignVCenter);
    save_ = new QPushButton(QStringLiteral("Save as text…"), actions);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setAutoDefault(false);
    ReturnActivation::install(*save_);
    connect(save_, &QPushButton::clicked, this, &ResultView::save);
    layout->addWidget(save_);
    copy_ = new QPushButton(actions);
    copy_->setObjectName(QStringLiteral("copyButton"));
    copy_->setAutoDefault(false);
    ReturnActivation::install(*copy_);
    copy_->setToolTip(QStringLiteral("Copy the edited text (Ctrl+Shift+C)"));
    connect(copy_, &QPushButton::clicked, this, &ResultView::copy);
    layout->addWidget(copy_);
    // The button is sized under both labels in turn. For example, if "Copied" hints 80 wide, the
    // minimum becomes 94; if "Copy text" then hints 100, the final minimum is max(94, 114) = 114.
    setCopied(true);
    // Wide enough for either label, so the row does not shift when it changes.
    for (QPushButton *button : {save_, copy_}) {
        button->setFont(DesignTokens::font(DesignTokens::FontRole::control));
        button->setFixedHeight(buttonHeight);
        button->setMinimumWidth(button->sizeHint().width() + buttonPadding);
    }
    setCopied(false);
    // Keeps the wider of the two minimums, so the width covers whichever label is longer.
    copy_->setMinimumWidth(std::max(copy_->minimumWidth(), copy_->sizeHint().width() + buttonPadding));
    return actions;
}

// Null while no save dialog is open.
QFileDialog *ResultView::saveDialog() const
{
    return saveDialog_;
}

QString ResultView::text() const
{
    return editor_->text();
}

// Compares ResultEditor::text(), with paragraph separators turned into newlines, against the text
// last saved or first recognised.
bool ResultView::hasUnsavedEdits() const
{
    return editor_->text() != keptText_;
}

void ResultView::followText()
{
    const QString current = text();
    counts_->setText(countsText(current));
    // Save needs text; Copy is judged in followPhase, which also depends on the model.
    save_->setEnabled(!current.isEmpty());
    followPhase();
}

void ResultView::followPhase()
{
    const bool busy = model_ && model_->phase().isBusy();
    // Copy stays disabled while the model is missing or its phase is busy, as well as while the
    // editor is empty.
    copy_->setEnabled(!editor_->isEmpty() && !busy && model_);
}

void ResultView::copy()
{
    // If there is no model or copyAgain reports failure, the label and the timer are left as they
    // were.
    if (!model_ || !model_->copyAgain(text()))
        return;
    setCopied(true);
    // Each copy restarts the wait.
    copyReset_->start(copiedFor);
}

// The symbol property has to be set before tintCopyButton, which reads it to build the icon.
void ResultView::setCopied(bool copied)
{
    copied_ = copied;
    copy_->setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy text"));
    // Bound to the button, so inert while it is disabled; again after every
    // new label, which would otherwise replace it with the label's mnemonic.
    copy_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    copy_->setProperty("symbol", copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    tintCopyButton();
}

void ResultView::tintCopyButton()
{
    // Guards calls that come before makeActions has created the button.
    if (!copy_)
        return;
    const bool dark = DesignEnvironment::of(this).isDark();
    // The prominent button: filled with teal, its label in the colour that reads on it.
    const QColor fill = TrovStyle::teal(dark);
    const QColor label = dark ? QColor(12, 38, 32) : QColor(Qt::white);
    QPalette palette = copy_->palette();
    // Only the Active and Inactive groups get the full tint; the Disabled group gets faded colours
    // below.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, fill);
        palette.setColor(group, QPalette::ButtonText, label);
    }
    const QColor window = SystemColours::windowBackground(dark);
    // The fill at 45% opacity, composited over the window background into a solid colour; the
    // disabled label is then faded over that faded fill in the same way.
    const QColor faded = DesignPalette::shownOver(window, DesignTokens::withOpacity(fill, disabledTint));
    palette.setColor(QPalette::Disabled, QPalette::Button, faded);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                     DesignPalette::shownOver(faded, DesignTokens::withOpacity(label, disabledTint)));
    copy_->setPalette(palette);
    const QString symbol = copy_->property("symbol").toString();
    // The normal pixmap uses the label colour, and an explicit Disabled pixmap uses the disabled
    // text colour, so the symbol fades exactly like the label.
    QIcon icon = SymbolLibrary::icon(symbol, buttonSymbolSide, label, SymbolLibrary::Weight::medium);
    icon.addPixmap(SymbolLibrary::icon(symbol, buttonSymbolSide,
                                       palette.color(QPalette::Disabled, QPalette::ButtonText),
                                       SymbolLibrary::Weight::medium)
                       .pixmap(buttonSymbolSide),
                   QIcon::Disabled);
    copy_->setIcon(icon);
}

void ResultView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The appearance changed under the view: the tint follows it.
    if (event->type() == QEvent::PaletteChange)
        tintCopyButton();
}

// A second Save brings the open dialog forward instead of opening another.
void ResultView::save()
{
    if (saveDialog_) {
        WindowFront::bring(*saveDialog_);
        return;
    }
    // A window of its own beside the result window, not a sheet and not
    // modal; a child of the view, so it cannot outlive it.
    auto *dialog = new QFileDialog(this, QStringLiteral("Save as Text"));
    dialog->setObjectName(QStringLiteral("saveDialog"));
    // Accepting, cancelling or the close in hideEvent deletes the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setMimeTypeFilters({QStringLiteral("text/plain")});
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder does not exist.
    dialog->setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    dialog->selectFile(proposedFileName);
    // The text is read when a file is chosen, not when Save was pressed, so edits made while the
    // dialog was open are included.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (!path.isEmpty())
            Detached::start(write(path, text()), "saving a capture as text");
    });
    saveDialog_ = dialog;
    DesignPalette::follow(*dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// Path and text are taken by value, so the coroutine frame holds its own copies across the
// suspension.
QCoro::Task<void> ResultView::write(QString path, QString text)
{
    // After the co_await the view may be destroyed; from then on it is reached only through self,
    // never through this.
    QPointer<ResultView> self(this);
    if (!model_)
        co_return;
    // An empty optional means the file was written; otherwise it carries a description for the
    // alert.
    const std::optional<QString> failure = co_await model_->saveText(path, text);
    // The window may have gone meanwhile: the file is written all the same.
    if (!self)
        co_return;
    if (failure)
        self->showSaveFailure(*failure);
    else
        self->keptText_ = text;
    Q_EMIT self->saveFinished(!failure);
}

void ResultView::showSaveFailure(const QString &description)
{
    // A child of the view, application-modal and deleted on close; plain text keeps the
    // description from being read as markup.
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ravelond"), description, QMessageBox::Ok, this);
    alert->setObjectName(QStringLiteral("saveFailedAlert"));
    alert->setTextFormat(Qt::PlainText);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    DesignPalette::follow(*alert);
    alert->show();
}

void ResultView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    DesignEnvironment::of(this).repaintOnChange(this);
    // A confirmation whose reset was cancelled while the window was away is stale.
    if (copied_ && !copyReset_->isActive())
        setCopied(false);
}

void ResultView::hideEvent(QHideEvent *event)
{
    // The window closed (a minimised window's hide is the system's own and changes nothing).
    if (!event->spontaneous()) {
        // copied_ stays true here; showEvent finds the timer inactive and restores the label the
        // next time the view is shown.
        copyReset_->stop();
        if (saveDialog_)
            saveDialog_->close();
    }
    QWidget::hideEvent(event);
}

void ResultView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The whole view is painted in the window background of the current appearance.
    painter.fillRect(rect(), SystemColours::windowBackground(DesignEnvironment::of(this).isDark()));
}

bool ResultView::focusNextPrevChild(bool next)
{
    // LayoutOrder decides first; Qt's own focus chain is used only when it declines.
    return LayoutOrder::moveFocus(*this, next) || QWidget::focusNextPrevChild(next);
}
