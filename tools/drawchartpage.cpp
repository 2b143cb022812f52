/*
 * Builds a draw-chart page as GBK bytes. Text goes through gbkBytes, while the markup around the
 * cells is joined on as ASCII bytes, which GBK leaves unchanged, so drawChartPage can mix both in
 * one array without a second conversion.
 */
#include "tools/drawchartpage.h"

#include <algorithm>

#include <QStringEncoder>

using namespace Qt::StringLiterals;
using history::DrawRecord;

namespace tools {

QByteArray gbkBytes(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray
drawRowCells(const QByteArray &serial, const QByteArray &issue, const QByteArray &digits, const QByteArray &between)
{
    return "<td >"_ba + serial + "</td>"_ba + between + "<td >"_ba + issue + "</td>"_ba + between + "<td >"_ba + digits
           + "</td>"_ba;
}

QByteArray drawChartPage(const QList<DrawRecord> &rows, const DrawChartStyle &style)
{
    QByteArray page =
        gbkBytes(u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"_s % u"<title>"_s
                 % style.title % u"</title></head><body>\r\n"_s % style.preamble % u"<table>\r\n"_s);
    for (const DrawRecord &row : rows) {
        QByteArray digits = gbkBytes(row.digits);
        if (style.siteDigits) {
            // Reversing bytes reverses the characters only while each one takes a single byte in
            // GBK, as ASCII digits do: "12345" becomes "54321".
            std::reverse(digits.begin(), digits.end());
            digits = "<span class=\"d\">abcd"_ba + digits + "</span>"_ba;
        }
        page +=
            "<tr>"_ba + drawRowCells(QByteArray::number(row.serial), QByteArray::number(row.issue), digits, "\r\n"_ba);
        // Serial 18 with three other cells gives 8, 9 and 0.
        for (int cell = 0; cell < style.otherCells; ++cell)
            page += "<td class=\"z\">"_ba + QByteArray::number((row.serial + cell) % 10) + "</td>"_ba;
        page += "</tr>\r\n"_ba;
    }
    return page + "</table></body></html>\r\n"_ba;
}

} // namespace tools
