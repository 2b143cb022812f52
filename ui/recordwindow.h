#pragma once

#include <optional>

#include <QStringList>
#include <QWidget>

#include "plans/plancalculator.h"
#include "plans/planrecord.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace ui {

// The window "计划记录": a summary table of the four plans, and for the plan chosen in it, its
// latest judged issues, its plan for the next issue and a chart of its record. It formats what
// it is given and computes nothing.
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

    // Both keep the chosen plan and chart. The plans for the next issue are the ones the plan
    // boxes show; until they are given, the window shows none.
    void setRecord(const plans::PlanRecord &record);
    void setPendingPlans(const plans::Derivation &shown);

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

    plans::PlanRecord m_record;
    std::optional<plans::Derivation> m_pendingPlans;
    QTableWidget *m_summary = nullptr;
    QTableWidget *m_latest = nullptr;
    QLabel *m_latestHeading = nullptr;
    QLabel *m_pendingHeading = nullptr;
    QPlainTextEdit *m_pending = nullptr;
    QComboBox *m_chartChoice = nullptr;
    QChartView *m_chartView = nullptr;
};

} // namespace ui
