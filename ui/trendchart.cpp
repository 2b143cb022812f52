/*
 * Shows a range of draws as a table, oldest at the top, with rows of statistics below them and ten
 * columns for each position of the draw. TrendModel numbers draws within the whole history and
 * maps table rows onto them through its current figures, answering the delegate and the view
 * through its own roles. TrendDelegate paints the ground, the texts and the break lines. Drawn
 * digits are left to TrendView, which paints their connecting lines and balls over the finished
 * cells, while TrendHeader adds a band of position names. After setDraws or setRangeLength, layOut
 * has to run again, since spans and widths depend on the number of rows and positions.
 */
#include "ui/trendchart.h"

#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>

#include "plans/recordfigures.h"
#include "ui/programtexts.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The size of the cache behind missesAt(). Any 512 consecutive draws have slots of their own; draw
// 512 takes the slot of draw 0.
constexpr std::size_t RecentRows = 512;

const QString BreakTip = u"断档：这一期不直接接在上一期之后"_s;

// "不是五位数字…" for a draw of five digits: the draw's length in Chinese.
QString noDigitsTip(const plans::Game &game)
{
    return u"不是%1位数字：这一期在每一位都算作没有开出"_s.arg(chineseNumeral(game.drawLength));
}

QString figureText(qint64 value)
{
    return QString::number(value);
}

QString spreadText(const plans::PositionFigures &figures)
{
    if (figures.observed == 0)
        return u"-"_s;
    // Without a p value there is no verdict to show, so the text gives the draws observed against
    // the draws needed.
    if (!figures.pValue)
        return u"期数不足（%1/需要%2期）"_s.arg(figures.observed).arg(plans::SpreadMinimumDraws);
    const QString verdict = figures.verdict == plans::SpreadVerdict::Uneven ? u"分布不均"_s : u"与随机无异"_s;
    // A p text that starts with "<" already carries its relation, so "<0.01" reads p<0.01, while
    // "0.032" gets the sign and reads p=0.032.
    const auto equalsText = [](std::optional<double> p) {
        const QString text = plans::pValueText(p);
        return text.startsWith(u'<') ? text : u"="_s + text;
    };
    // Relies on chiSquare being set whenever pValue is. The last three texts go in with one arg()
    // call, which fills their places in a single pass.
    return u"χ²=%1 p%2 校正p%3 %4"_s.arg(*figures.chiSquare, 0, 'f', 1)
        .arg(equalsText(figures.pValue), equalsText(figures.adjustedPValue), verdict);
}

QString expectedText(const plans::RangeFigures &figures)
{
    return QString::number(figures.expectedWorstMiss, 'f', 1);
}

QString worstMissText(const plans::PositionFigures &figures)
{
    if (figures.observed == 0)
        return u"-"_s;
    return u"最长%1期 几率%2"_s.arg(figures.worstMiss).arg(plans::chanceText(figures.worstMissChance));
}

} // namespace

// Indexed by the statistics row. The first four must stay in the order of the rows array in
// statisticsData(), or figures appear under the wrong name.
const QStringList TrendModel::StatisticsNames = {
    u"出现次数"_s, u"平均遗漏"_s, u"最大遗漏"_s, u"最大连出"_s, u"分布检验"_s, u"遗漏几率"_s};
// Indexed by position, and shared by the header's names, the connecting lines and the balls, so
// that a position keeps one colour throughout.
const std::array<QColor, plans::TrendPositions> TrendModel::BallColours = {
    QColor(214, 39, 40), QColor(230, 120, 0), QColor(44, 150, 44), QColor(31, 100, 200), QColor(148, 60, 180)};

// Draw -1 marks an empty slot: no row asks for it, so the first lookup in a slot computes its
// misses.
TrendModel::TrendModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_recent(RecentRows, {-1, plans::CellMisses{}})
{}

int TrendModel::rowCount(const QModelIndex &parent) const
{
    // The cells of a table have no children, hence 0 under a valid parent. The statistics rows
    // count even when the range holds no draws.
    return parent.isValid() ? 0 : int(m_figures.length) + StatisticsRows;
}

int TrendModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FirstCellColumn + positions() * plans::TrendDigits;
}

// Reads m_game, so setDraws() must have run first. data() gets here only once m_draws is set,
// which happens in the same call.
QString TrendModel::positionName(int position) const
{
    return m_game->positions()[std::size_t(position)].toString();
}

// Returns -1 for the issue and digits columns. Together with digitOf() it splits a cell's column:
// FirstCellColumn + 23 is position 2, digit 3.
int TrendModel::positionOf(int column)
{
    return column < FirstCellColumn ? -1 : (column - FirstCellColumn) / plans::TrendDigits;
}

int TrendModel::digitOf(int column)
{
    return column < FirstCellColumn ? -1 : (column - FirstCellColumn) % plans::TrendDigits;
}

QString TrendModel::spreadExplanation()
{
    return u"卡方检验：这一位十个数字的出现次数与各占十分之一相比（9个自由度），至少要%1期"
           u"（每个数字期望出现5次），不足时不给p值。各位一起检验，p值按Holm法校正：校正p值不小于0.01为与随机无异，"
           u"小于0.01为分布不均。公平的开奖，每一百个范围约有一个校正p值低于0.01；在“全部”上一直分布不均，"
           u"通常说明开奖数据有损坏或录入错误。"_s.arg(plans::SpreadMinimumDraws);
}

QString TrendModel::worstMissExplanation()
{
    return u"一位的十个数字里，总有一个最大遗漏最长：“期望”是公平的开奖中这最长者的平均值，"
           u"“几率”是公平的开奖中它至少这么长的机会。几率小说明这一位少见地久没开出某个数字，"
           u"但它下期仍只有十分之一的机会。"_s;
}

// Keeps only a pointer to game, which must outlive its use here. draws and history are read with
// the same draw numbers, so they must cover the same draws in the same order.
void TrendModel::setDraws(const plans::Game &game,
                          history::DrawHistory::Draws draws,
                          plans::TrendHistory history,
                          qsizetype length)
{
    beginResetModel();
    m_game = &game;
    // No list: nothing is known of the draws yet, and no cell shows a text.
    m_draws = draws ? std::make_unique<const OldestFirst>(std::move(draws)) : nullptr;
    // Has to be in place before rangeFigures() below, which computes the figures from it.
    m_history = std::move(history);
    // The slots are keyed by draw number alone, and the same number may now mean another draw, so
    // the misses of the old history must be dropped.
    for (auto &recent : m_recent)
        recent.first = -1;
    m_figures = plans::rangeFigures(m_history, length);
    endResetModel();
}

// The cached misses stay valid here: they belong to draw numbers in the whole history, which a
// different range does not change.
void TrendModel::setRangeLength(qsizetype length)
{
    beginResetModel();
    m_figures = plans::rangeFigures(m_history, length);
    endResetModel();
}

// The reference holds until a draw sharing the slot is asked for, such as 88 and 600 (600 % 512 =
// 88), or until setDraws() replaces the history. draw must not be negative, as -1 would match an
// empty slot.
const plans::CellMisses &TrendModel::missesAt(qsizetype draw) const
{
    auto &slot = m_recent[std::size_t(draw) % RecentRows];
    if (slot.first != draw)
        slot = {draw, m_history.missesAt(draw)};
    return slot.second;
}

QVariant TrendModel::data(const QModelIndex &index, int role) const
{
    // Without m_draws even the statistics rows stay blank, although rowCount() still counts them.
    if (!index.isValid() || !m_draws || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // With a length of 100, rows 0 to 99 are draws and row 100 is statistics row 0.
    if (index.row() < m_figures.length)
        return drawData(index.row(), index.column(), role);
    return statisticsData(index.row() - int(m_figures.length), index.column(), role);
}

QVariant TrendModel::drawData(int row, int column, int role) const
{
    // figures.first is the draw shown in row 0: with first at 400, row 5 is draw 405.
    const qsizetype draw = m_figures.first + row;
    // These roles have one answer for the whole row, whatever the column, so they are settled
    // before the columns are told apart.
    switch (role) {
    case BreakRole:
        return m_history.isBreak(draw);
    case StatisticsRole:
        return -1;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        break;
    }
    if (column == IssueColumn) {
        const QString issue = plans::issueText(*m_game, m_draws->at(draw).issue);
        if (role == Qt::DisplayRole)
            return issue;
        if (role == Qt::AccessibleTextRole)
            return m_history.isBreak(draw) ? issue + u" 断档"_s : issue;
        if (role == Qt::ToolTipRole && m_history.isBreak(draw))
            return BreakTip;
        // BallRole needs an explicit -1 here. An empty QVariant reads as 0 through toInt(), which
        // the delegate would take for a ball of position 0, and it would leave out the text.
        return role == BallRole ? QVariant(-1) : QVariant();
    }
    if (column == DigitsColumn) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return m_draws->at(draw).digits.toString();
        if (role == Qt::ToolTipRole && !m_history.hasDigits(draw))
            return noDigitsTip(*m_game);
        return role == BallRole ? QVariant(-1) : QVariant();
    }
    const int position = positionOf(column);
    const int digit = digitOf(column);
    // The misses lie in one flat array, ten to a position: position 2, digit 3 is entry 23. A miss
    // of 0 means that the digit came up in this very draw.
    const qint32 miss = missesAt(draw)[std::size_t(position * plans::TrendDigits + digit)];
    const bool drawn = miss == 0;
    switch (role) {
    case Qt::DisplayRole:
        // A drawn digit is given as text too, but the delegate does not paint it, because BallRole
        // is not negative there; TrendView::paintEvent() draws it in its ball.
        return drawn ? QString::number(digit) : QString::number(miss);
    case Qt::AccessibleTextRole:
        // Said whole, so that a drawn 4 and a 遗漏 of 4 do not sound the same.
        return drawn ? u"%1 开出 %2"_s.arg(positionName(position)).arg(digit)
                     : u"%1 %2 遗漏 %3"_s.arg(positionName(position)).arg(digit).arg(miss);
    case Qt::ToolTipRole:
        return drawn ? u"%1开出%2"_s.arg(positionName(position)).arg(digit)
                     : u"%1%2 遗漏%3期"_s.arg(positionName(position)).arg(digit).arg(miss);
    case Qt::ForegroundRole:
        return drawn ? QColor(Qt::white) : MissText;
    case BallRole:
        return drawn ? position : -1;
    default:
        return {};
    }
}

QVariant TrendModel::statisticsData(int row, int column, int role) const
{
    switch (role) {
    case BreakRole:
        return false;
    case StatisticsRole:
        return row;
    case BallRole:
        return -1;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        break;
    }
    const bool isText = role == Qt::DisplayRole || role == Qt::AccessibleTextRole;
    if (column == IssueColumn)
        return isText ? QVariant(StatisticsNames.at(row)) : QVariant();
    // The digits column belongs to no position, so its longest-miss row has space for the one
    // expected value that applies to all positions alike.
    if (column == DigitsColumn) {
        if (row != LongestMissRow)
            return {};
        if (role == Qt::DisplayRole)
            return u"期望%1"_s.arg(expectedText(m_figures));
        if (role == Qt::AccessibleTextRole)
            return u"随机期望十个数字中最长的最大遗漏%1"_s.arg(expectedText(m_figures));
        if (role == Qt::ToolTipRole)
            return u"%1期公平的开奖中，一位十个数字里最长的最大遗漏的期望值：%2期"_s.arg(m_figures.length)
                .arg(expectedText(m_figures));
        return {};
    }
    const int position = positionOf(column);
    const int digit = digitOf(column);
    if (position < 0 || position >= positions())
        return {};
    const plans::PositionFigures &figures = m_figures.positions[std::size_t(position)];
    if (row == SpreadRow) {
        // layOut() merges the ten cells of a position in this row into one, anchored at digit 0.
        // Only that cell answers; the other nine are covered and stay empty.
        if (digit != 0)
            return {};
        if (isText)
            return spreadText(figures);
        if (role == Qt::ToolTipRole)
            return spreadExplanation();
        // With neither verdict, as when there are too few draws to test, the text keeps the
        // neutral MissText colour.
        if (role == Qt::ForegroundRole)
            return figures.verdict == plans::SpreadVerdict::Uneven       ? QColor(200, 0, 0)
                   : figures.verdict == plans::SpreadVerdict::LikeChance ? QColor(0, 120, 0)
                                                                         : MissText;
        return {};
    }
    if (row == WorstMissRow) {
        if (digit != 0)
            return {};
        if (role == Qt::DisplayRole)
            return worstMissText(figures);
        if (role == Qt::AccessibleTextRole)
            return u"%1 %2"_s.arg(positionName(position), worstMissText(figures));
        if (role == Qt::ToolTipRole)
            return worstMissExplanation();
        return {};
    }
    const auto d = std::size_t(digit);
    // Pointers, so that no array is copied for a single cell. Only the first four statistics rows
    // may reach this lookup; the spread and worst-miss rows have returned above.
    const std::array<const std::array<qint64, plans::TrendDigits> *, 4> rows = {
        &figures.appearances, &figures.meanMiss, &figures.longestMiss, &figures.longestRun};
    const qint64 value = (*rows[std::size_t(row)])[d];
    if (role == Qt::DisplayRole)
        return figureText(value);
    if (role == Qt::AccessibleTextRole)
        return u"%1 %2 %3 %4"_s.arg(positionName(position)).arg(digit).arg(StatisticsNames.at(row), figureText(value));
    if (role == Qt::ToolTipRole)
        return u"%1%2 %3：%4"_s.arg(positionName(position)).arg(digit).arg(StatisticsNames.at(row)).arg(value);
    return {};
}

QVariant TrendModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the table go to the base class, so the column helpers
    // below see only valid columns.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == IssueColumn || section == DigitsColumn) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return section == IssueColumn ? u"期号"_s : u"开奖号码"_s;
        return {};
    }
    const QString position = positionName(positionOf(section));
    const QString digit = QString::number(digitOf(section));
    if (role == Qt::DisplayRole)
        return digit;
    // The visible header shows the bare digit, since the band above it names the position. Speech
    // and tooltips lack that band, so they get both.
    if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return QString(position + digit);
    return {};
}

void TrendDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The style paints the ground, the selection and the focus; the text is painted here, made
    // smaller where it would not fit, so that a narrow cell shows a long 遗漏 whole, never "…".
    QStyleOptionViewItem cell = option;
    // Fills cell with the index's text, font and colours. The text is copied out before it is
    // cleared, so that the style draws everything except the text.
    initStyleOption(&cell, index);
    // Empty for a drawn digit, whose ball TrendView paints later over this cell.
    const QString text = index.data(TrendModel::BallRole).toInt() >= 0 ? QString() : cell.text;
    cell.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    painter->save();
    if (!text.isEmpty()) {
        QFont font = cell.font;
        // Only the misses in draw rows are made smaller; statistics rows answer StatisticsRole
        // with 0 or more and keep the full size.
        if (index.column() >= TrendModel::FirstCellColumn && index.data(TrendModel::StatisticsRole).toInt() < 0)
            font.setPointSizeF(font.pointSizeF() * 0.85);
        const double room = option.rect.width() - 2.0;
        const double wide = QFontMetricsF(font).horizontalAdvance(text);
        // Scales the font by the ratio of room to width: at 9 points, a text 25 wide in a room of
        // 20 becomes 7.2 points. It stops at 4 points, below which nothing would be legible.
        if (wide > room)
            font.setPointSizeF(std::max(4.0, font.pointSizeF() * room / wide));
        painter->setFont(font);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        const bool selected = option.state & QStyle::State_Selected;
        // Selection wins over the model's colour, which might not show on the highlight; the
        // palette's text colour serves cells without a colour of their own.
        painter->setPen(selected                          ? option.palette.color(QPalette::HighlightedText)
                        : foreground.canConvert<QColor>() ? foreground.value<QColor>()
                                                          : option.palette.color(QPalette::Text));
        painter->drawText(option.rect, Qt::AlignCenter, text);
    }
    // Digit 0 is the first column of a position, so its left edge separates it from the position
    // or the digits column before it.
    if (index.column() >= TrendModel::FirstCellColumn && TrendModel::digitOf(index.column()) == 0) {
        painter->setPen(QPen(QColor(120, 120, 120), 1));
        painter->drawLine(option.rect.topLeft(), option.rect.bottomLeft());
    }
    // The line lies on the top edge because the gap is between this draw and the one in the row
    // above.
    if (index.data(TrendModel::BreakRole).toBool()) {
        painter->setPen(QPen(TrendModel::BreakLine, 2));
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
    }
    painter->restore();
}

TrendHeader::TrendHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultAlignment(Qt::AlignCenter);
}

QSize TrendHeader::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    // Room for two lines of text, each with 6 pixels to spare: a font 14 high gives 40. The upper
    // half holds the position names, the lower half the digits.
    hint.setHeight(2 * (fontMetrics().height() + 6));
    return hint;
}

void TrendHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (logicalIndex < TrendModel::FirstCellColumn) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // A digit's section is squeezed into the lower half, leaving the upper half to the band that
    // paintEvent() draws.
    QRect lower = rect;
    lower.setTop(rect.top() + rect.height() / 2);
    QHeaderView::paintSection(painter, lower, logicalIndex);
}

void TrendHeader::paintEvent(QPaintEvent *event)
{
    // The base class paints the sections first; the bands then go over the upper half, each across
    // ten sections, which paintSection() could not do one section at a time.
    QHeaderView::paintEvent(event);
    const auto *trend = qobject_cast<const TrendModel *>(model());
    if (!trend)
        return;
    QPainter painter(viewport());
    const int half = viewport()->height() / 2;
    for (int position = 0; position < trend->positions(); ++position) {
        const int first = TrendModel::FirstCellColumn + position * plans::TrendDigits;
        const int last = first + plans::TrendDigits - 1;
        // Stops where the header has no complete set of ten sections for the position, as the
        // position and size of a missing section would give a wrong band.
        if (count() <= last)
            break;
        const int left = sectionViewportPosition(first);
        const int right = sectionViewportPosition(last) + sectionSize(last);
        const QRect band(left, 0, right - left, half);
        painter.fillRect(band, palette().button());
        painter.setPen(palette().mid().color());
        // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so the outline is drawn one smaller to stay inside the band.
        painter.drawRect(band.adjusted(0, 0, -1, -1));
        painter.setPen(TrendModel::BallColours[std::size_t(position)]);
        painter.drawText(band, Qt::AlignCenter, trend->positionName(position));
    }
}

TrendView::TrendView(QWidget *parent)
    : QTableView(parent)
{
    // Replaced before the calls on horizontalHeader() below, which would otherwise set up the
    // default header that is discarded here.
    setHorizontalHeader(new TrendHeader(this));
    setItemDelegate(new TrendDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(std::max(CellWidth, fontMetrics().height() + 4));
    horizontalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setDefaultSectionSize(CellWidth);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows, or all with Ctrl+A, to copy.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// To be called after each change of the model's draws or range. It does nothing while the view has
// no TrendModel.
void TrendView::layOut()
{
    const auto *trend = qobject_cast<const TrendModel *>(model());
    if (!trend)
        return;
    // Spans are tied to row numbers, and the statistics rows move with the range: from 100 draws
    // to 30 they start at row 30, and an old span would merge the wrong cells.
    clearSpans();
    for (const int row : {TrendModel::SpreadRow, TrendModel::WorstMissRow}) {
        for (int position = 0; position < trend->positions(); ++position)
            setSpan(int(trend->drawRows()) + row,
                    TrendModel::FirstCellColumn + position * plans::TrendDigits,
                    1,
                    plans::TrendDigits);
    }
    // Every game's chart is as wide as five positions of CellWidth: a draw of fewer digits has
    // wider cells (and balls as large as its rows allow), not an empty stretch beside its chart.
    const int cellWidth = CellWidth * plans::MaxDrawLength / std::max(1, trend->positions());
    // With five as the longest draw, a three-digit game gets cells of CellWidth * 5 / 3. The lower
    // bound of 1 on the positions avoids a division by zero while there are none.
    for (int column = TrendModel::FirstCellColumn; column < trend->columnCount(); ++column)
        setColumnWidth(column, cellWidth);
    // Wide enough for a nine-digit issue and for the header's 开奖号码 in the fonts in use.
    setColumnWidth(TrendModel::IssueColumn, std::max(IssueWidth, fontMetrics().horizontalAdvance(u"000000000"_s) + 8));
    setColumnWidth(TrendModel::DigitsColumn,
                   std::max(DigitsWidth, horizontalHeader()->fontMetrics().horizontalAdvance(u"开奖号码"_s) + 8));
    // A reset took the current cell away from under the keyboard.
    if (hasFocus())
        startAtTheNewestDraw();
}

void TrendView::focusInEvent(QFocusEvent *event)
{
    // A click chooses its own cell, so only focus by other means needs a start. It is set before
    // the base class runs, which would otherwise pick a current cell itself.
    if (event->reason() != Qt::MouseFocusReason)
        startAtTheNewestDraw();
    QTableView::focusInEvent(event);
}

void TrendView::startAtTheNewestDraw()
{
    const auto *trend = qobject_cast<const TrendModel *>(model());
    // A valid current cell is left alone, so coming back to the chart keeps the user's place.
    if (!trend || trend->drawRows() == 0 || currentIndex().isValid() || !selectionModel())
        return;
    // The newest draw is the last draw row, just above the statistics. NoUpdate moves the
    // keyboard's cell there without selecting the row.
    selectionModel()->setCurrentIndex(model()->index(int(trend->drawRows()) - 1, TrendModel::IssueColumn),
                                      QItemSelectionModel::NoUpdate);
}

void TrendView::paintEvent(QPaintEvent *event)
{
    // The cells come first, so that the lines and balls below lie on top of them.
    QTableView::paintEvent(event);
    const auto *trend = qobject_cast<const TrendModel *>(model());
    if (!trend || trend->drawRows() == 0)
        return;
    const int rows = int(trend->drawRows());
    int top = rowAt(0);
    int bottom = rowAt(viewport()->height() - 1);
    // Either no row is at the top edge, or only statistics rows are in sight; there are no balls
    // to draw.
    if (top < 0 || top >= rows)
        return;
    // The viewport reaches below the last draw, into the statistics or past the table's end, so
    // drawing stops at the last draw.
    if (bottom < 0 || bottom >= rows)
        bottom = rows - 1;
    // One row beyond each edge, so that the lines run on out of sight.
    top = std::max(0, top - 1);
    bottom = std::min(rows - 1, bottom + 1);
    const plans::TrendHistory &history = trend->history();
    const qsizetype first = trend->figures().first;

    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // In viewport coordinates, which already follow scrolling; a row just out of sight gives a
    // point outside the viewport, where the line is clipped.
    const auto centre = [&](int row, int column) {
        return QPointF(columnViewportPosition(column) + columnWidth(column) / 2.0,
                       rowViewportPosition(row) + rowHeight(row) / 2.0);
    };
    for (int position = 0; position < history.positions(); ++position) {
        painter.setPen(QPen(TrendModel::BallColours[std::size_t(position)], 1));
        std::optional<QPointF> previous;
        for (int row = top; row <= bottom; ++row) {
            const qsizetype draw = first + row;
            if (!history.hasDigits(draw)) {
                // A draw without usable digits interrupts the line, so the draws on either side of
                // it are not joined across the gap.
                previous.reset();
                continue;
            }
            const int column =
                TrendModel::FirstCellColumn + position * plans::TrendDigits + history.digit(draw, position);
            const QPointF here = centre(row, column);
            if (previous)
                painter.drawLine(*previous, here);
            previous = here;
        }
    }
    // The smaller side of a cell sets the size, less one pixel as a margin: a cell of 20 by 24
    // gives a radius of 9. One size serves for the whole chart.
    const double radius = std::min(columnWidth(TrendModel::FirstCellColumn), rowHeight(top)) / 2.0 - 1.0;
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter.setFont(font);
    // A second pass, after the lines of all positions, so that no line crosses a ball or its
    // digit.
    for (int row = top; row <= bottom; ++row) {
        const qsizetype draw = first + row;
        if (!history.hasDigits(draw))
            continue;
        for (int position = 0; position < history.positions(); ++position) {
            const int digit = history.digit(draw, position);
            const QPointF here = centre(row, TrendModel::FirstCellColumn + position * plans::TrendDigits + digit);
            // Set again for every ball, because the digit of the previous one left a white pen
            // that would outline this one.
            painter.setPen(Qt::NoPen);
            painter.setBrush(TrendModel::BallColours[std::size_t(position)]);
            painter.drawEllipse(here, radius, radius);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(here.x() - radius, here.y() - radius, 2 * radius, 2 * radius),
                             Qt::AlignCenter,
                             QString::number(digit));
        }
    }
}

} // namespace ui
