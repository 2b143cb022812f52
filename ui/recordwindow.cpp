#include "ui/recordwindow.h"

#include <algorithm>
#include <memory>

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "plans/recordfigures.h"
#include "ui/oldestfirst.h"
#include "ui/programtexts.h"
#include "ui/recordchart.h"
#include "ui/sharing.h"
#include "ui/usersettings.h"
#include "ui/windowplacement.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The columns the code reads by place, of SummaryColumns and of LatestColumns.
constexpr int NameColumn = 0;
// A place in SummaryColumns; the two below are places in LatestColumns. Reordering either list
// means changing these with it.
constexpr int IntervalColumn = 5;
constexpr int PairColumn = 2;
constexpr int OutcomeColumn = 3;
// The one column of either table that reads from the left: the plan's name, the issue number.
constexpr int LeftAlignedColumn = 0;
// A row of the summary for each plan.
constexpr int SummaryRows = int(plans::PlanKinds.size());

QString planName(const plans::PlanTally &tally)
{
    return plans::planName(tally.pair, tally.number);
}

QString multiplierText(int multiplier)
{
    return QString::number(multiplier) + u'倍';
}

QString verdictText(plans::Verdict verdict)
{
    switch (verdict) {
    case plans::Verdict::TooFewIssues:
        return u"期数不足"_s;
    case plans::Verdict::LikeChance:
        return u"与随机无异"_s;
    case plans::Verdict::AboveChance:
        return u"高于随机"_s;
    case plans::Verdict::BelowChance:
        return u"低于随机"_s;
    }
    // Reached only by a value that is none of the cases above.
    return QString();
}

// The fifteen cells stand in the order of SummaryColumns, because fillRow() places them by
// position alone: a column added there needs its cell at the same place here.
QStringList summaryRow(const plans::PlanTally &tally, const plans::PlanFigures &figures)
{
    return {planName(tally),
            QString::number(tally.judged),
            QString::number(tally.hits),
            QString::number(tally.misses()),
            plans::rateText(tally.hitRate()),
            plans::intervalText(tally.interval()),
            plans::rateText(tally.chanceRate()),
            plans::pValueText(figures.pValue),
            verdictText(figures.verdict),
            QString::number(tally.longestLosingRun),
            QString::number(tally.currentLosingRun),
            QString::number(tally.stake),
            QString::number(tally.prize),
            QString::number(tally.profit()),
            plans::rateText(figures.returnRate)};
}

QStringList latestRow(const plans::Game &game, const plans::JudgedIssue &issue)
{
    return {plans::issueText(game, issue.issue),
            issue.digits,
            u"%1"_s.arg(issue.pair, 2, 10, QChar(u'0')),
            issue.outcome == plans::Outcome::Hit ? u"中"_s : u"挂"_s,
            multiplierText(issue.multiplier),
            QString::number(issue.money)};
}

// Names no price, so it holds whatever the settings say; moneyText() adds the part that depends on
// them.
const QString ChanceLine = u"任何一组N个号码的随机命中率都是N%：命中率高低只取决于号码个数。"_s;

// After ChanceLine: what 1 元 staked returns on average with the prices of the settings,
// whatever the numbers.
QString moneyText(const plans::Stakes &stakes)
{
    const double back = plans::meanReturn(stakes);
    // arg() with several texts fills the markers in one pass, so a percent sign inside an inserted
    // text is not taken for a marker.
    const QString figures = u"（返奖率%1，每个号码%2元、中奖%3元），"_s.arg(
        plans::rateText(back), QString::number(stakes.ticketPrice), QString::number(stakes.pairPrize));
    const QString perYuan = QString::number(back, 'f', 2);
    // The unrounded value picks the sentence: 0.999 prints as 1.00 but still gets this one.
    if (back < 1)
        return u"每投入1元平均只返奖%1元"_s.arg(perYuan) + figures + u"怎么选号、倍投都赢不了钱。"_s;
    if (back == 1)
        return u"每投入1元平均返奖%1元"_s.arg(perYuan) + figures + u"怎么选号、倍投都不赚不亏。"_s;
    return u"每投入1元平均返奖%1元"_s.arg(perYuan) + figures + u"怎么选号、倍投都改变不了它。"_s;
}

// The chosen plan's longest losing run beside the chance that pure chance, at the plan's mean
// chance rate, gives one at least as long in as many judged issues, and beside the chance that any
// of the record's plans shows one as long: the player reads all four.
QString runText(const plans::PlanRecord &record, const plans::PlanTally &tally)
{
    const QString longest = u"最长连挂 %1 期："_s.arg(tally.longestLosingRun);
    const std::optional<double> chanceRate = tally.chanceRate();
    if (!chanceRate)
        return longest + u"还没有判过的期。"_s;
    if (tally.longestLosingRun == 0)
        return longest + u"%1期里一期都没挂过。"_s.arg(tally.judged);
    const double chance = plans::losingRunChance(tally.judged, tally.longestLosingRun, *chanceRate);
    const double any = plans::anyLosingRunChance(record, tally.longestLosingRun);
    return longest
           + u"纯随机（命中率%1）%2期里至少连挂%3期的机会是%4。"_s.arg(plans::rateText(chanceRate),
                                                                       QString::number(tally.judged),
                                                                       QString::number(tally.longestLosingRun),
                                                                       plans::chanceText(chance))
           + u"%1个方案任一连挂这么长的机会至多%2。"_s.arg(chineseNumeral(int(record.plans.size())),
                                                           plans::chanceText(any));
}

// The staking's round of three misses: how often it comes at the plan's mean chance rate, and
// what it costs with the next issue's plan (listSize numbers; 0 where there is none); then what a
// hit returns against what the list costs at each step of the staking.
QString stakingText(const plans::PlanTally &tally, qint64 listSize, const plans::Stakes &stakes)
{
    QStringList multipliers;
    QStringList factors;
    for (const int multiplier : plans::StakeMultipliers) {
        multipliers.append(multiplierText(multiplier));
        factors.append(QString::number(multiplier));
    }
    QString text = u"倍投（"_s + multipliers.join(u'、') + u"）："_s;
    const std::optional<double> chanceRate = tally.chanceRate();
    if (chanceRate)
        text += u"一轮三期全挂的机会是%1，"_s.arg(plans::chanceText(plans::lostRoundChance(*chanceRate)));
    else
        text += u"一轮三期全挂时，"_s;
    if (listSize > 0) {
        text += u"按下期计划的%1个号码要输%1×(%2)×%3=%4元；"_s.arg(
            QString::number(listSize),
            factors.join(u'+'),
            QString::number(stakes.ticketPrice),
            QString::number(plans::lostRoundCost(listSize, stakes.ticketPrice)));
    } else {
        text += u"这一轮的投入全部输掉；"_s;
    }
    text += u"之后又从%1开始，输掉的钱不会回来。"_s.arg(multipliers.constFirst());
    if (listSize <= 0) {
        // The most numbers a hit still pays for.
        const qint64 paidFor = stakes.ticketPrice > 0 ? stakes.pairPrize / stakes.ticketPrice : 0;
        return text
               + u"每倍中奖返%1元，号码超过%2个时中了也亏。"_s.arg(QString::number(stakes.pairPrize),
                                                                   QString::number(paidFor));
    }
    // Every step of the staking multiplies both by its multiplier.
    const qint64 cost = listSize * stakes.ticketPrice;
    const QString outcome = cost > stakes.pairPrize    ? u"中了也亏"_s
                            : cost == stakes.pairPrize ? u"中了不赚不亏"_s
                                                       : u"中了才赚"_s;
    return text
           + u"每期每倍投入%1×%2=%3元，中奖返%4元，%5。"_s.arg(QString::number(listSize),
                                                               QString::number(stakes.ticketPrice),
                                                               QString::number(cost),
                                                               QString::number(stakes.pairPrize),
                                                               outcome);
}

// A word-wrapped line of text that the layout never gives less height than its text needs at
// its width: a narrower window makes it taller, never cuts it. Before it is first laid out its
// width means nothing, and it asks for one line.
class WrappedLine final : public QLabel
{
public:
    explicit WrappedLine(const QString &name, QWidget *parent)
        : QLabel(parent)
    {
        setObjectName(name);
        setWordWrap(true);
    }

    QSize minimumSizeHint() const override
    {
        // For wrapped text QLabel's own hint is the height of a single line, whatever the present
        // width; it is only ever raised here. A text that takes two lines at 600 pixels and three
        // at 400 thus asks for the third line as the window narrows.
        QSize hint = QLabel::minimumSizeHint();
        if (testAttribute(Qt::WA_WState_Visible))
            hint.setHeight(std::max(hint.height(), heightForWidth(width())));
        return hint;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // The hint depends on the width, so the layout has to ask for it again when that changes.
        // A change of height alone is passed over, since the new layout causes one itself and
        // would start another round.
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }
};

QTableWidget *makeTable(QWidget *parent, const QString &name, const QStringList &columns)
{
    auto *table = new QTableWidget(0, int(columns.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ctrl+A and Shift take several rows, to copy.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

void fillRow(QTableWidget *table, int row, const QStringList &cells)
{
    // The table's column count rules: value() gives an empty text past the end of a short list,
    // and surplus cells are dropped.
    for (int column = 0; column < table->columnCount(); ++column) {
        auto *item = new QTableWidgetItem(cells.value(column));
        item->setTextAlignment(column == LeftAlignedColumn ? Qt::AlignLeft | Qt::AlignVCenter
                                                           : Qt::AlignRight | Qt::AlignVCenter);
        // The table takes the item over and deletes the one the cell held before, so a row can be
        // filled again and again.
        table->setItem(row, column, item);
    }
}

// The smallest sizes that still show a part: the summary's fifteen columns, five rows of the latest
// issues, three lines of the next plan, a chart whose axes and lines can be read. At its smallest
// the window is no larger than the main window's client area (656 x 470).
constexpr int SummaryMinimumWidth = 600;
// Together with the chart's 280 this makes 580, which leaves 20 pixels for the splitter handle
// before the lower half needs more width than the summary.
constexpr int LatestMinimumWidth = 300;
constexpr int LatestRowsShown = 5;
constexpr int PendingLinesShown = 3;
constexpr QSize ChartMinimumSize(280, 195);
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
                                                  u"p值"_s,
                                                  u"结论"_s,
                                                  u"最长连挂"_s,
                                                  u"当前连挂"_s,
                                                  u"投入"_s,
                                                  u"返奖"_s,
                                                  u"盈亏"_s,
                                                  u"返奖率"_s};

// The pair's column is named after the chosen plan's pair; the first plan's until one is chosen.
const QStringList RecordWindow::LatestColumns = {u"期号"_s,
                                                 u"开奖号码"_s,
                                                 plans::pairWord(plans::PlanKinds.front().pair).toString(),
                                                 u"结果"_s,
                                                 u"倍数"_s,
                                                 u"本期盈亏"_s};

QString RecordWindow::settingsFileName()
{
    return userSettingsFileName();
}

RecordWindow::RecordWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(RecordWindowTitle);
    setWindowTitle(RecordWindowTitle);
    resize(DefaultSize);

    m_summary = makeTable(this, u"summary"_s, SummaryColumns);
    m_summary->setRowCount(SummaryRows);
    m_summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sized by fitSummaryColumns() whenever the table's width or figures change.
    m_summary->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_summary->viewport()->installEventFilter(this);
    // All four rows, whatever the window's height.
    m_summary->setMinimumWidth(SummaryMinimumWidth);
    m_summary->setFixedHeight(m_summary->horizontalHeader()->sizeHint().height()
                              + SummaryRows * m_summary->verticalHeader()->defaultSectionSize()
                              + 2 * m_summary->frameWidth());
    m_chanceLine = new WrappedLine(u"chanceLine"_s, this);
    m_chanceLine->setText(ChanceLine + moneyText(m_record.stakes));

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
    m_runLine = new WrappedLine(u"runLine"_s, this);
    m_stakingLine = new WrappedLine(u"stakingLine"_s, this);
    latestLayout->addWidget(m_runLine);
    latestLayout->addWidget(m_stakingLine);

    m_pendingHeading = new QLabel(this);
    m_pending = new QPlainTextEdit(this);
    m_pending->setObjectName(u"pendingPlan"_s);
    m_pending->setReadOnly(true);
    // Read aloud by this name; its description is the heading above it, for the plan chosen.
    m_pending->setAccessibleName(u"下期计划"_s);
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
    layout->addWidget(m_chanceLine);
    layout->addWidget(m_lower, 1);

    connect(m_summary, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            showChosenPlan();
    });
    m_summary->setCurrentCell(0, 0);

    m_sharing = new Sharing(this);
    m_sharing->attach(
        m_chartView,
        [this] {
            return caption(m_chartChoice->currentText(), true);
        },
        [this] {
            return pictureName(m_chartChoice->currentText());
        });
    for (QTableWidget *table : {m_summary, m_latest}) {
        const QString shown = table == m_summary ? u"方案汇总"_s : u"最近开奖"_s;
        m_sharing->attach(
            table,
            [this, shown, table] {
                // The summary holds every plan; the latest issues are the chosen plan's.
                return caption(shown, table == m_latest);
            },
            [this, shown] {
                return pictureName(shown);
            });
    }
}

RecordWindow::~RecordWindow()
{
    // A window that was not placed still has its default size and splits, and saving those would
    // overwrite the remembered ones. The splitters can still be read here, as the base class
    // deletes the child widgets only after this body.
    if (m_placed)
        remember();
}

bool RecordWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_summary->viewport() && event->type() == QEvent::Resize)
        fitSummaryColumns();
    // The event is only watched: returning true here would keep it from the viewport.
    return QWidget::eventFilter(watched, event);
}

// Shares the viewport's width among the columns. Say it is 600 and the name and the interval take
// 150: 450 are left for 13 columns, 34 each. One that needs 60 drops out with its 60, leaving 390
// for 12, 32 each; if none of those needs more, the first six get 33 and the others 32, which uses
// up the 390. It needs the cells' texts, so it runs after they are filled.
void RecordWindow::fitSummaryColumns()
{
    QHeaderView *header = m_summary->horizontalHeader();
    const int count = m_summary->columnCount();
    QList<int> widths(count);
    for (int column = 0; column < count; ++column) {
        // QTableView hides the hint that QAbstractItemView offers to all.
        widths[column] = std::max(header->sectionSizeHint(column),
                                  static_cast<const QAbstractItemView *>(m_summary)->sizeHintForColumn(column));
    }
    // The plan's name and the interval keep their whole text; the other columns share the rest of
    // the room evenly, as far as each one's text allows: those that need more than an even share
    // take what they need. Where the window is too narrow for all, they give up the difference
    // evenly.
    QList<int> sharing;
    // Can fall below zero, here or in the loop below; that is how a window too narrow for the
    // texts shows itself.
    int room = m_summary->viewport()->width();
    for (int column = 0; column < count; ++column) {
        if (column == NameColumn || column == IntervalColumn)
            room -= widths[column];
        else
            sharing.append(column);
    }
    bool settled = false;
    // Ends because each pass either takes one column out or finds none to take.
    while (!settled && !sharing.isEmpty()) {
        settled = true;
        const int even = room / int(sharing.size());
        for (qsizetype at = 0; at < sharing.size(); ++at) {
            if (widths[sharing.at(at)] > even) {
                room -= widths[sharing.at(at)];
                sharing.removeAt(at);
                settled = false;
                // Taking out a column wider than the even share makes that share smaller, 34 to 32
                // in the example, so a column needing 33 that passed before may now have to drop
                // out. The search therefore starts over with the new share.
                break;
            }
        }
    }
    if (!sharing.isEmpty()) {
        const int even = room / int(sharing.size());
        // The pixels lost by the whole-number division go one each to the first columns, so that
        // no gap stays at the right edge.
        int left = room - even * int(sharing.size());
        for (const int column : sharing) {
            widths[column] = even + (left > 0 ? 1 : 0);
            if (left > 0)
                --left;
        }
    } else if (room < 0) {
        // Too narrow: every column but the name and the interval gives up an even part.
        const int giving = count - 2;
        // By now the natural width of every column has been taken off, so -room is exactly what is
        // missing. The division rounds up: 30 pixels short over 13 columns gives 3 each, where 2
        // would make up only 26.
        const int part = (-room + giving - 1) / giving;
        for (int column = 0; column < count; ++column) {
            if (column != NameColumn && column != IntervalColumn)
                widths[column] = std::max(header->minimumSectionSize(), widths[column] - part);
        }
    }
    for (int column = 0; column < count; ++column)
        header->resizeSection(column, widths[column]);
}

QWidget *RecordWindow::buildChartBox()
{
    m_chartChoice = new QComboBox(this);
    m_chartChoice->setObjectName(u"chartChoice"_s);
    // The order counts: index 0 is the hit rate and 1 the profit, and chooseChart() and
    // showChart() both go by it.
    m_chartChoice->addItems({u"命中率与随机命中率"_s, u"累计盈亏"_s});
    m_chartView = new QCustomPlot(this);
    m_chartView->setObjectName(u"chart"_s);
    m_chartView->setMinimumSize(ChartMinimumSize);
    // Once only, and before the first fillRecordChart(), which looks for the title in the layout
    // made here; a second call would insert another head row.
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

    // Connected after addItems(), which has already made the first entry current; made earlier,
    // the connection would call showChart() before there is a chart.
    connect(m_chartChoice, &QComboBox::currentIndexChanged, this, &RecordWindow::showChart);
    return chartBox;
}

// The order in which the states are saved and restored. They are matched by position alone, so
// another splitter belongs at the end.
QList<QSplitter *> RecordWindow::splitters() const
{
    return {m_lower, m_lowerRight};
}

void RecordWindow::placeOver(const QWidget *owner)
{
    const std::unique_ptr<QSettings> settings = userSettings();
    const QSize size = rememberedSize(*settings, SettingKey::RecordWindowSize, DefaultSize, *this);
    const QVariantList states = settings->value(SettingKey::RecordWindowSplitters).toList();
    // Stops at the shorter of the two lists: with nothing saved the list is empty, and the
    // splitters keep the sizes from the constructor.
    for (int index = 0; index < states.size() && index < splitters().size(); ++index)
        splitters().at(index)->restoreState(states.at(index).toByteArray());

    placeWindow(*this, size, owner);
    m_placed = true;
}

void RecordWindow::remember() const
{
    const std::unique_ptr<QSettings> settings = userSettings();
    rememberSize(*settings, SettingKey::RecordWindowSize, *this);
    QVariantList states;
    for (const QSplitter *splitter : splitters())
        states.append(splitter->saveState());
    settings->setValue(SettingKey::RecordWindowSplitters, states);
}

void RecordWindow::follow(const history::DrawHistory &history, const plans::Game &game, const plans::Stakes &stakes)
{
    const bool followedBefore = bool(m_following);
    disconnect(m_following);
    m_game = &game;
    // The record is made from the draws the grid shows, so it always agrees with it.
    const auto update = [this, &history, &game, stakes] {
        setRecord(plans::buildRecord(game, OldestFirst(history.draws()), stakes));
    };
    // Every figure reads the whole history: the window waits until the whole table is read.
    m_following = connect(&history, &history::DrawHistory::completed, this, update);
    if (history.isWhole()) {
        update();
    } else if (followedBefore) {
        // The record shown was judged by the game followed before.
        setRecord(plans::buildRecord(game, OldestFirst(nullptr), stakes));
    }
}

void RecordWindow::setRecord(const plans::PlanRecord &record)
{
    // Replaced before the table is touched: setting the row count or the current cell can run
    // showChosenPlan(), which reads m_record.
    m_record = record;
    // The player's choice survives a new record; with no current row, -1, the first plan is taken.
    const int row = std::max(0, m_summary->currentRow());
    m_summary->setRowCount(int(m_record.plans.size()));
    // figures[plan] belongs to plans[plan], so both are read with one index.
    const std::array<plans::PlanFigures, 4> figures = plans::recordFigures(m_record);
    for (std::size_t plan = 0; plan < m_record.plans.size(); ++plan)
        fillRow(m_summary, int(plan), summaryRow(m_record.plans[plan], figures[plan]));
    fitSummaryColumns();
    m_chanceLine->setText(ChanceLine + moneyText(m_record.stakes));
    m_summary->setCurrentCell(std::min(row, m_summary->rowCount() - 1), 0);
    // Called outright, because setCurrentCell() sends no signal when the cell stays the same, and
    // the lower parts would go on showing the old record.
    showChosenPlan();
}

void RecordWindow::setPendingPlans(const plans::Derivation &shown)
{
    m_pendingPlans = shown;
    // The next plan also sets the sum in the staking line, so the lower parts are filled anew as a
    // whole; the summary does not depend on it.
    showChosenPlan();
}

// Takes the plan's index in the record, which is also its row. Moving the current cell is enough,
// as the signal connected in the constructor fills the lower parts.
void RecordWindow::choosePlan(int plan)
{
    m_summary->setCurrentCell(plan, 0);
}

// Gives -1 while no row is current, so callers check it before using it as an index.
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

Sharing *RecordWindow::sharing() const
{
    return m_sharing;
}

QString RecordWindow::caption(const QString &shown, bool ofThePlan) const
{
    const int chosen = chosenPlan();
    const QString plan = ofThePlan && chosen >= 0 && std::size_t(chosen) < m_record.plans.size()
                             ? planName(m_record.plans[std::size_t(chosen)])
                             : QString();
    return u"%1 %2 %3%4（共%5期开奖） %6"_s.arg(m_game->name,
                                                RecordWindowTitle,
                                                plan.isEmpty() ? QString() : plan + u' ',
                                                shown,
                                                QString::number(m_record.draws),
                                                QDate::currentDate().toString(Qt::ISODate));
}

QString RecordWindow::pictureName(const QString &shown) const
{
    return u"%1-%2-%3-%4"_s.arg(RecordWindowTitle, m_game->name, shown, QDate::currentDate().toString(u"yyyyMMdd"_s));
}

void RecordWindow::showChosenPlan()
{
    const int chosen = chosenPlan();
    if (chosen < 0 || std::size_t(chosen) >= m_record.plans.size())
        return;
    const plans::PlanTally &plan = m_record.plans[std::size_t(chosen)];
    m_latestHeading->setText(planName(plan) + u"：最近"_s + QString::number(plan.latest.size()) + u"期开奖"_s);
    QStringList columns = LatestColumns;
    columns[PairColumn] = plans::pairWord(plan.pair).toString();
    m_latest->setHorizontalHeaderLabels(columns);
    // The columns fit their contents once the rows are filled: while a shown table fits them after
    // every cell, a hundred rows took over a second.
    QHeaderView *header = m_latest->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    m_latest->setRowCount(int(plan.latest.size()));
    for (int row = 0; row < plan.latest.size(); ++row) {
        const plans::JudgedIssue &issue = plan.latest.at(row);
        fillRow(m_latest, row, latestRow(*m_game, issue));
        m_latest->item(row, OutcomeColumn)
            ->setForeground(issue.outcome == plans::Outcome::Hit ? Qt::red : Qt::darkGray);
    }
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    const std::optional<QString> pending =
        m_pendingPlans ? m_pendingPlans->plans[std::size_t(chosen)].text : std::optional<QString>();
    const qint64 pendingListSize = pending ? m_pendingPlans->plans[std::size_t(chosen)].numbers().size() : 0;
    m_runLine->setText(runText(m_record, plan));
    m_stakingLine->setText(stakingText(plan, pendingListSize, m_record.stakes));
    if (pending) {
        m_pendingHeading->setText(u"下期计划（按"_s + multiplierText(plan.pendingMultiplier) + u"投注）"_s);
        m_pending->setPlainText(QString(*pending).replace(u"\r\n"_s, u"\n"_s));
    } else {
        m_pendingHeading->setText(u"下期无计划"_s);
        m_pending->setPlainText(QString());
    }
    m_pending->setAccessibleDescription(planName(plan) + u"的"_s + m_pendingHeading->text());
    showChart();
}

void RecordWindow::showChart()
{
    const int chosen = chosenPlan();
    const bool shown = chosen >= 0 && std::size_t(chosen) < m_record.plans.size();
    // Null empties the chart. fillRecordChart() copies the points into its graphs, so the pointer
    // need not stay valid until the queued drawing, even if setRecord() replaces the record first.
    const plans::PlanTally *plan = shown ? &m_record.plans[std::size_t(chosen)] : nullptr;
    fillRecordChart(*m_chartView,
                    shown ? planName(*plan) : QString(),
                    plan,
                    m_chartChoice->currentIndex() == 0 ? ChartKind::HitRate : ChartKind::Profit);
}

} // namespace ui
