#include "ui/recordchart.h"

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

#include "plans/recordfigures.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

const QString BandName = u"随机95%范围"_s;
const QString BandLayer = u"band"_s;
const QColor BandColour(220, 0, 0, 40);

// One line of a chart: its points' x and y.
struct Line
{
    QVector<double> keys;
    QVector<double> values;
};

Line chartLine(const plans::PlanTally &tally, double (*value)(const plans::RecordPoint &))
{
    Line line;
    line.keys.reserve(tally.series.size());
    line.values.reserve(tally.series.size());
    for (const plans::RecordPoint &point : tally.series) {
        line.keys.append(double(point.judged));
        line.values.append(value(point));
    }
    return line;
}

double hitPercent(const plans::RecordPoint &point)
{
    return point.hitRate * 100.0;
}

double chancePercent(const plans::RecordPoint &point)
{
    return point.chanceRate * 100.0;
}

double bandLowPercent(const plans::RecordPoint &point)
{
    return plans::chanceBand(point).low * 100.0;
}

double bandHighPercent(const plans::RecordPoint &point)
{
    return plans::chanceBand(point).high * 100.0;
}

double profitYuan(const plans::RecordPoint &point)
{
    return double(point.profit);
}

// The x axis counts judged issues: its ticks are whole numbers (1, 2, 5, 10, 20, 25, 50 ...).
class WholeNumberTicker final : public QCPAxisTicker
{
protected:
    double getTickStep(const QCPRange &range) override
    {
        return std::max(1.0, std::floor(QCPAxisTicker::getTickStep(range)));
    }
};

// The range of the series' values, widened a little so that a flat line does not sit on an edge.
QCPRange valueRange(const QList<Line> &lines)
{
    bool any = false;
    QCPRange range(0, 0);
    for (const Line &line : lines) {
        for (const double y : line.values) {
            range = any ? QCPRange(std::min(range.lower, y), std::max(range.upper, y)) : QCPRange(y, y);
            any = true;
        }
    }
    const double margin = std::max(1.0, range.size() * 0.05);
    return {range.lower - margin, range.upper + margin};
}

void addGraph(QCustomPlot &plot, const QString &name, const Line &line, const QColor &colour)
{
    QCPGraph *graph = plot.addGraph();
    graph->setName(name);
    graph->setPen(QPen(colour, 1.5));
    graph->setData(line.keys, line.values, true);
}

// The 95% band of the hit rate under chance: a light fill of the chance line's colour between
// its bounds, under the lines, with one entry in the legend.
void addBand(QCustomPlot &plot, const Line &low, const Line &high)
{
    QCPGraph *lowGraph = plot.addGraph();
    lowGraph->setName(BandName);
    lowGraph->setLayer(BandLayer);
    lowGraph->setPen(Qt::NoPen);
    lowGraph->setData(low.keys, low.values, true);
    lowGraph->removeFromLegend();
    QCPGraph *highGraph = plot.addGraph();
    highGraph->setName(BandName);
    highGraph->setLayer(BandLayer);
    highGraph->setPen(Qt::NoPen);
    highGraph->setBrush(BandColour);
    highGraph->setChannelFillGraph(lowGraph);
    highGraph->setData(high.keys, high.values, true);
}

// Above the plot: the title, and the legend below it, where it hides no line.
QCPLayoutGrid *headOf(QCustomPlot &plot)
{
    return qobject_cast<QCPLayoutGrid *>(plot.plotLayout()->element(0, 0));
}

QCPTextElement *titleOf(QCustomPlot &plot)
{
    return qobject_cast<QCPTextElement *>(headOf(plot)->element(0, 0));
}

// About one x tick per 70 pixels, so that the labels of large issue counts never touch.
void fitTickCount(QCustomPlot &plot)
{
    plot.xAxis->ticker()->setTickCount(std::max(2, (plot.width() - 60) / 70));
}

// The legend in one row, or in two where its fonts make one row wider than the chart.
void fitLegend(QCustomPlot &plot)
{
    plot.legend->setWrap(0);
    if (plot.legend->minimumOuterSizeHint().width() > plot.width())
        plot.legend->setWrap(2);
}

// What a screen reader says of the chart, which it cannot see: its title, or 图表 (the word beside
// the chart's choice) while it is empty, and the figures its lines end at.
void describeChart(QCustomPlot &plot, const QString &title, const QString &figures)
{
    plot.setAccessibleName(title.isEmpty() ? u"图表"_s : title);
    plot.setAccessibleDescription(figures);
}

QString endFigures(const plans::PlanTally &plan, ChartKind kind)
{
    if (plan.judged == 0)
        return u"还没有判过的期。"_s;
    if (kind == ChartKind::HitRate) {
        return u"已判%1期，命中率%2，随机命中率%3。"_s.arg(
            QString::number(plan.judged), plans::rateText(plan.hitRate()), plans::rateText(plan.chanceRate()));
    }
    return u"已判%1期，累计盈亏%2元。"_s.arg(QString::number(plan.judged), QString::number(plan.profit()));
}

} // namespace

void setUpRecordChart(QCustomPlot &plot)
{
    plot.setAntialiasedElements(QCP::aePlottables);
    plot.addLayer(BandLayer, plot.layer(u"grid"_s), QCustomPlot::limAbove);
    plot.plotLayout()->insertRow(0);
    auto *head = new QCPLayoutGrid;
    plot.plotLayout()->addElement(0, 0, head);
    plot.plotLayout()->setRowStretchFactor(0, 0.001);
    plot.plotLayout()->setRowSpacing(0);
    auto *title =
        new QCPTextElement(&plot, QString(), QFont(plot.font().family(), plot.font().pointSize() + 1, QFont::Bold));
    head->addElement(0, 0, title);
    plot.axisRect()->insetLayout()->take(plot.legend);
    head->addElement(1, 0, plot.legend);
    head->setRowSpacing(0);
    plot.legend->setFillOrder(QCPLegend::foColumnsFirst);
    plot.legend->setBorderPen(Qt::NoPen);
    // Small enough that the three entries of the hit rate chart fit the chart at its narrowest.
    plot.legend->setIconSize(20, 12);
    plot.legend->setIconTextPadding(4);
    plot.legend->setColumnSpacing(6);
    plot.legend->setMargins(QMargins(4, 1, 4, 1));
    plot.legend->setVisible(true);
    describeChart(plot, QString(), QString());
    plot.xAxis->setLabel(u"已判期数"_s);
    plot.xAxis->setTicker(QSharedPointer<WholeNumberTicker>::create());
    // Whole numbers in full ("-1250000", never "-1.25e+06"), fractions without trailing noise.
    for (QCPAxis *axis : {plot.xAxis, plot.yAxis}) {
        axis->setNumberFormat(u"g"_s);
        axis->setNumberPrecision(10);
        axis->ticker()->setTickStepStrategy(QCPAxisTicker::tssReadability);
    }
    QObject::connect(&plot, &QCustomPlot::beforeReplot, &plot, [&plot] {
        fitTickCount(plot);
        fitLegend(plot);
    });
}

void fillRecordChart(QCustomPlot &plot, const QString &planName, const plans::PlanTally *plan, ChartKind kind)
{
    plot.clearGraphs();
    QCPTextElement *title = titleOf(plot);
    if (!plan) {
        title->setText(QString());
        describeChart(plot, QString(), QString());
        plot.yAxis->setLabel(QString());
        plot.xAxis->setRange(0, 1);
        plot.yAxis->setRange(0, 1);
        plot.replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    QList<Line> shown;
    QCPRange values;
    if (kind == ChartKind::HitRate) {
        title->setText(planName + u"：累计命中率与随机命中率"_s);
        shown = {chartLine(*plan, hitPercent),
                 chartLine(*plan, chancePercent),
                 chartLine(*plan, bandLowPercent),
                 chartLine(*plan, bandHighPercent)};
        addGraph(plot, u"命中率"_s, shown.at(0), QColor(0, 0, 255));
        addGraph(plot, u"随机命中率"_s, shown.at(1), QColor(220, 0, 0));
        addBand(plot, shown.at(2), shown.at(3));
        plot.yAxis->setLabel(u"%"_s);
        values = valueRange(shown);
        values = QCPRange(std::max(0.0, values.lower), std::min(100.0, values.upper));
    } else {
        title->setText(planName + u"：累计盈亏"_s);
        shown = {chartLine(*plan, profitYuan)};
        addGraph(plot, u"盈亏"_s, shown.at(0), QColor(0, 128, 0));
        plot.yAxis->setLabel(u"元"_s);
        values = valueRange(shown);
    }
    describeChart(plot, title->text(), endFigures(*plan, kind));
    const double lastX = shown.constFirst().keys.isEmpty() ? 1.0 : shown.constFirst().keys.constLast();
    plot.xAxis->setRange(0, std::max(1.0, lastX));
    plot.yAxis->setRange(values);
    // Drawn once the window is laid out, however often it is filled before.
    plot.replot(QCustomPlot::rpQueuedReplot);
}

} // namespace ui
