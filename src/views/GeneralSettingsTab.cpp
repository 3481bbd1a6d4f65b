/*
 * Builds the General settings form as four group boxes stacked in one scrolled column, each
 * control bound both ways to a Preferences setting or wired to an AppModel operation. A user's
 * click or pick writes through the setting's setter, and the setting's change signal brings the
 * control back in line, so a change made elsewhere shows here too. The follow methods mirror model
 * and settings state (busy phase, shortcut conflict, history recording, screen permission) onto
 * enablement, visibility and texts. The constructor connects them and then runs each once, and
 * setLanguages can refill the language picker at any later time.
 */
#include "views/GeneralSettingsTab.h"

#include "models/RecognitionLanguageName.h"
#include "platform/Announcer.h"
#include "stores/AppModel.h"
#include "stores/Preferences.h"
#include "support/design/ClampedLabel.h"
#include "support/design/FollowWhileShown.h"
#include "support/design/ReturnActivation.h"
#include "support/design/SymbolLabel.h"
#include "views/SettingsControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

namespace {

using Ink = SystemColours::Ink;

constexpr int sectionSpacing = 14;
constexpr int rowSpacing = 8;
constexpr int margin = 16;

// Data of the "Detect automatically" entry, so a stored language equal to it selects that first
// row.
const QString automaticLanguage = QStringLiteral("auto");

// Returns a titled group box and hands back its row layout through the reference; the layout
// belongs to the box, so callers only add rows to it.
QGroupBox *section(const QString &title, QVBoxLayout *&rows)
{
    auto *box = new QGroupBox(title);
    rows = new QVBoxLayout(box);
    rows->setSpacing(rowSpacing);
    return box;
}

} // namespace

GeneralSettingsTab::GeneralSettingsTab(AppModel &model, Preferences &settings, QWidget *parent)
    : QScrollArea(parent), model_(model), settings_(settings)
{
    setObjectName(QStringLiteral("generalTab"));
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(sectionSpacing);
    // Sections are built in this order, which sets their order on screen and the order in which
    // the members they keep are assigned.
    layout->addWidget(makeCaptureSection());
    layout->addWidget(makeComfortsSection());
    layout->addWidget(makeHistorySection());
    layout->addWidget(makeScreenAccessSection());
    layout->addStretch(1);
    SettingsControls::scroll(*this, form);

    // Phase changes reach followBusy through this FollowWhileShown, not directly.
    auto *busy = new FollowWhileShown(*this, [this] { followBusy(); });
    connect(&model_, &AppModel::phaseChanged, busy, &FollowWhileShown::changed);
    connect(&model_, &AppModel::shortcutConflictChanged, this, &GeneralSettingsTab::followConflict);
    connect(&model_, &AppModel::permissionGrantedChanged, this, &GeneralSettingsTab::followPermission);
    connect(&settings_, &Preferences::clipboardHistoryChanged, this, &GeneralSettingsTab::followHistory);
    // Each follow runs once here so the form matches the model and settings before any change
    // signal arrives.
    followBusy();
    followConflict();
    followHistory();
    followPermission();
}

// Without an announcer, a pick is silent.
void GeneralSettingsTab::announceChoice(QComboBox &picker)
{
    if (announcer_)
        announcer_->announce(&picker, picker.currentText(), Announcer::low);
}

QComboBox *GeneralSettingsTab::makePicker(const QString &name, const QString &label)
{
    auto *picker = new QComboBox;
    picker->setObjectName(name);
    picker->setAccessibleName(label);
    // The picker widens to fit its longest item.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

QWidget *GeneralSettingsTab::pickerRow(const QString &label, QComboBox *picker)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(label);
    // Plain text keeps a label from being read as markup; the buddy ties the label to the picker,
    // so the label's shortcut moves focus there.
    title->setTextFormat(Qt::PlainText);
    title->setBuddy(picker);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(picker);
    return row;
}

QCheckBox *GeneralSettingsTab::makeToggle(const QString &text, const QString &name, bool (Preferences::*get)() const,
                                          void (Preferences::*set)(bool), void (Preferences::*changed)(bool))
{
    auto *toggle = new QCheckBox(text);
    toggle->setObjectName(name);
    ReturnActivation::install(*toggle);
    // The starting state is read through the getter pointer, e.g. &Preferences::playSound.
    toggle->setChecked((settings_.*get)());
    // clicked fires only on a user's action, not on setChecked, so mirroring a setting never
    // writes it back; bind_front turns the setter into a call taking only the bool.
    connect(toggle, &QCheckBox::clicked, this, std::bind_front(set, &settings_));
    connect(&settings_, changed, toggle, [toggle](bool on) {
        // Blocked so the mirrored state emits no toggle signals of its own.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(on);
    });
    return toggle;
}

template <typename Option>
void GeneralSettingsTab::bindOptions(QComboBox &picker, const QList<Option> &options, QString (Option::*text)() const,
                                     Option (Preferences::*get)() const, void (Preferences::*set)(Option),
                                     void (Preferences::*changed)(Option))
{
    // Each entry keeps the option's raw value as item data; that value is what select matches and
    // what fromRawValue parses back.
    for (const Option &option : options)
        picker.addItem((option.*text)(), option.rawValue());
    SettingsControls::select(picker, (settings_.*get)().rawValue());
    const auto write = std::bind_front(set, &settings_);
    // A raw value that no longer parses writes nothing, but the shown choice is still announced.
    connect(&picker, &QComboBox::activated, this, [this, &picker, write](int index) {
        if (const std::optional<Option> option = Option::fromRawValue(picker.itemData(index).toString()))
            write(*option);
        announceChoice(picker);
    });
    // The picker is the connection's context, so the connection ends with the picker.
    connect(&settings_, changed, &picker,
            [&picker](Option option) { SettingsControls::select(picker, option.rawValue()); });
}

QGroupBox *GeneralSettingsTab::makeCaptureSection()
{
    QVBoxLayout *rows = nullptr;
    // Kept so followBusy can disable the whole group at once.
    capture_ = section(QStringLiteral("Capture"), rows);

    QComboBox *engine = makePicker(QStringLiteral("enginePicker"), QStringLiteral("Recognition engine"));
    bindOptions(*engine, OCREngine::allCases(), &OCREngine::title, &Preferences::engine, &Preferences::setEngine,
                &Preferences::engineChanged);
    rows->addWidget(pickerRow(QStringLiteral("Recognition engine"), engine));

    QComboBox *shortcut = makePicker(QStringLiteral("shortcutPicker"), QStringLiteral("Global shortcut"));
    bindOptions(*shortcut, ShortcutPreset::allCases(), &ShortcutPreset::label, &Preferences::shortcut,
                &Preferences::setShortcut, &Preferences::shortcutChanged);
    rows->addWidget(pickerRow(QStringLiteral("Global shortcut"), shortcut));

    // Shown or hidden by followConflict.
    conflict_ = SettingsControls::caption(QStringLiteral("Shortcut already in use. Select another combination."),
                                          Ink::warningText, QStringLiteral("conflictCaption"));
    rows->addWidget(conflict_);

    language_ = makePicker(QStringLiteral("languagePicker"), QStringLiteral("Tesseract language"));
    // Until real codes arrive, the picker offers only "Detect automatically".
    setLanguages({});
    connect(language_, &QComboBox::activated, this, [this](int index) {
        // The item data is written unchanged, including "auto" for the first entry.
        settings_.setLanguage(language_->itemData(index).toString());
        announceChoice(*language_);
    });
    connect(&settings_, &Preferences::languageChanged, language_,
            [this](const QString &language) { SettingsControls::select(*language_, language); });
    rows->addWidget(pickerRow(QStringLiteral("Tesseract language"), language_));

    rows->addWidget(makeToggle(QStringLiteral("Keep line breaks"), QStringLiteral("keepLineBreaks"),
                               &Preferences::keepLineBreaks, &Preferences::setKeepLineBreaks,
                               &Preferences::keepLineBreaksChanged));
    return capture_;
}

QGroupBox *GeneralSettingsTab::makeComfortsSection()
{
    QVBoxLayout *rows = nullptr;
    QGroupBox *box = section(QStringLiteral("Small comforts"), rows);
    rows->addWidget(makeToggle(QStringLiteral("Play a quiet sound when copied"), QStringLiteral("playSound"),
                               &Preferences::playSound, &Preferences::setPlaySound, &Preferences::playSoundChanged));
    rows->addWidget(makeToggle(QStringLiteral("Keep six recent captures this session"),
                               QStringLiteral("rememberSession"), &Preferences::rememberSession,
                               &Preferences::setRememberSession, &Preferences::rememberSessionChanged));
    rows->addWidget(SettingsControls::caption(QStringLiteral("Your latest result stays available until cleared or you "
                                                             "quit. Session history is never written to disk."),
                                              Ink::secondary));
    return box;
}

QGroupBox *GeneralSettingsTab::makeHistorySection()
{
    QVBoxLayout *rows = nullptr;
    QGroupBox *box = section(QStringLiteral("Clipboard history"), rows);
    rows->addWidget(makeToggle(QStringLiteral("Save text you copy"), QStringLiteral("clipboardHistory"),
                               &Preferences::clipboardHistory, &Preferences::setClipboardHistory,
                               &Preferences::clipboardHistoryChanged));
    // Kept with browseHistory_ so followHistory can enable or show them as recording turns on and
    // off.
    persistHistory_ =
        makeToggle(QStringLiteral("Keep history after quitting"), QStringLiteral("persistClipboardHistory"),
                   &Preferences::persistClipboardHistory, &Preferences::setPersistClipboardHistory,
                   &Preferences::persistClipboardHistoryChanged);
    rows->addWidget(persistHistory_);
    browseHistory_ = new QPushButton(QStringLiteral("Browse saved text…"));
    browseHistory_->setObjectName(QStringLiteral("browseHistory"));
    ReturnActivation::install(*browseHistory_);
    connect(browseHistory_, &QPushButton::clicked, this, [this] { model_.openHistory(); });
    rows->addWidget(browseHistory_, 0, Qt::AlignLeft);
    rows->addWidget(SettingsControls::caption(
        QStringLiteral("Off by default. While on, Ravelond records plain text you copy — never password-manager "
                       "clips — and keeps up to 100 items on this computer. Turning it off clears saved items."),
        Ink::secondary));
    return box;
}

QGroupBox *GeneralSettingsTab::makeScreenAccessSection()
{
    QVBoxLayout *rows = nullptr;
    QGroupBox *box = section(QStringLiteral("Screen access"), rows);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Starts empty; followPermission sets its symbol and text.
    permissionLabel_ = new SymbolLabel(QString(), QString(), SettingsControls::controlFont(), Ink::primary);
    permissionLabel_->setObjectName(QStringLiteral("permissionLabel"));
    layout->addWidget(permissionLabel_);
    layout->addStretch(1);
    permissionButton_ = new QPushButton;
    permissionButton_->setObjectName(QStringLiteral("permissionButton"));
    ReturnActivation::install(*permissionButton_);
    connect(permissionButton_, &QPushButton::clicked, this, &GeneralSettingsTab::permissionPressed);
    layout->addWidget(permissionButton_);
    rows->addWidget(row);
    rows->addWidget(SettingsControls::caption(QStringLiteral("Select text on one display at a time. Image import works "
                                                             "without screen access. No Accessibility permission is "
                                                             "needed."),
                                              Ink::secondary));
    return box;
}

void GeneralSettingsTab::setLanguages(const QStringList &codes)
{
    {
        // The blocker covers only clearing and refilling; select runs after it is released.
        const QSignalBlocker blocker(language_);
        language_->clear();
        language_->addItem(QStringLiteral("Detect automatically"), automaticLanguage);
        // Codes keep the given order after the automatic entry, each shown by its display name and
        // carrying the code as data; e.g. codes {a, b} give rows 0 auto, 1 a, 2 b.
        for (const QString &code : codes)
            language_->addItem(RecognitionLanguageName::of(code), code);
    }
    // A stored language that is not offered stays stored; nothing is shown as picked.
    SettingsControls::select(*language_, settings_.language());
}

void GeneralSettingsTab::followBusy()
{
    // Disabling the group disables every control in it while the phase is busy.
    capture_->setEnabled(!model_.phase().isBusy());
}

void GeneralSettingsTab::followConflict()
{
    conflict_->setVisible(model_.shortcutConflict());
}

void GeneralSettingsTab::followHistory()
{
    const bool recording = settings_.clipboardHistory();
    // Disabled, it still shows what is stored.
    persistHistory_->setEnabled(recording);
    // Browsing is offered only while recording is on.
    browseHistory_->setVisible(recording);
}

void GeneralSettingsTab::followPermission()
{
    const bool granted = model_.permissionGranted();
    // Symbol, label and button text all switch on the same granted flag, so they never disagree.
    permissionLabel_->setSymbol(granted ? QStringLiteral("checkmark.shield") : QStringLiteral("lock.shield"));
    permissionLabel_->setText(granted ? QStringLiteral("Screen Recording enabled")
                                      : QStringLiteral("Screen Recording needed"));
    permissionButton_->setText(granted ? QStringLiteral("Refresh") : QStringLiteral("Open your desktop's settings"));
}

// One button both asks for the permission and reads its state again; followPermission decides
// which of the two it is labelled as.
void GeneralSettingsTab::permissionPressed()
{
    // Asked only when it was missing at the press; the state is read again either way.
    if (!model_.permissionGranted())
        model_.requestPermission();
    model_.refreshPermission();
}
