/*
 * Shows a battery of randomness tests as a table, with a bold finding above it and explanations
 * below. showTests() is the way in: it refreshes the explanations through explain(), runs the
 * battery on the history, then writes one row per result. The small text functions turn a result
 * into cell texts, and randomnessTestHelp() feeds both the label under the table and the tooltips.
 * The widgets are made once in the constructor, and later calls refill them in place.
 */
#include "ui/randomnesspage.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "plans/recordfigures.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The tests in the order of the battery's rows for one position.
constexpr std::array PositionTests = {
    plans::RandomnessTest::Frequency,
    plans::RandomnessTest::BigSmallRuns,
    plans::RandomnessTest::OddEvenRuns,
    plans::RandomnessTest::SerialPairs,
    plans::RandomnessTest::Gaps,
};

// The row of a test of the whole draw.
const QString WholeDraw = u"整期"_s;

const QColor NotRandomColour(255, 214, 204);

// Zero degrees of freedom marks a z statistic; otherwise the number is shown as chi-squared with
// its degrees. With 9 degrees and a statistic of 12.3 the cell reads χ²(9)=12.30.
QString statisticText(const plans::RandomnessResult &result)
{
    // Must come first, because both formats below dereference the optional.
    if (!result.statistic)
        return u"-"_s;
    if (result.degreesOfFreedom == 0)
        return u"z=%1"_s.arg(*result.statistic, 0, 'f', 2);
    return u"χ²(%1)=%2"_s.arg(result.degreesOfFreedom).arg(*result.statistic, 0, 'f', 2);
}

QString verdictText(const plans::RandomnessResult &result)
{
    // Too few draws is the one verdict that also shows its counts: 80 draws where 100 are needed
    // gives （80/需要100期） after the verdict's name.
    if (result.verdict == plans::RandomnessVerdict::TooFewDraws)
        return u"%1（%2/需要%3期）"_s.arg(plans::randomnessVerdictName(result.verdict))
            .arg(result.draws)
            .arg(result.minimumDraws);
    return plans::randomnessVerdictName(result.verdict).toString();
}

// A class's chance as a player reads it: 30.2%, 0.45%, 0.01%.
QString shareText(double chance)
{
    // The precision counts significant digits, not decimals, and the 'g' format drops trailing
    // zeros: 0.302 gives 30.2%, 0.072 gives 7.2% and 0.5 gives 50%.
    return QString::number(chance * 100.0, 'g', chance >= 0.1 ? 3 : 2) + u'%';
}

QString closingHelp()
{
    // The threshold in the text is read from RandomnessLevel, so the sentence follows that
    // constant.
    return u"p值是公平的开奖偏离至少这么多的机会。同一范围的全部检验一起做Holm校正，校正p小于%1才判为“不像随机”；"
           u"期数太少时检验的p值不可靠，只写“期数不足”和需要的期数。"
           u"各项都与随机无异，说明这些开奖里找不到可以下注的规律：长龙、冷热号和遗漏都不能告诉你下一期开什么。"_s.arg(
               plans::RandomnessLevel);
}

} // namespace

// The order must match both enum Column and the cells list in showTests(); the size also sets the
// table's column count.
const QStringList RandomnessPage::ColumnNames = {
    u"检验"_s, u"位置"_s, u"统计量"_s, u"p值"_s, u"校正p"_s, u"最少期数"_s, u"结论"_s};

// Only the WithinDraw text depends on game; the others are fixed.
QString randomnessTestHelp(const plans::Game &game, plans::RandomnessTest test)
{
    switch (test) {
    case plans::RandomnessTest::Frequency:
        return u"频率：每个数字在这一位出现的次数，与各占十分之一相比是否偏得太多。"_s;
    case plans::RandomnessTest::BigSmallRuns:
        return u"大小游程：大（5-9）小（0-4）连着出的段数。长龙太多，或大小交替太勤，段数都会超出随机的范围。"_s;
    case plans::RandomnessTest::OddEvenRuns:
        return u"单双游程：单双连着出的段数，和大小游程一样看长龙与交替。"_s;
    case plans::RandomnessTest::SerialPairs:
        return u"相邻两期：上一期这一位的数字是否影响下一期，比如常常重复上期，或某个数字后面总跟着另一个。"_s;
    case plans::RandomnessTest::Gaps:
        return u"遗漏长度：每个数字隔几期再出。随机的开奖里隔1期、2期、3期……的次数按固定的比例递减，"
               u"隔得太整齐或太长都会偏离。"_s;
    case plans::RandomnessTest::WithinDraw: {
        QStringList classes;
        for (const plans::PokerClass &pokerClass : plans::pokerClasses(game.drawLength))
            classes.append(plans::pokerClassName(pokerClass, game.drawLength) + shareText(pokerClass.chance));
        // The class list contains percent signs, so it is inserted last, where no later arg() can
        // take them for placeholders.
        return u"一期之内：同一期%1个数字的重复情况（%2）是否合乎随机的比例。"_s.arg(game.drawLength)
            .arg(classes.join(u'、'));
    }
    }
    // Reached only by a value that matches no case; the help is then empty.
    return {};
}

RandomnessPage::RandomnessPage(QWidget *parent)
    : QWidget(parent)
{
    m_summary = new QLabel(this);
    m_summary->setObjectName(u"randomnessSummary"_s);
    m_summary->setWordWrap(true);
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);

    m_table = new QTableWidget(0, int(ColumnNames.size()), this);
    m_table->setObjectName(u"随机性检验"_s);
    m_table->setHorizontalHeaderLabels(ColumnNames);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->verticalHeader()->hide();
    // Rows keep the default height set below instead of being measured from their contents.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // Sized to the cells once a range is shown: a header that sized itself to its contents would
    // measure every row again at each cell set.
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_help = new QLabel(this);
    m_help->setObjectName(u"randomnessHelp"_s);
    m_help->setWordWrap(true);
    m_help->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_help);
}

void RandomnessPage::explain(const plans::Game &game)
{
    // Games are told apart by address, not content, so this relies on a Game object staying
    // unchanged. The stored pointer is only compared, never dereferenced.
    if (m_explained == &game)
        return;
    m_explained = &game;
    QStringList lines;
    for (const plans::RandomnessTest test : PositionTests)
        lines.append(randomnessTestHelp(game, test));
    lines.append(randomnessTestHelp(game, plans::RandomnessTest::WithinDraw));
    lines.append(closingHelp());
    m_help->setText(lines.join(u'\n'));
}

void RandomnessPage::showTests(const plans::Game &game,
                               const plans::TrendHistory &history,
                               qsizetype length,
                               plans::BatteryRange range)
{
    explain(game);
    const plans::RandomnessBattery battery = plans::randomnessBattery(history, length);
    // An empty history replaces the summary with a notice, while the table is still filled from
    // whatever results the battery holds.
    m_summary->setText(history.size() > 0 ? plans::randomnessSummary(game, battery, range) : u"还没有开奖数据。"_s);

    const std::span<const QStringView> positions = game.positions();
    // Shrinking deletes the surplus rows with their items; growing adds rows whose cells have no
    // item yet.
    m_table->setRowCount(int(battery.results.size()));
    for (int row = 0; row < int(battery.results.size()); ++row) {
        const plans::RandomnessResult &result = battery.results[std::size_t(row)];
        // A negative position means the whole draw. It is tested before the cast, which would turn
        // -1 into a huge index.
        const QString position = result.position < 0 ? WholeDraw : positions[std::size_t(result.position)].toString();
        const QStringList cells = {
            plans::randomnessTestName(result.test).toString(),
            position,
            statisticText(result),
            plans::pValueText(result.pValue),
            plans::pValueText(result.adjustedP),
            u"%1期"_s.arg(result.minimumDraws),
            verdictText(result),
        };
        const bool flagged = result.verdict == plans::RandomnessVerdict::NotRandom;
        const QString help = randomnessTestHelp(game, result.test);
        for (int column = 0; column < int(cells.size()); ++column) {
            // Items from an earlier call are reused; a new one is made only for an empty cell, and
            // setItem() hands it to the table.
            QTableWidgetItem *item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            item->setText(cells.at(column));
            item->setToolTip(help);
            // The empty brush clears the colour a reused cell may still have from a flagged
            // result.
            item->setBackground(flagged ? QBrush(NotRandomColour) : QBrush());
        }
        // The description is set on one cell per row; the column loop has just made sure that its
        // item exists.
        m_table->item(row, TestColumn)->setData(Qt::AccessibleDescriptionRole, help);
    }
    // Runs once, after every text is set, so the widths fit the new contents.
    m_table->resizeColumnsToContents();
}

} // namespace ui
