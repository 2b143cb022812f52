#pragma once

#include <QList>
#include <QPointF>
#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPlainTextEdit;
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
// latest judged issues, its plan for the next issue and a chart of its record.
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

    explicit RecordWindow(QWidget *parent = nullptr);
    ~RecordWindow() override;

    // Keeps the chosen plan and chart.
    void setContents(const RecordContents &contents);

    void choosePlan(int plan);
    int chosenPlan() const;
    void chooseChart(ChartKind kind);

    QTableWidget *summary() const;
    QTableWidget *latestIssues() const;
    QPlainTextEdit *pendingPlan() const;
    // None where the program is built without Qt Charts.
    QChartView *chartView() const;

private:
    QWidget *buildChartBox();
    void showChosenPlan();
    void showChart();

    RecordContents m_contents;
    QTableWidget *m_summary = nullptr;
    QTableWidget *m_latest = nullptr;
    QLabel *m_latestHeading = nullptr;
    QLabel *m_pendingHeading = nullptr;
    QPlainTextEdit *m_pending = nullptr;
    QComboBox *m_chartChoice = nullptr;
    QChartView *m_chartView = nullptr;
};
