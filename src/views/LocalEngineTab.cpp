/*
 * Builds the settings tab for the local MLX engine: an intro, the setup controls, the output
 * picker and a footer, inside a scroll area. The widgets are created first; then followSetup(),
 * followPythonPath() and followTask() copy the state of the setup service, the app model's phase
 * and the preferences into them. The same methods run again on each change signal. User actions go
 * the other way: edits, the chooser, install, cancel and the segment buttons write into the setup
 * service or the preferences. The setup, path and task widgets change only through these methods.
 */
#include "views/LocalEngineTab.h"

#include "services/MLXSetup.h"
#include "stores/AppModel.h"
#include "stores/Preferences.h"
#include "support/design/ClampedLabel.h"
#include "support/design/DesignAccessibility.h"
#include "support/design/DesignEnvironment.h"
#include "support/design/DesignTokens.h"
#include "support/design/Divider.h"
#include "support/design/FollowWhileShown.h"
#include "support/design/PrivacyFootnote.h"
#include "support/design/ReturnActivation.h"
#include "support/design/SegmentButton.h"
#include "support/design/StatusDot.h"
#include "support/design/Surface.h"
#include "support/design/SymbolImage.h"
#include "support/design/TrovStyle.h"
#include "views/InstallButton.h"
#include "views/SettingsControls.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using Ink = SystemColours::Ink;

constexpr int stackSpacing = 17;
constexpr int padding = 22;
constexpr int setupSpacing = 9;
constexpr int dotSide = 6;
// The not-ready dot is drawn in the secondary ink at this opacity; a ready dot is mint at full
// opacity.
constexpr double greyDotOpacity = 0.4;

ClampedLabel *note(const QString &text, DesignTokens::FontRole role, double lineSpacing)
{
    return SettingsControls::text(text, DesignTokens::font(role), Ink::secondary, lineSpacing);
}

QPushButton *plainButton(const QString &text, const QString &name, const QFont &font)
{
    // Created without a parent; adding it to a layout that has a widget gives it one.
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    // Lets Return activate the button as a click would.
    ReturnActivation::install(*button);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QHBoxLayout *rowLayout(QWidget *row)
{
    // Zero margins, so rows line up with the section's own padding.
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

const QString LocalEngineTab::chooserMessage = QStringLiteral("Choose a Python 3.10+ executable.");

LocalEngineTab::LocalEngineTab(AppModel &model, Preferences &settings, MLXSetup &setup, QWidget *parent)
    : QScrollArea(parent), model_(model), settings_(settings), setup_(setup)
{
    setObjectName(QStringLiteral("localEngineTab"));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(stackSpacing);
    layout->addWidget(makeIntro());
    layout->addWidget(makeSetupSection());
    layout->addWidget(new Divider(1));
    layout->addWidget(makeOutputPicker());
    layout->addWidget(note(QStringLiteral("Generative OCR can change or omit characters. Review important text. If "
                                          "output is truncated, we keep your existing clipboard and ask for a smaller "
                                          "selection."),
                           DesignTokens::FontRole::body, 3));
    layout->addWidget(makeFooter());
    layout->addStretch(1);
    // The content is built in full before it is handed to the scroll area.
    SettingsControls::scroll(*this, content);

    connect(&setup_, &MLXSetup::isReadyChanged, this, &LocalEngineTab::followSetup);
    connect(&setup_, &MLXSetup::isInstallingChanged, this, &LocalEngineTab::followSetup);
    connect(&setup_, &MLXSetup::statusChanged, this, &LocalEngineTab::followSetup);
    connect(&setup_, &MLXSetup::pythonPathChanged, this, &LocalEngineTab::followPythonPath);
    auto *busy = new FollowWhileShown(*this, [this] { followSetup(); });
    connect(&model_, &AppModel::phaseChanged, busy, &FollowWhileShown::changed);
    connect(&settings_, &Preferences::mlxTaskChanged, this, &LocalEngineTab::followTask);
    // These run only after every make* call above, since they write into widgets those calls
    // create.
    followSetup();
    followPythonPath(setup_.pythonPath());
    followTask();
    // Needs cancel_ to exist, so it follows makeSetupSection().
    tintSecondaryButtons();
}

QWidget *LocalEngineTab::makeIntro()
{
    auto *row = new QWidget;
    QHBoxLayout *layout = rowLayout(row);
    layout->setSpacing(13);
    auto *symbol = new SymbolImage(QStringLiteral("cpu"), 26, Ink::teal, SymbolLibrary::Weight::light);
    symbol->setObjectName(QStringLiteral("introSymbol"));
    layout->addWidget(symbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(7);
    texts->addWidget(SettingsControls::text(QStringLiteral("A second way to see."),
                                            DesignTokens::font(DesignTokens::FontRole::tabTitle), Ink::primary));
    texts->addWidget(note(QStringLiteral("GLM-OCR 4-bit runs on this computer. Try it for formulas, tables, or "
                                         "another take on difficult text."),
                          DesignTokens::FontRole::subtitle, 3));
    layout->addLayout(texts, 1);
    // The row is wrapped in a Surface, and the Surface is what the layout receives.
    return new Surface(row);
}

QWidget *LocalEngineTab::makeStatusRow()
{
    auto *row = new QWidget;
    QHBoxLayout *layout = rowLayout(row);
    // Mint when the engine is ready, a faint grey otherwise; its `lit` property tells which.
    statusDot_ = new StatusDot(dotSide, Ink::secondary);
    statusDot_->setObjectName(QStringLiteral("mlxStatusDot"));
    layout->addWidget(statusDot_);
    status_ = SettingsControls::text(QString(), DesignTokens::font(DesignTokens::FontRole::emphasis), Ink::primary);
    status_->setObjectName(QStringLiteral("mlxStatus"));
    layout->addWidget(status_, 1);
    return row;
}

QWidget *LocalEngineTab::makePythonRow()
{
    pythonRow_ = new QWidget;
    pythonRow_->setObjectName(QStringLiteral("pythonRow"));
    QHBoxLayout *layout = rowLayout(pythonRow_);
    pythonPath_ = new QLineEdit;
    pythonPath_->setObjectName(QStringLiteral("pythonPath"));
    pythonPath_->setPlaceholderText(QStringLiteral("Python executable"));
    pythonPath_->setAccessibleName(QStringLiteral("Python executable path"));
    pythonPath_->setFont(DesignTokens::font(DesignTokens::FontRole::path));
    // Every keystroke is stored, the empty text included.
    connect(pythonPath_, &QLineEdit::textEdited, this, [this](const QString &text) { setup_.setPythonPath(text); });
    layout->addWidget(pythonPath_, 1);
    auto *choose = new QPushButton(QStringLiteral("Choose…"));
    choose->setObjectName(QStringLiteral("choosePython"));
    ReturnActivation::install(*choose);
    connect(choose, &QPushButton::clicked, this, &LocalEngineTab::choosePython);
    layout->addWidget(choose);
    return pythonRow_;
}

QWidget *LocalEngineTab::makeSetupSection()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(setupSpacing);
    layout->addWidget(makeStatusRow());
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progress"));
    // A 0–0 range makes the bar a busy indicator with no percentage, which suits a setup of
    // unknown length.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setAccessibleName(QStringLiteral("Setting up"));
    progress_->setMaximumHeight(8);
    layout->addWidget(progress_);
    cancel_ =
        plainButton(QStringLiteral("Cancel setup"), QStringLiteral("cancelSetup"), SettingsControls::captionFont());
    connect(cancel_, &QPushButton::clicked, &setup_, &MLXSetup::cancel);
    layout->addWidget(cancel_, 0, Qt::AlignLeft);
    layout->addWidget(makePythonRow());
    layout->addWidget(note(QStringLiteral("Requires a Python 3.10+. Uses a private environment; your system "
                                          "Python is not modified."),
                           DesignTokens::FontRole::caption, 0));
    install_ = new InstallButton;
    install_->setObjectName(QStringLiteral("installButton"));
    connect(install_, &QAbstractButton::clicked, &setup_, &MLXSetup::install);
    layout->addWidget(install_);
    layout->addWidget(note(QStringLiteral("*Model weights, plus Python packages. Setup downloads from PyPI and Hugging "
                                          "Face. After setup, recognition uses cached files and runs offline."),
                           DesignTokens::FontRole::caption, 2));
    return section;
}

QWidget *LocalEngineTab::makeOutputPicker()
{
    auto *row = new QWidget;
    QHBoxLayout *layout = rowLayout(row);
    auto *label = new QLabel(QStringLiteral("MLX output"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    taskPicker_ = new QWidget;
    taskPicker_->setObjectName(QStringLiteral("mlxTask"));
    taskPicker_->setAccessibleName(QStringLiteral("MLX output"));
    auto *segments = rowLayout(taskPicker_);
    segments->setSpacing(0);
    tasks_ = new QButtonGroup(taskPicker_);
    const QList<MLXTask> tasks = MLXTask::allCases();
    // Each button's id is its index in MLXTask::allCases(), which is how idClicked and
    // followTask() map between buttons and tasks.
    for (qsizetype index = 0; index < tasks.size(); ++index) {
        auto *segment = new SegmentButton(tasks[index].title());
        segment->setObjectName(QStringLiteral("mlxTask-") + tasks[index].rawValue());
        ReturnActivation::install(*segment);
        tasks_->addButton(segment, int(index));
        segments->addWidget(segment);
    }
    connect(tasks_, &QButtonGroup::idClicked, this,
            [this](int index) { settings_.setMlxTask(MLXTask::allCases().value(index, MLXTask::text)); });
    layout->addWidget(taskPicker_, 1);
    return row;
}

QWidget *LocalEngineTab::makeFooter()
{
    auto *row = new QWidget;
    QHBoxLayout *layout = rowLayout(row);
    layout->addWidget(new PrivacyFootnote);
    layout->addStretch(1);
    showFiles_ = plainButton(QStringLiteral("Show model files"), QStringLiteral("showModelFiles"),
                             DesignTokens::font(DesignTokens::FontRole::smallControl));
    connect(showFiles_, &QPushButton::clicked, &model_, &AppModel::showModelFiles);
    layout->addWidget(showFiles_);
    return row;
}

void LocalEngineTab::choosePython()
{
    // Each click opens a new dialog, parented to the tab; it deletes itself on close.
    auto *dialog = new QFileDialog(this, chooserMessage);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Non-modal, so the tab stays usable while the dialog is open.
    dialog->setWindowModality(Qt::NonModal);
    // Only a confirmed choice changes the path; dismissing the dialog changes nothing.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (!path.isEmpty())
            setup_.setPythonPath(path);
    });
    // Raised and activated so the dialog is not left behind the settings window.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void LocalEngineTab::followSetup()
{
    const bool ready = setup_.isReady();
    const bool installing = setup_.isInstalling();
    // The model's busy phase disables install and the task picker on top of the setup's own state.
    const bool busy = model_.phase().isBusy();
    statusDot_->setInk(ready ? Ink::mint : Ink::secondary, ready ? 1 : greyDotOpacity);
    statusDot_->setProperty("lit", ready);
    status_->setText(setup_.status());
    // The progress bar and Cancel appear only during an install; the path row is locked then, so
    // the path cannot change under a running setup.
    progress_->setVisible(installing);
    cancel_->setVisible(installing);
    pythonRow_->setEnabled(!installing);
    // Installing takes priority over ready. A ready engine that is not installing offers a repair
    // with no size shown; otherwise the download title carries the size note.
    const QString title = installing ? QStringLiteral("Setting up your engine…")
                          : ready    ? QStringLiteral("Repair local installation")
                                     : QStringLiteral("Download & set up MLX");
    install_->present(ready ? QStringLiteral("arrow.clockwise") : QStringLiteral("arrow.down.circle"), title,
                      ready ? QString() : QStringLiteral("~1.25 GB*"));
    // For example, a ready engine during a busy phase gives Repair disabled; once the phase ends,
    // the FollowWhileShown hook calls followSetup() again.
    install_->setEnabled(!installing && !busy);
    taskPicker_->setEnabled(!busy);
    // The model files can be shown only once the engine is ready.
    showFiles_->setEnabled(ready);
}

void LocalEngineTab::followPythonPath(const QString &path)
{
    // The echo of the field's own edit changes nothing, so the cursor stays.
    if (pythonPath_->text() == path)
        return;
    // Blocks the field's signals while its text is set from the service.
    const QSignalBlocker blocker(pythonPath_);
    pythonPath_->setText(path);
}

void LocalEngineTab::followTask()
{
    // A task missing from allCases() gives index −1; button(-1) finds no button, so the checked
    // segment stays as it was.
    const int index = int(MLXTask::allCases().indexOf(settings_.mlxTask()));
    if (QAbstractButton *segment = tasks_->button(index))
        segment->setChecked(true);
}

void LocalEngineTab::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        tintSecondaryButtons();
}

// The plain buttons read in the secondary style of whatever appearance the
// window's palette is in now.
void LocalEngineTab::tintSecondaryButtons()
{
    QPalette secondary = palette();
    // Only the Active and Inactive groups are retinted; Disabled keeps the palette's own colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        secondary.setColor(group, QPalette::ButtonText, secondary.color(group, QPalette::PlaceholderText));
    // Only the Cancel button takes the secondary palette.
    cancel_->setPalette(secondary);
}
