#include "ui/recordwindow.h"

#include <algorithm>
#include <memory>

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include "ui/recordchart.h"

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

// The user's own settings (the registry on Windows, ~/.config on Linux), where the window keeps
// its size and splitters between runs.
std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, u"suanhaotong"_s,
                                       u"suanhaotong"_s);
}

const QString SizeKey = u"recordWindow/size"_s;
const QString SplittersKey = u"recordWindow/splitters"_s;

// The smallest sizes that still show a part: the summary's twelve columns, five rows of the latest
// issues, three lines of the next plan, a chart whose axes and lines can be read. At its smallest
// the window is no larger than the main window's client area (656 x 470).
constexpr int SummaryMinimumWidth = 600;
constexpr int LatestMinimumWidth = 300;
constexpr int LatestRowsShown = 5;
constexpr int PendingLinesShown = 3;
constexpr QSize ChartMinimumSize(280, 210);
// Below the summary, the next plan's first height; the chart takes the rest.
constexpr int PendingHeight = 150;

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

QString RecordWindow::settingsFileName()
{
    return userSettings()->fileName();
}

RecordWindow::RecordWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"计划记录"_s);
    setWindowTitle(u"计划记录"_s);
    resize(DefaultSize);

    m_summary = makeTable(this, u"summary"_s, SummaryColumns);
    m_summary->setRowCount(4);
    m_summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summary->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The plan's name and the interval keep their whole text; the other columns share the rest.
    m_summary->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_summary->horizontalHeader()->setSectionResizeMode(5, QHeaderView::ResizeToContents);
    // All four rows, whatever the window's height.
    m_summary->setMinimumWidth(SummaryMinimumWidth);
    m_summary->setFixedHeight(m_summary->horizontalHeader()->sizeHint().height()
                              + 4 * m_summary->verticalHeader()->defaultSectionSize() + 2 * m_summary->frameWidth());
    auto *chanceLine = new QLabel(ChanceLine, this);
    chanceLine->setObjectName(u"chanceLine"_s);

    m_latestHeading = new QLabel(this);
    m_latest = makeTable(this, u"latestIssues"_s, LatestColumns);
    m_latest->horizontalHeader()->setStretchLastSection(true);
    m_latest->setMinimumWidth(LatestMinimumWidth);
    m_latest->setMinimumHeight(m_latest->horizontalHeader()->sizeHint().height()
                               + LatestRowsShown * m_latest->verticalHeader()->defaultSectionSize()
                               + m_latest->horizontalScrollBar()->sizeHint().height() + 2 * m_latest->frameWidth());
    auto *latestBox = new QWidget(this);
    auto *latestLayout = new QVBoxLayout(latestBox);
    latestLayout->setContentsMargins(0, 0, 0, 0);
    latestLayout->addWidget(m_latestHeading);
    latestLayout->addWidget(m_latest);

    m_pendingHeading = new QLabel(this);
    m_pending = new QPlainTextEdit(this);
    m_pending->setObjectName(u"pendingPlan"_s);
    m_pending->setReadOnly(true);
    m_pending->setMinimumHeight(PendingLinesShown * m_pending->fontMetrics().lineSpacing()
                                + 2 * int(m_pending->document()->documentMargin()) + 2 * m_pending->frameWidth());
    auto *pendingBox = new QWidget(this);
    auto *pendingLayout = new QVBoxLayout(pendingBox);
    pendingLayout->setContentsMargins(0, 0, 0, 0);
    pendingLayout->addWidget(m_pendingHeading);
    pendingLayout->addWidget(m_pending);

    // The player moves both splitters; neither lets a part vanish.
    m_lowerRight = new QSplitter(Qt::Vertical, this);
    m_lowerRight->setObjectName(u"chartSplitter"_s);
    m_lowerRight->setChildrenCollapsible(false);
    m_lowerRight->addWidget(pendingBox);
    m_lowerRight->addWidget(buildChartBox());
    m_lowerRight->setStretchFactor(0, 0);
    m_lowerRight->setStretchFactor(1, 1);
    m_lowerRight->setSizes({PendingHeight, DefaultSize.height()});
    m_lower = new QSplitter(Qt::Horizontal, this);
    m_lower->setObjectName(u"lowerSplitter"_s);
    m_lower->setChildrenCollapsible(false);
    m_lower->addWidget(latestBox);
    m_lower->addWidget(m_lowerRight);
    m_lower->setStretchFactor(1, 2);
    m_lower->setSizes({420, 580});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(chanceLine);
    layout->addWidget(m_lower, 1);

    connect(m_summary, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            showChosenPlan();
    });
    m_summary->setCurrentCell(0, 0);
}

RecordWindow::~RecordWindow()
{
    if (m_placed)
        remember();
}

QWidget *RecordWindow::buildChartBox()
{
    m_chartChoice = new QComboBox(this);
    m_chartChoice->setObjectName(u"chartChoice"_s);
    m_chartChoice->addItems({u"命中率与随机命中率"_s, u"累计盈亏"_s});
    m_chartView = new QCustomPlot(this);
    m_chartView->setObjectName(u"chart"_s);
    m_chartView->setMinimumSize(ChartMinimumSize);
    setUpRecordChart(*m_chartView);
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

QList<QSplitter *> RecordWindow::splitters() const
{
    return {m_lower, m_lowerRight};
}

void RecordWindow::placeOver(const QWidget *owner)
{
    const std::unique_ptr<QSettings> settings = userSettings();
    QSize size = settings->value(SizeKey).toSize();
    if (!size.isValid())
        size = DefaultSize;
    size = size.expandedTo(minimumSizeHint());
    const QVariantList states = settings->value(SplittersKey).toList();
    for (int index = 0; index < states.size() && index < splitters().size(); ++index)
        splitters().at(index)->restoreState(states.at(index).toByteArray());

    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // This window has no frame before it is first shown; the owner's frame is the same kind.
    QMargins frame;
    if (owner && owner->isVisible()) {
        const QRect outer = owner->frameGeometry();
        const QRect inner = owner->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const QRect over = owner ? owner->frameGeometry() : screen->availableGeometry();
    const QRect placed = fitFrame(size.grownBy(frame), over, screen->availableGeometry());
    resize(placed.size().shrunkBy(frame));
    move(placed.topLeft());
    m_placed = true;
}

QRect RecordWindow::fitFrame(QSize wanted, const QRect &over, const QRect &available)
{
    wanted = wanted.boundedTo(available.size());
    QRect frame(QPoint(), wanted);
    frame.moveCenter(over.center());
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
    return frame;
}

void RecordWindow::remember() const
{
    const std::unique_ptr<QSettings> settings = userSettings();
    settings->setValue(SizeKey, isMaximized() || isFullScreen() ? normalGeometry().size() : size());
    QVariantList states;
    for (const QSplitter *splitter : splitters())
        states.append(splitter->saveState());
    settings->setValue(SplittersKey, states);
}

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

QCustomPlot *RecordWindow::chartView() const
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
    const int chosen = chosenPlan();
    const bool shown = chosen >= 0 && std::size_t(chosen) < m_record.plans.size();
    const plans::PlanTally *plan = shown ? &m_record.plans[std::size_t(chosen)] : nullptr;
    fillRecordChart(*m_chartView, shown ? planName(*plan) : QString(), plan,
                    m_chartChoice->currentIndex() == 0 ? ChartKind::HitRate : ChartKind::Profit);
}

} // namespace ui
