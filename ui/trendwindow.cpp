#include "ui/trendwindow.h"

#include <memory>
#include <numeric>
#include <span>

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "plans/recordfigures.h"
#include "ui/oldestfirst.h"
#include "ui/programtexts.h"
#include "ui/randomnesspage.h"
#include "ui/sharing.h"
#include "ui/trendchart.h"
#include "ui/usersettings.h"
#include "ui/windowplacement.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

constexpr int PairCellWidth = 34;
constexpr int PairCellHeight = 22;
// The 遗漏 at which a pair's cell is at its warmest; the mean 遗漏 of a pair is about 99.
constexpr double WarmestMiss = 300.0;
const QString NotMoreLikely = u"遗漏久的号码下期并不更容易开出：每一期每个号码都是百分之一的机会。"_s;

// The pair tables stand in the order of plans::Pairs, each at its plans::pairIndex().
QString pairWord(std::size_t table)
{
    return plans::pairWord(plans::Pairs[table]).toString();
}

// From a pale straw at 遗漏 0 to a deep red at WarmestMiss and beyond.
QColor warmth(qint64 miss)
{
    const double t = std::clamp(double(miss) / WarmestMiss, 0.0, 1.0);
    const auto mix = [t](int from, int to) {
        return int(from + (to - from) * t);
    };
    return QColor(mix(255, 215), mix(250, 48), mix(225, 39));
}

// Outlines the cells of the chosen plan's pairs over their colour.
class PairDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(TrendWindow::OutlineRole).toBool())
            return;
        painter->save();
        painter->setPen(QPen(QColor(0, 40, 160), 3));
        painter->drawRect(QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5));
        painter->restore();
    }
};

// Whether the game's issues name the day of their draw, so that 最新一天 means something.
bool issuesNameDays(const plans::Game &game)
{
    return game.issueForm == plans::IssueForm::DayAndDraw;
}

// Rows by the pair's first digit, columns by its second; namePairTable() names the headers.
QTableWidget *makePairTable(QWidget *parent, plans::Pair pair)
{
    auto *pairs = new QTableWidget(plans::TrendDigits, plans::TrendDigits, parent);
    pairs->setObjectName(plans::pairWord(pair).toString());
    pairs->setItemDelegate(new PairDelegate(pairs));
    pairs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pairs->setSelectionMode(QAbstractItemView::NoSelection);
    pairs->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    pairs->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    pairs->horizontalHeader()->setMinimumSectionSize(8);
    pairs->verticalHeader()->setMinimumSectionSize(8);
    pairs->horizontalHeader()->setDefaultSectionSize(PairCellWidth);
    pairs->verticalHeader()->setDefaultSectionSize(PairCellHeight);
    for (int digit = 0; digit < plans::TrendDigits; ++digit) {
        pairs->setVerticalHeaderItem(digit, new QTableWidgetItem(QString::number(digit)));
        pairs->setHorizontalHeaderItem(digit, new QTableWidgetItem(QString::number(digit)));
        for (int second = 0; second < plans::TrendDigits; ++second) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            pairs->setItem(digit, second, item);
        }
    }
    // Room for a four-digit 遗漏 in the fonts in use; the table asks for all its cells.
    const QFontMetrics metrics(pairs->font());
    pairs->horizontalHeader()->setDefaultSectionSize(
        std::max(PairCellWidth, metrics.horizontalAdvance(u"0000"_s) + 10));
    pairs->verticalHeader()->setDefaultSectionSize(std::max(PairCellHeight, metrics.height() + 6));
    pairs->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    pairs->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    pairs->setMinimumSize(120, 100);
    return pairs;
}

// Each header of a pair table named by the game's position of its digit: 十位4, 个位5.
void namePairTable(QTableWidget *pairs, const plans::Game &game, plans::Pair pair)
{
    const std::array<int, 2> at = game.characters(pair);
    const std::span<const QStringView> names = game.positions();
    for (int digit = 0; digit < plans::TrendDigits; ++digit) {
        QTableWidgetItem *row = pairs->verticalHeaderItem(digit);
        row->setData(Qt::AccessibleTextRole, QString(names[std::size_t(at[0])] + QString::number(digit)));
        row->setToolTip(row->data(Qt::AccessibleTextRole).toString());
        QTableWidgetItem *column = pairs->horizontalHeaderItem(digit);
        column->setData(Qt::AccessibleTextRole, QString(names[std::size_t(at[1])] + QString::number(digit)));
        column->setToolTip(column->data(Qt::AccessibleTextRole).toString());
    }
}

// 后二（行：十位，列：个位）
QString pairTitle(const plans::Game &game, plans::Pair pair)
{
    const std::array<int, 2> at = game.characters(pair);
    const std::span<const QStringView> names = game.positions();
    return u"%1（行：%2，列：%3）"_s.arg(plans::pairWord(pair), names[std::size_t(at[0])], names[std::size_t(at[1])]);
}

} // namespace

const QStringList TrendWindow::RangeNames = {
    u"最近30期"_s, u"最近50期"_s, u"最近100期"_s, u"最近200期"_s, u"最新一天"_s, u"全部"_s};
const QStringList TrendWindow::PlanNames = [] {
    QStringList names;
    for (const plans::PlanKind &kind : plans::PlanKinds)
        names.append(plans::planName(kind));
    return names;
}();

TrendWindow::TrendWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(TrendWindowTitle);
    setWindowTitle(TrendWindowTitle);
    resize(DefaultSize);

    m_rangeChoice = new QComboBox(this);
    m_rangeChoice->setObjectName(u"范围"_s);
    // The newest day's name takes its date with the draws.
    m_rangeChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *rangeLabel = new QLabel(u"范围"_s, this);
    rangeLabel->setBuddy(m_rangeChoice);
    auto *top = new QHBoxLayout;
    top->addWidget(rangeLabel);
    top->addWidget(m_rangeChoice);
    top->addStretch(1);

    m_model = new TrendModel(this);
    m_chart = new TrendView(this);
    m_chart->setObjectName(u"基本走势"_s);
    m_chart->setModel(m_model);
    m_expectedLine = new QLabel(this);
    m_expectedLine->setObjectName(u"expectedLine"_s);
    m_expectedLine->setWordWrap(true);
    auto *basic = new QWidget(this);
    auto *basicLayout = new QVBoxLayout(basic);
    basicLayout->setContentsMargins(0, 0, 0, 0);
    basicLayout->addWidget(m_chart, 1);
    basicLayout->addWidget(m_expectedLine);

    m_planChoice = new QComboBox(this);
    m_planChoice->setObjectName(u"方案"_s);
    m_planChoice->addItems(PlanNames);
    auto *planLabel = new QLabel(u"方案"_s, this);
    planLabel->setBuddy(m_planChoice);
    auto *planRow = new QHBoxLayout;
    planRow->addWidget(planLabel);
    planRow->addWidget(m_planChoice);
    planRow->addStretch(1);
    auto *tables = new QHBoxLayout;
    for (const plans::Pair pair : plans::Pairs) {
        const std::size_t table = plans::pairIndex(pair);
        m_pairTables[table] = makePairTable(this, pair);
        m_pairTitles[table] = new QLabel(this);
        auto *column = new QVBoxLayout;
        column->addWidget(m_pairTitles[table]);
        column->addWidget(m_pairTables[table]);
        column->addStretch(1);
        tables->addLayout(column);
    }
    tables->addStretch(1);
    m_pairSummary = new QLabel(this);
    m_pairSummary->setObjectName(u"pairSummary"_s);
    m_pairSummary->setWordWrap(true);
    m_pairWorstLine = new QLabel(this);
    m_pairWorstLine->setObjectName(u"pairWorstLine"_s);
    m_pairWorstLine->setWordWrap(true);
    auto *pairsPage = new QWidget(this);
    auto *pairsLayout = new QVBoxLayout(pairsPage);
    pairsLayout->addLayout(planRow);
    pairsLayout->addLayout(tables);
    pairsLayout->addWidget(m_pairWorstLine);
    pairsLayout->addWidget(m_pairSummary);
    pairsLayout->addStretch(1);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"pages"_s);
    m_pages->addTab(basic, u"基本走势"_s);
    m_pages->addTab(pairsPage, u"二星遗漏"_s);
    m_randomness = new RandomnessPage(this);
    m_pages->addTab(m_randomness, u"随机性检验"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);

    takeTheGamesShape();
    connect(m_rangeChoice, &QComboBox::currentIndexChanged, this, [this] {
        showRange();
    });
    connect(m_planChoice, &QComboBox::currentIndexChanged, this, [this] {
        showPairs();
    });
    // A page shows a range chosen while it was behind another when it comes to the front.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_chartBehind && m_pages->currentWidget() != m_randomness)
            showChartRange();
        if (!m_randomnessShown)
            showRandomness();
    });
    showPairs();
    showRandomness();

    m_sharing = new Sharing(this);
    // A caption names the range's issues, which the chart holds: a chart behind the 随机性检验
    // page catches up first.
    const auto share = [this](QAbstractItemView *view, const QString &page) {
        m_sharing->attach(
            view,
            [this, page] {
                if (m_chartBehind)
                    showChartRange();
                return caption(page);
            },
            [this, page] {
                return pictureName(page);
            });
    };
    share(m_chart, m_pages->tabText(0));
    for (const plans::Pair pair : plans::Pairs)
        share(pairTable(pair), plans::pairWord(pair) + u"遗漏"_s);
    share(m_randomness->table(), m_pages->tabText(m_pages->indexOf(m_randomness)));
}

QString TrendWindow::caption(const QString &page) const
{
    const qsizetype draws = m_model->drawRows();
    const QString issues =
        draws > 0 ? u"（%1至%2期）"_s.arg(m_model->index(0, TrendModel::IssueColumn).data().toString(),
                                          m_model->index(int(draws) - 1, TrendModel::IssueColumn).data().toString())
                  : QString();
    return u"%1 %2 %3 %4%5 %6"_s.arg(m_game->name,
                                     TrendWindowTitle,
                                     page,
                                     m_rangeChoice->currentText(),
                                     issues,
                                     QDate::currentDate().toString(Qt::ISODate));
}

QString TrendWindow::pictureName(const QString &page) const
{
    return u"%1-%2-%3-%4-%5"_s.arg(TrendWindowTitle,
                                   m_game->name,
                                   page,
                                   RangeNames.at(int(chosenRange())),
                                   QDate::currentDate().toString(u"yyyyMMdd"_s));
}

TrendWindow::~TrendWindow()
{
    if (m_placed)
        remember();
}

void TrendWindow::placeOver(const QWidget *owner)
{
    const std::unique_ptr<QSettings> settings = userSettings();
    bool isNumber = false;
    const int range = settings->value(SettingKey::TrendWindowRange).toInt(&isNumber);
    chooseRange(isNumber && range >= 0 && range < RangeNames.size() ? Range(range) : DefaultRange);
    placeWindow(*this, rememberedSize(*settings, SettingKey::TrendWindowSize, DefaultSize, *this), owner);
    m_placed = true;
}

void TrendWindow::remember() const
{
    const std::unique_ptr<QSettings> settings = userSettings();
    rememberSize(*settings, SettingKey::TrendWindowSize, *this);
    settings->setValue(SettingKey::TrendWindowRange, int(chosenRange()));
}

QList<TrendWindow::Range> TrendWindow::rangesOf(const plans::Game &game)
{
    QList<Range> ranges;
    for (int range = 0; range < RangeNames.size(); ++range) {
        if (Range(range) != Range::NewestDay || issuesNameDays(game))
            ranges.append(Range(range));
    }
    return ranges;
}

void TrendWindow::takeTheGamesShape()
{
    const QList<Range> ranges = rangesOf(*m_game);
    QList<Range> offered;
    for (int item = 0; item < m_rangeChoice->count(); ++item)
        offered.append(Range(m_rangeChoice->itemData(item).toInt()));
    if (offered != ranges) {
        // The draws are shown anew after the new shape.
        const QSignalBlocker quiet(m_rangeChoice);
        const Range chosen = offered.isEmpty() ? DefaultRange : chosenRange();
        m_rangeChoice->clear();
        for (const Range range : ranges)
            m_rangeChoice->addItem(RangeNames.at(int(range)), int(range));
        chooseRange(chosen);
    }
    for (const plans::Pair pair : plans::Pairs) {
        const std::size_t table = plans::pairIndex(pair);
        namePairTable(m_pairTables[table], *m_game, pair);
        m_pairTitles[table]->setText(pairTitle(*m_game, pair));
    }
}

void TrendWindow::follow(const history::DrawHistory &history, const plans::Game &game)
{
    if (&game != m_game) {
        m_game = &game;
        m_pendingPlans.reset();
        takeTheGamesShape();
    }
    disconnect(m_following);
    // Every figure reads the whole history: the window waits until the whole table is read.
    const auto update = [this, &history] {
        setDraws(history.draws());
    };
    m_following = connect(&history, &history::DrawHistory::completed, this, update);
    setDraws(history.isWhole() ? history.draws() : nullptr);
}

void TrendWindow::setDraws(history::DrawHistory::Draws draws)
{
    plans::TrendHistory history{*m_game, OldestFirst(draws)};
    const qsizetype length = lengthIn(chosenRange(), history);
    m_model->setDraws(*m_game, std::move(draws), std::move(history), length);
    m_chartBehind = false;
    m_chart->layOut();
    m_chart->scrollToBottom();
    showNewestDay();
    showPairs();
    m_randomnessShown = false;
    showRandomness();
}

void TrendWindow::setPendingPlans(const plans::Derivation &shown)
{
    m_pendingPlans = shown;
    showPairs();
}

void TrendWindow::chooseRange(Range range)
{
    const int item = m_rangeChoice->findData(int(range));
    m_rangeChoice->setCurrentIndex(item >= 0 ? item : m_rangeChoice->findData(int(DefaultRange)));
}

TrendWindow::Range TrendWindow::chosenRange() const
{
    return Range(m_rangeChoice->currentData().toInt());
}

void TrendWindow::choosePlan(int plan)
{
    m_planChoice->setCurrentIndex(plan);
}

int TrendWindow::chosenPlan() const
{
    return m_planChoice->currentIndex();
}

qsizetype TrendWindow::rangeLength(Range range) const
{
    return lengthIn(range, m_model->history());
}

qsizetype TrendWindow::lengthIn(Range range, const plans::TrendHistory &history)
{
    const qsizetype size = history.size();
    switch (range) {
    case Range::Last30:
    case Range::Last50:
    case Range::Last100:
    case Range::Last200:
        return std::min<qsizetype>(FixedRangeLengths[std::size_t(range)], size);
    case Range::NewestDay:
        return history.newestDayCount();
    case Range::All:
        return size;
    }
    return size;
}

TrendView *TrendWindow::chart() const
{
    return m_chart;
}

const TrendModel &TrendWindow::model() const
{
    return *m_model;
}

QTableWidget *TrendWindow::pairTable(plans::Pair pair) const
{
    return m_pairTables[plans::pairIndex(pair)];
}

QTabWidget *TrendWindow::pages() const
{
    return m_pages;
}

RandomnessPage *TrendWindow::randomnessPage() const
{
    return m_randomness;
}

void TrendWindow::showRandomness()
{
    if (m_pages->currentWidget() != m_randomness)
        return;
    const auto named = [](Range range) {
        switch (range) {
        case Range::NewestDay:
            return plans::BatteryRange::NewestDay;
        case Range::All:
            return plans::BatteryRange::All;
        default:
            return plans::BatteryRange::Newest;
        }
    };
    m_randomness->showTests(*m_game, m_model->history(), rangeLength(chosenRange()), named(chosenRange()));
    m_randomnessShown = true;
}

void TrendWindow::showRange()
{
    m_randomnessShown = false;
    // The chart's figures for another range are a pass over its draws, as the tests are: only the
    // page in front pays for its own.
    if (m_pages->currentWidget() == m_randomness)
        m_chartBehind = true;
    else
        showChartRange();
    showRandomness();
}

void TrendWindow::showChartRange()
{
    m_model->setRangeLength(rangeLength(chosenRange()));
    m_chartBehind = false;
    m_chart->layOut();
    m_chart->scrollToBottom();
    showPairs();
}

// The newest day's choice names its date, so that it is never taken for today.
void TrendWindow::showNewestDay()
{
    const int item = m_rangeChoice->findData(int(Range::NewestDay));
    if (item < 0)
        return;
    const QDate day = m_model->history().newestDay();
    const QString name = RangeNames.at(int(Range::NewestDay));
    m_rangeChoice->setItemText(item, day.isValid() ? u"%1（%2）"_s.arg(name, day.toString(Qt::ISODate)) : name);
}

void TrendWindow::showPairs()
{
    const plans::RangeFigures &figures = m_model->figures();
    m_expectedLine->setText(
        u"“期望”：%1期公平的开奖中，一位十个数字里最长的最大遗漏平均为%2期；“遗漏几率”是它至少有这么长的机会。"
        u"遗漏久的数字并不因此“该出”：每一期每个数字都是十分之一的机会。"_s.arg(figures.length)
            .arg(figures.expectedWorstMiss, 0, 'f', 1));
    QStringList worstLines;
    for (std::size_t table = 0; table < m_pairTables.size() && m_model->history().size() > 0; ++table) {
        const plans::PairFigures &pairs = figures.pairs[table];
        worstLines.append(
            u"%1：100个号码当前最长遗漏%2期，公平的开奖平均%3期，至少这么长的几率%4。"_s.arg(pairWord(table))
                .arg(pairs.worstMiss)
                .arg(pairs.expectedWorstMiss, 0, 'f', 1)
                .arg(plans::chanceText(pairs.worstMissChance)));
    }
    m_pairWorstLine->setText(worstLines.join(u'\n'));

    const int plan = std::max(0, chosenPlan());
    const std::optional<plans::Plan> chosen =
        m_pendingPlans ? std::optional(m_pendingPlans->plans[std::size_t(plan)]) : std::nullopt;
    const QList<int> numbers = chosen ? chosen->numbers() : QList<int>();
    const std::size_t outlined = plans::pairIndex(plans::PlanKinds[std::size_t(plan)].pair);
    for (std::size_t table = 0; table < m_pairTables.size(); ++table) {
        const plans::PairFigures &pairs = figures.pairs[table];
        QTableWidget *cells = m_pairTables[table];
        for (int value = 0; value < plans::PairCount; ++value) {
            QTableWidgetItem *item = cells->item(value / 10, value % 10);
            const qint64 miss = pairs.misses[std::size_t(value)];
            const qint64 seen = pairs.appearances[std::size_t(value)];
            const bool inPlan = table == outlined && numbers.contains(value);
            const QString pair = u"%1%2"_s.arg(value / 10).arg(value % 10);
            item->setText(QString::number(miss));
            item->setData(Qt::AccessibleTextRole, u"%1 %2 遗漏 %3"_s.arg(pairWord(table), pair).arg(miss));
            item->setData(Qt::AccessibleDescriptionRole,
                          u"%1 %2，出现次数%3%4"_s.arg(pairWord(table), pair)
                              .arg(seen)
                              .arg(inPlan ? u"，在方案内"_s : QString()));
            item->setToolTip(u"%1 %2：遗漏%3期，出现次数%4（%5）"_s.arg(pairWord(table), pair)
                                 .arg(miss)
                                 .arg(seen)
                                 .arg(RangeNames.at(int(chosenRange()))));
            item->setBackground(warmth(miss));
            item->setForeground(miss > WarmestMiss / 2 ? QColor(Qt::white) : QColor(Qt::black));
            item->setData(OutlineRole, inPlan);
        }
    }

    const QString planName = PlanNames.at(plan);
    if (numbers.isEmpty()) {
        m_pairSummary->setText(u"%1还没有下期的号码。"_s.arg(planName) + NotMoreLikely);
        return;
    }
    const plans::PairFigures &pairs = figures.pairs[outlined];
    const double all = double(std::accumulate(pairs.misses.begin(), pairs.misses.end(), qint64(0))) / plans::PairCount;
    qint64 planned = 0;
    for (const int value : numbers)
        planned += pairs.misses[std::size_t(value)];
    m_pairSummary->setText(u"%1的%2个号码当前平均遗漏%3期，全部100个号码平均遗漏%4期。"_s.arg(planName)
                               .arg(numbers.size())
                               .arg(double(planned) / double(numbers.size()), 0, 'f', 1)
                               .arg(all, 0, 'f', 1)
                           + NotMoreLikely);
}

} // namespace ui
