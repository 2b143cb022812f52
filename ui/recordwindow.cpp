#include "ui/recordwindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QPointF>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

// A build on a Qt without Qt Charts (the Windows toolchain, whose Debian source lacks it) shows
// the record without the chart.
#ifdef SHT_HAVE_CHARTS
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#endif

using namespace Qt::StringLiterals;

namespace ui {

namespace {

QString planName(const plans::PlanTally &tally)
{
    return plans::pairWord(tally.pair) + u"方案"_s + QString::number(tally.number);
}

QString multiplierText(int multiplier)
{
    return QString::number(multiplier) + u'倍';
}

QStringList summaryRow(const plans::PlanTally &tally)
{
    return {planName(tally),
            QString::number(tally.judged),
            QString::number(tally.hits),
            QString::number(tally.misses()),
            plans::rateText(tally.hitRate()),
            plans::intervalText(tally.interval()),
            plans::rateText(tally.chanceRate()),
            QString::number(tally.longestLosingRun),
            QString::number(tally.currentLosingRun),
            QString::number(tally.stake),
            QString::number(tally.prize),
            QString::number(tally.profit())};
}

QStringList latestRow(const plans::JudgedIssue &issue)
{
    return {QString::number(issue.issue),
            issue.digits,
            u"%1"_s.arg(issue.pair, 2, 10, QChar(u'0')),
            issue.outcome == plans::Outcome::Hit ? u"中"_s : u"挂"_s,
            multiplierText(issue.multiplier),
            QString::number(issue.money)};
}

#ifdef SHT_HAVE_CHARTS
// A chart line: x is the number of judged issues.
QList<QPointF> chartPoints(const plans::PlanTally &tally, double (*value)(const plans::RecordPoint &))
{
    QList<QPointF> points;
    points.reserve(tally.series.size());
    for (const plans::RecordPoint &point : tally.series)
        points.append({double(point.judged), value(point)});
    return points;
}

double hitPercent(const plans::RecordPoint &point)
{
    return point.hitRate * 100.0;
}

double chancePercent(const plans::RecordPoint &point)
{
    return point.chanceRate * 100.0;
}

double profitYuan(const plans::RecordPoint &point)
{
    return double(point.profit);
}
#endif

const QString ChanceLine = u"任何一组N个号码的随机命中率都是N%：命中率高低只取决于号码个数。"_s;

QTableWidget *makeTable(QWidget *parent, const QString &name, const QStringList &columns)
{
    auto *table = new QTableWidget(0, int(columns.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

void fillRow(QTableWidget *table, int row, const QStringList &cells)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        auto *item = new QTableWidgetItem(cells.value(column));
        item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
}

#ifdef SHT_HAVE_CHARTS
QLineSeries *makeSeries(const QString &name, const QList<QPointF> &points)
{
    auto *series = new QLineSeries;
    series->setName(name);
    series->replace(points);
    return series;
}

// The range of the series' values, widened a little so that a flat line does not sit on an edge.
std::pair<double, double> valueRange(const QList<QList<QPointF>> &all)
{
    double low = 0;
    double high = 0;
    bool any = false;
    for (const QList<QPointF> &points : all) {
        for (const QPointF &point : points) {
            low = any ? std::min(low, point.y()) : point.y();
            high = any ? std::max(high, point.y()) : point.y();
            any = true;
        }
    }
    const double margin = std::max(1.0, (high - low) * 0.05);
    return {low - margin, high + margin};
}
#endif

} // namespace

const QStringList RecordWindow::SummaryColumns = {u"方案"_s,
                                                  u"期数"_s,
                                                  u"中"_s,
                                                  u"挂"_s,
                                                  u"命中率"_s,
                                                  u"95%区间"_s,
                                                  u"随机命中率"_s,
                                                  u"最长连挂"_s,
                                                  u"当前连挂"_s,
                                                  u"投入"_s,
                                                  u"返奖"_s,
                                                  u"盈亏"_s};

const QStringList RecordWindow::LatestColumns = {
    u"期号"_s, u"开奖号码"_s, u"后二"_s, u"结果"_s, u"倍数"_s, u"本期盈亏"_s};

RecordWindow::RecordWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"计划记录"_s);
    setWindowTitle(u"计划记录"_s);
    resize(1000, 760);

    m_summary = makeTable(this, u"summary"_s, SummaryColumns);
    m_summary->setRowCount(4);
    m_summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summary->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The plan's name and the interval keep their whole text; the other columns share the rest.
    m_summary->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_summary->horizontalHeader()->setSectionResizeMode(5, QHeaderView::ResizeToContents);
    m_summary->setFixedHeight(m_summary->horizontalHeader()->sizeHint().height()
                              + 4 * m_summary->verticalHeader()->defaultSectionSize() + 2 * m_summary->frameWidth());
    auto *chanceLine = new QLabel(ChanceLine, this);
    chanceLine->setObjectName(u"chanceLine"_s);

    m_latestHeading = new QLabel(this);
    m_latest = makeTable(this, u"latestIssues"_s, LatestColumns);
    m_latest->horizontalHeader()->setStretchLastSection(true);
    auto *latestBox = new QWidget(this);
    auto *latestLayout = new QVBoxLayout(latestBox);
    latestLayout->setContentsMargins(0, 0, 0, 0);
    latestLayout->addWidget(m_latestHeading);
    latestLayout->addWidget(m_latest);

    m_pendingHeading = new QLabel(this);
    m_pending = new QPlainTextEdit(this);
    m_pending->setObjectName(u"pendingPlan"_s);
    m_pending->setReadOnly(true);
    auto *pendingBox = new QWidget(this);
    auto *pendingLayout = new QVBoxLayout(pendingBox);
    pendingLayout->setContentsMargins(0, 0, 0, 0);
    pendingLayout->addWidget(m_pendingHeading);
    pendingLayout->addWidget(m_pending);

    auto *lowerRight = new QSplitter(Qt::Vertical, this);
    lowerRight->addWidget(pendingBox);
#ifdef SHT_HAVE_CHARTS
    lowerRight->addWidget(buildChartBox());
    lowerRight->setStretchFactor(1, 3);
#endif
    auto *lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(latestBox);
    lower->addWidget(lowerRight);
    lower->setStretchFactor(1, 2);
    lower->setSizes({420, 580});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(chanceLine);
    layout->addWidget(lower, 1);

    connect(m_summary, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            showChosenPlan();
    });
    m_summary->setCurrentCell(0, 0);
}

RecordWindow::~RecordWindow() = default;

#ifdef SHT_HAVE_CHARTS
QWidget *RecordWindow::buildChartBox()
{
    m_chartChoice = new QComboBox(this);
    m_chartChoice->setObjectName(u"chartChoice"_s);
    m_chartChoice->addItems({u"命中率与随机命中率"_s, u"累计盈亏"_s});
    m_chartView = new QChartView(this);
    m_chartView->setObjectName(u"chart"_s);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(240);
    auto *chartBox = new QWidget(this);
    auto *chartLayout = new QVBoxLayout(chartBox);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto *chartChoiceRow = new QHBoxLayout;
    chartChoiceRow->addWidget(new QLabel(u"图表："_s, this));
    chartChoiceRow->addWidget(m_chartChoice);
    chartChoiceRow->addStretch();
    chartLayout->addLayout(chartChoiceRow);
    chartLayout->addWidget(m_chartView);

    connect(m_chartChoice, &QComboBox::currentIndexChanged, this, &RecordWindow::showChart);
    return chartBox;
}
#endif

void RecordWindow::setRecord(const plans::PlanRecord &record)
{
    m_record = record;
    const int row = std::max(0, m_summary->currentRow());
    m_summary->setRowCount(int(m_record.plans.size()));
    for (std::size_t plan = 0; plan < m_record.plans.size(); ++plan)
        fillRow(m_summary, int(plan), summaryRow(m_record.plans[plan]));
    m_summary->setCurrentCell(std::min(row, m_summary->rowCount() - 1), 0);
    showChosenPlan();
}

void RecordWindow::setPendingPlans(const plans::Derivation &shown)
{
    m_pendingPlans = shown;
    showChosenPlan();
}

void RecordWindow::choosePlan(int plan)
{
    m_summary->setCurrentCell(plan, 0);
}

int RecordWindow::chosenPlan() const
{
    return m_summary->currentRow();
}

void RecordWindow::chooseChart(ChartKind kind)
{
    if (m_chartChoice)
        m_chartChoice->setCurrentIndex(kind == ChartKind::HitRate ? 0 : 1);
}

QTableWidget *RecordWindow::summary() const
{
    return m_summary;
}

QTableWidget *RecordWindow::latestIssues() const
{
    return m_latest;
}

QPlainTextEdit *RecordWindow::pendingPlan() const
{
    return m_pending;
}

QChartView *RecordWindow::chartView() const
{
    return m_chartView;
}

void RecordWindow::showChosenPlan()
{
    const int chosen = chosenPlan();
    if (chosen < 0 || std::size_t(chosen) >= m_record.plans.size())
        return;
    const plans::PlanTally &plan = m_record.plans[std::size_t(chosen)];
    m_latestHeading->setText(planName(plan) + u"：最近"_s + QString::number(plan.latest.size()) + u"期开奖"_s);
    QStringList columns = LatestColumns;
    columns[2] = plans::pairWord(plan.pair).toString();
    m_latest->setHorizontalHeaderLabels(columns);
    m_latest->setRowCount(int(plan.latest.size()));
    for (int row = 0; row < plan.latest.size(); ++row) {
        const plans::JudgedIssue &issue = plan.latest.at(row);
        fillRow(m_latest, row, latestRow(issue));
        m_latest->item(row, 3)->setForeground(issue.outcome == plans::Outcome::Hit ? Qt::red : Qt::darkGray);
    }
    const std::optional<QString> pending =
        m_pendingPlans ? m_pendingPlans->plans[std::size_t(chosen)].text : std::optional<QString>();
    if (pending) {
        m_pendingHeading->setText(u"下期计划（按"_s + multiplierText(plan.pendingMultiplier) + u"投注）"_s);
        m_pending->setPlainText(QString(*pending).replace(u"\r\n"_s, u"\n"_s));
    } else {
        m_pendingHeading->setText(u"下期无计划"_s);
        m_pending->setPlainText(QString());
    }
    showChart();
}

void RecordWindow::showChart()
{
#ifdef SHT_HAVE_CHARTS
    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    const int chosen = chosenPlan();
    auto *axisX = new QValueAxis;
    axisX->setTitleText(u"已判期数"_s);
    axisX->setLabelFormat(u"%.0f"_s);
    auto *axisY = new QValueAxis;
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    if (chosen >= 0 && std::size_t(chosen) < m_record.plans.size()) {
        const plans::PlanTally &plan = m_record.plans[std::size_t(chosen)];
        QList<QLineSeries *> lines;
        QList<QList<QPointF>> values;
        if (m_chartChoice->currentIndex() == 0) {
            chart->setTitle(planName(plan) + u"：累计命中率与随机命中率"_s);
            values = {chartPoints(plan, hitPercent), chartPoints(plan, chancePercent)};
            lines = {makeSeries(u"命中率"_s, values.at(0)), makeSeries(u"随机命中率"_s, values.at(1))};
            axisY->setTitleText(u"%"_s);
            axisY->setLabelFormat(u"%.1f"_s);
        } else {
            chart->setTitle(planName(plan) + u"：累计盈亏"_s);
            values = {chartPoints(plan, profitYuan)};
            lines = {makeSeries(u"盈亏"_s, values.at(0))};
            axisY->setTitleText(u"元"_s);
            axisY->setLabelFormat(u"%.0f"_s);
        }
        for (QLineSeries *line : lines) {
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
        }
        const double lastX = values.constFirst().isEmpty() ? 1.0 : values.constFirst().constLast().x();
        axisX->setRange(0, std::max(1.0, lastX));
        auto [low, high] = valueRange(values);
        if (m_chartChoice->currentIndex() == 0) {
            low = std::max(0.0, low);
            high = std::min(100.0, high);
        }
        axisY->setRange(low, high);
        axisY->applyNiceNumbers();
    }
    QChart *old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;
#endif
}

} // namespace ui
