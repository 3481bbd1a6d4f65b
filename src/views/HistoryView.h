#pragma once

#include "models/ClipboardHistorySearch.h"
#include "views/WindowWarmUp.h"

#include <QCoroTask>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <stop_token>

class Announcer;
class AppModel;
class ClampedLabel;
class ClipboardHistoryStore;
class HistoryEmptyState;
class HistoryList;
class HistorySearchField;
class PlainButton;
class QStackedWidget;

// The clipboard-history window's content: the saved texts, pinned ones first,
// to search, copy again, pin, delete, or clear all after a confirmation. It
// follows the store and the model's phase (copying is disabled while a
// capture runs) and records nothing itself. Made once; its search text lasts
// as long as the process. While hidden it does no work: it catches up with
// the store when it is shown again. Once shown, it folds the saved texts for
// search in the background (a stop ends that when it is hidden or the store
// is cleared), and its list keeps the rows' heights: the only work and the
// only cache it keeps beside the rows shown.
class HistoryView : public QWidget, public WindowWarmUp {
    Q_OBJECT
public:
    static const QString clearTitle;
    static const QString clearMessage;

    HistoryView(AppModel &model, ClipboardHistoryStore &history, QWidget *parent = nullptr);
    ~HistoryView() override;

    // "Nothing saved yet", "1 item on this computer", "12 items on this computer".
    static QString countText(qsizetype count);

    QString search() const;
    // What a reader hears once typing in the search rests: "No matches",
    // "1 match", "12 matches".
    static QString matchesText(qsizetype count);
    // How long typing rests before the matches are announced.
    static constexpr int settleMilliseconds = 450;
    // Speaks the search's outcome (not owned; may be null: silent).
    void setAnnouncer(Announcer *announcer) { announcer_ = announcer; }
    // Catches up with the store while hidden, as showing it would: its next
    // showing then finds its rows made and measured (the idle warm-up).
    void catchUp();
    // Catches up with the store (catchUp()).
    QList<Step> warmUpSteps() override;
    // The clear-all confirmation while it is open.
    QMessageBox *clearAlert() const { return alert_; }
    HistoryList *list() const { return list_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeFooter();
    void follow();
    void present();
    void followPhase();
    void updateTabOrder();
    void styleScrollBar();
    void confirmClearAll();
    // Folds the saved texts for search in the background, once the list is
    // shown: the first keystroke then only compares (and folds the few
    // copied since). What a stopped fold made is let go.
    void foldAhead();
    void stopFolding();
    QCoro::Task<void> foldInBackground(QHash<QUuid, QString> texts, std::stop_token token);

    AppModel &model_;
    ClipboardHistoryStore &history_;
    ClipboardHistorySearch search_;
    ClampedLabel *count_ = nullptr;
    PlainButton *clearAll_ = nullptr;
    HistorySearchField *searchField_;
    QStackedWidget *content_;
    HistoryList *list_;
    HistoryEmptyState *empty_;
    QPointer<QMessageBox> alert_;
    bool foldingAhead_ = false;
    std::stop_source foldStop_;
    Announcer *announcer_ = nullptr;
    qsizetype matches_ = 0;
    QTimer typingSettled_;
};
