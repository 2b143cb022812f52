#include "ui/recordchart.h"

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

using namespace Qt::StringLiterals;

namespace {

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
QCPRange valueRange(const QList<const QList<QPointF> *> &all)
{
    bool any = false;
    QCPRange range(0, 0);
    for (const QList<QPointF> *points : all) {
        for (const QPointF &point : *points) {
            range = any ? QCPRange(std::min(range.lower, point.y()), std::max(range.upper, point.y()))
                        : QCPRange(point.y(), point.y());
            any = true;
        }
    }
    const double margin = std::max(1.0, range.size() * 0.05);
    return {range.lower - margin, range.upper + margin};
}

void addGraph(QCustomPlot &plot, const QString &name, const QList<QPointF> &points, const QColor &colour)
{
    QCPGraph *graph = plot.addGraph();
    graph->setName(name);
    graph->setPen(QPen(colour, 1.5));
    QVector<double> keys;
    QVector<double> values;
    keys.reserve(points.size());
    values.reserve(points.size());
    for (const QPointF &point : points) {
        keys.append(point.x());
        values.append(point.y());
    }
    graph->setData(keys, values, true);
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

} // namespace

void setUpRecordChart(QCustomPlot &plot)
{
    plot.setAntialiasedElements(QCP::aePlottables);
    plot.plotLayout()->insertRow(0);
    auto *head = new QCPLayoutGrid;
    plot.plotLayout()->addElement(0, 0, head);
    plot.plotLayout()->setRowStretchFactor(0, 0.001);
    auto *title = new QCPTextElement(&plot, QString(), QFont(plot.font().family(), plot.font().pointSize() + 1, QFont::Bold));
    head->addElement(0, 0, title);
    plot.axisRect()->insetLayout()->take(plot.legend);
    head->addElement(1, 0, plot.legend);
    head->setRowSpacing(0);
    plot.legend->setFillOrder(QCPLegend::foColumnsFirst);
    plot.legend->setBorderPen(Qt::NoPen);
    plot.legend->setVisible(true);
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
    });
}

void fillRecordChart(QCustomPlot &plot, const RecordContents::Plan *plan, RecordWindow::ChartKind kind)
{
    plot.clearGraphs();
    QCPTextElement *title = titleOf(plot);
    if (!plan) {
        title->setText(QString());
        plot.yAxis->setLabel(QString());
        plot.xAxis->setRange(0, 1);
        plot.yAxis->setRange(0, 1);
        plot.replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    const QString name = plan->summary.value(0);
    QList<const QList<QPointF> *> shown;
    QCPRange values;
    if (kind == RecordWindow::ChartKind::HitRate) {
        title->setText(name + u"：累计命中率与随机命中率"_s);
        addGraph(plot, u"命中率"_s, plan->hitRate, QColor(0, 0, 255));
        addGraph(plot, u"随机命中率"_s, plan->chanceRate, QColor(220, 0, 0));
        shown = {&plan->hitRate, &plan->chanceRate};
        plot.yAxis->setLabel(u"%"_s);
        values = valueRange(shown);
        values = QCPRange(std::max(0.0, values.lower), std::min(100.0, values.upper));
    } else {
        title->setText(name + u"：累计盈亏"_s);
        addGraph(plot, u"盈亏"_s, plan->profit, QColor(0, 128, 0));
        shown = {&plan->profit};
        plot.yAxis->setLabel(u"元"_s);
        values = valueRange(shown);
    }
    const double lastX = shown.constFirst()->isEmpty() ? 1.0 : shown.constFirst()->constLast().x();
    plot.xAxis->setRange(0, std::max(1.0, lastX));
    plot.yAxis->setRange(values);
    // Drawn once the window is laid out, however often it is filled before.
    plot.replot(QCustomPlot::rpQueuedReplot);
}
