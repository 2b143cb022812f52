#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "history/drawrecord.h"

namespace tools {

// Draw-chart pages as the site serves them, in GBK, for every test and benchmark that needs one.

QByteArray gbkBytes(const QString &text);

// One row's three cells, each opened by "<td >", with exactly these bytes in them and between them.
QByteArray drawRowCells(const QByteArray &serial,
                        const QByteArray &issue,
                        const QByteArray &digits,
                        const QByteArray &between = {});

struct DrawChartStyle
{
    // The third cell as the chart site writes it: 20 bytes of markup, then the digits backwards
    // (bytes 21 to 25), then more markup. Otherwise the cell holds the digits alone.
    bool siteDigits = false;
    // Cells with attributes after each row's three, which are no rows.
    int otherCells = 0;
    QString title = QStringLiteral("重庆时时彩二星走势图");
    // Markup between the page's opening and the table.
    QString preamble = {};
};

// A GBK page with its title, the preamble and one table row per draw, in the order given, cells on lines
// of their own.
QByteArray drawChartPage(const QList<history::DrawRecord> &rows, const DrawChartStyle &style = {});

} // namespace tools
