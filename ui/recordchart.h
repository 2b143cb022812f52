#pragma once

#include "ui/recordwindow.h"

class QCustomPlot;

// Sets the record window's chart up once: its axes, their round ticks and the legend.
void setUpRecordChart(QCustomPlot &plot);

// Draws one chart of a plan's record: its running hit rate against the chance rate, or its
// running 盈亏. With no plan the chart is left empty.
void fillRecordChart(QCustomPlot &plot, const RecordContents::Plan *plan, RecordWindow::ChartKind kind);
