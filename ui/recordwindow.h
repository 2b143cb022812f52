#pragma once

#include <QList>
#include <QPointF>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QCustomPlot;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;

// What the plan record window shows, as ready texts and points; the window only lays them out.
struct RecordContents
{
    struct Plan
    {
        // The cells of its summary row, in the order of the summary's columns.
        QStringList summary;
        // 后二 or 前二: the heading of the column with the two digits the plan bets on.
        QString pairWord;
        // The latest judged issues, newest first: 期号, 开奖号码, the two digits, 中 or 挂, the
        // multiplier and the money of the issue.
        QList<QStringList> latest;
        // The plan for the next issue, as its plan box shows it, and the line above it.
        QString pendingHeading;
        QString pendingText;
        // Chart series: x is the number of judged issues.
        QList<QPointF> hitRate;    // percent
        QList<QPointF> chanceRate; // percent
        QList<QPointF> profit;     // 元
    };
    QList<Plan> plans;
};

// The window "计划记录": a summary table of the four plans, and for the plan chosen in it, its
// latest judged issues, its plan for the next issue and a chart of its record. Below the summary
// two splitters share the room between the latest issues, the next plan and the chart. The
// window remembers its size and splitters in the user's own settings (not suanhaotong.ini).
class RecordWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordWindow)

public:
    enum class ChartKind
    {
        HitRate,
        Profit,
    };

    static const QStringList SummaryColumns;
    static const QStringList LatestColumns;

    // The size the window opens at where nothing is remembered and the screen has room.
    static constexpr QSize DefaultSize{1000, 760};

    explicit RecordWindow(QWidget *parent = nullptr);
    // Remembers the size and splitters of a window that was placed.
    ~RecordWindow() override;

    // Before the window is first shown: takes the remembered size and splitters (the default
    // size where none is remembered), shrinks the window to the free area of owner's screen (the
    // primary screen without owner), frame included, and centres it over owner as far as that
    // area allows.
    void placeOver(const QWidget *owner);
    // The frame rectangle of a window whose frame wants wanted, centred over over but kept inside
    // available, and shrunk to it where it is larger.
    static QRect fitFrame(QSize wanted, const QRect &over, const QRect &available);

    // Keeps the chosen plan and chart.
    void setContents(const RecordContents &contents);

    void choosePlan(int plan);
    int chosenPlan() const;
    void chooseChart(ChartKind kind);

    QTableWidget *summary() const;
    QTableWidget *latestIssues() const;
    QPlainTextEdit *pendingPlan() const;
    QCustomPlot *chartView() const;

private:
    QWidget *buildChartBox();
    void showChosenPlan();
    void showChart();

    void remember() const;
    QList<QSplitter *> splitters() const;

    RecordContents m_contents;
    bool m_placed = false;
    QTableWidget *m_summary = nullptr;
    QTableWidget *m_latest = nullptr;
    QLabel *m_latestHeading = nullptr;
    QLabel *m_pendingHeading = nullptr;
    QPlainTextEdit *m_pending = nullptr;
    QComboBox *m_chartChoice = nullptr;
    QSplitter *m_lower = nullptr;
    QSplitter *m_lowerRight = nullptr;
    QCustomPlot *m_chartView = nullptr;
};
