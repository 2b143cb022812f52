#pragma once

#include <optional>

#include <QStringList>
#include <QWidget>

#include "history/drawhistory.h"
#include "plans/game.h"
#include "plans/plancalculator.h"
#include "plans/planrecord.h"
#include "ui/chartkind.h"

class QComboBox;
class QCustomPlot;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;

namespace ui {

class Sharing;

// The window "计划记录": a summary table of the four plans with their verdicts against chance, and
// for the plan chosen in it, its latest judged issues with its losing runs and the staking's risk,
// its plan for the next issue and a chart of its record. It formats what it is given, with the
// figures of plans/recordfigures.h, and computes nothing of its own. Below the summary two
// splitters share the room between the latest issues, the next plan and the chart. The window
// remembers its size and splitters in the user's own settings (not suanhaotong.ini).
class RecordWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordWindow)

public:
    static const QStringList SummaryColumns;
    static const QStringList LatestColumns;

    // The size the window opens at where nothing is remembered and the screen has room.
    static constexpr QSize DefaultSize{1000, 760};

    // Where the window remembers its size: the user's own settings file (on Windows a registry key),
    // ui::userSettingsFileName().
    static QString settingsFileName();

    explicit RecordWindow(QWidget *parent = nullptr);
    // Remembers the size and splitters of a window that was placed.
    ~RecordWindow() override;

    // Before the window is first shown: takes the remembered size and splitters (the default
    // size where none is remembered), shrinks the window to the free area of owner's screen (the
    // primary screen without owner), frame included, and centres it over owner as far as that
    // area allows.
    void placeOver(const QWidget *owner);

    // The record of the history's draws as the game judges them, at these stakes, from now on:
    // made anew whenever the history holds another whole table. Following again (the player
    // switched games, and the history holds the other game's draws) leaves the history followed
    // before; while the history does not yet hold a whole table, the window then shows the game's
    // record of no draws.
    void follow(const history::DrawHistory &history, const plans::Game &game, const plans::Stakes &stakes);
    // Both keep the chosen plan and chart. A record is shown in the terms of the game followed
    // last (重庆时时彩 until one is followed). The plans for the next issue are the ones the plan
    // boxes show; until they are given, the window shows none.
    void setRecord(const plans::PlanRecord &record);
    void setPendingPlans(const plans::Derivation &shown);

    void choosePlan(int plan);
    int chosenPlan() const;
    void chooseChart(ChartKind kind);

    QTableWidget *summary() const;
    QTableWidget *latestIssues() const;
    QPlainTextEdit *pendingPlan() const;
    QCustomPlot *chartView() const;
    // 保存图片, 复制 and 打印 on the chart and the two tables.
    Sharing *sharing() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildChartBox();
    // Each column of the summary as wide as its header and figures, the room left shared.
    void fitSummaryColumns();
    void showChosenPlan();
    void showChart();
    // Above a printed page: the game, the window, the chosen plan where what is shown is its own,
    // what is shown, the draws the record reads, today.
    QString caption(const QString &shown, bool ofThePlan) const;
    // A picture's suggested file name, without its extension.
    QString pictureName(const QString &shown) const;

    const plans::Game *m_game = &plans::DefaultGame;
    QMetaObject::Connection m_following;
    plans::PlanRecord m_record;
    std::optional<plans::Derivation> m_pendingPlans;
    void remember() const;
    QList<QSplitter *> splitters() const;

    bool m_placed = false;
    QTableWidget *m_summary = nullptr;
    QTableWidget *m_latest = nullptr;
    QLabel *m_chanceLine = nullptr;
    QLabel *m_latestHeading = nullptr;
    QLabel *m_runLine = nullptr;
    QLabel *m_stakingLine = nullptr;
    QLabel *m_pendingHeading = nullptr;
    QPlainTextEdit *m_pending = nullptr;
    QComboBox *m_chartChoice = nullptr;
    QSplitter *m_lower = nullptr;
    QSplitter *m_lowerRight = nullptr;
    QCustomPlot *m_chartView = nullptr;
    Sharing *m_sharing = nullptr;
};

} // namespace ui
