#pragma once

#include <QString>

#include "plans/planrecord.h"
#include "ui/chartkind.h"

class QCustomPlot;

namespace ui {

// Sets the record window's chart up once: its axes, their round ticks and the legend.
void setUpRecordChart(QCustomPlot &plot);

// Draws one chart of a plan's record, named planName: its running hit rate against the chance
// rate and the 95% band of the hit rate under chance, or its running 盈亏; x is the number of
// judged issues. With no plan the chart is left empty. Its accessible name is its title, its
// description the figures its lines end at.
void fillRecordChart(QCustomPlot &plot, const QString &planName, const plans::PlanTally *plan, ChartKind kind);

} // namespace ui
