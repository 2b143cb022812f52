#include "ui/gridcolumns.h"

#include <algorithm>
#include <numeric>

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace ui::gridcolumns {

namespace {

constexpr int HeaderRow = 0;
constexpr int FirstDrawRow = 1;

// An issue number has nine digits; the drawn digits are five.
const QString NineDigits = u"000000000"_s;
const QString FiveDigits = u"00000"_s;

QChar widestDigit(const QFontMetricsF &metrics)
{
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    return widest;
}

// The texts a column must show whole: its field name, and the texts of the first and the last
// draw rows. The draws are ordered by 序号 descending, so these two hold the greatest and the
// least serial, and no serial between them has more digits than the longer of the two.
QStringList edgeTexts(const QAbstractItemModel &model, int column)
{
    const int rows = model.rowCount();
    QStringList texts;
    for (int row : {HeaderRow, FirstDrawRow, rows - 1}) {
        if (row >= 0 && row < rows)
            texts.append(model.index(row, column).data(Qt::DisplayRole).toString());
    }
    return texts;
}

} // namespace

int cellPadding(const QTableView &grid)
{
    // QTableView gives a cell its column's width less the grid line; the style draws the text
    // inside the cell less PM_FocusFrameHMargin + 1 on either side, and elides it when it is wider.
    const int textMargin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int gridLine = grid.showGrid() ? 1 : 0;
    return 2 * textMargin + gridLine;
}

int widthForTexts(const QFontMetricsF &metrics, int padding, const QStringList &texts)
{
    const QChar widest = widestDigit(metrics);
    qreal textWidth = 0;
    for (QString text : texts) {
        std::replace_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }, widest);
        textWidth = std::max(textWidth, metrics.horizontalAdvance(text));
    }
    return qCeil(textWidth) + padding;
}

QList<int> shareWidth(QList<int> needs, int available)
{
    const int columns = static_cast<int>(needs.size());
    if (columns == 0)
        return needs;
    int excess = std::accumulate(needs.cbegin(), needs.cend(), 0) - std::max(available, 0);
    if (excess <= 0) {
        needs[std::min(int(Digits), columns - 1)] -= excess;
        return needs;
    }
    QList<int> givingWay{Serial};
    for (int column = columns - 1; column > Digits; --column)
        givingWay.append(column);
    givingWay.append({Digits, Issue});
    for (int column : givingWay) {
        if (column >= columns)
            continue;
        const int cut = std::min(needs[column], excess);
        needs[column] -= cut;
        excess -= cut;
    }
    return needs;
}

ColumnFitter::ColumnFitter(QTableView *grid)
    : QObject(grid)
    , m_grid(grid)
{
    QHeaderView *header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // A column that gives way may become narrower than any minimum.
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    follow(grid->model());
}

bool ColumnFitter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // setModel() gives the view a new selection model, as its child, once the model is set.
        if (watched == m_grid && m_grid->model() != m_model) {
            follow(m_grid->model());
            fit();
        }
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Show:
        if (watched == m_grid)
            fit();
        break;
    case QEvent::Resize:
        // The viewport narrows when the vertical scroll bar comes, and widens when it goes.
        if (watched == m_grid->viewport())
            fit();
        break;
    default:
        break;
    }
    return false;
}

void ColumnFitter::follow(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (!model)
        return;
    m_connections = {
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::fit),
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::fit),
        connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::fit),
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ColumnFitter::fit),
        connect(model, &QAbstractItemModel::columnsInserted, this, &ColumnFitter::fit),
        connect(model, &QAbstractItemModel::columnsRemoved, this, &ColumnFitter::fit),
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::fit),
    };
}

void ColumnFitter::fit()
{
    const QAbstractItemModel *model = m_grid->model();
    const int columns = model ? model->columnCount() : 0;
    if (columns == 0)
        return;
    const QFontMetricsF metrics(m_grid->font());
    const int padding = cellPadding(*m_grid);
    QList<int> needs;
    for (int column = 0; column < columns; ++column) {
        QStringList texts = edgeTexts(*model, column);
        if (column == Issue)
            texts.append(NineDigits);
        else if (column == Digits)
            texts.append(FiveDigits);
        needs.append(widthForTexts(metrics, padding, texts));
    }
    const QList<int> widths = shareWidth(needs, m_grid->viewport()->width());
    QHeaderView *header = m_grid->horizontalHeader();
    for (int column = 0; column < columns; ++column)
        header->resizeSection(column, widths.at(column));
}

} // namespace ui::gridcolumns
