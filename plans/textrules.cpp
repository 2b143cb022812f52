#include "plans/textrules.h"

#include <cmath>
#include <limits>

#include <QLocale>
#include <QStringEncoder>

namespace plans {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isPlainDecimal(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype integerStart = i;
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i;
    if (i == integerStart)
        return false;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        const qsizetype fractionStart = i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i;
        if (i == fractionStart)
            return false;
    }
    return i == text.size();
}

} // namespace

QString firstChars(const QString &text, qsizetype n)
{
    return n <= 0 ? QString() : text.first(std::min(n, text.size()));
}

QString lastChars(const QString &text, qsizetype n)
{
    return n <= 0 ? QString() : text.last(std::min(n, text.size()));
}

double numericValue(const QString &text)
{
    if (!isPlainDecimal(text))
        return 0;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // Only a number too large for a double fails here; it counts like any other non-number.
    return ok && std::isfinite(value) ? value : 0;
}

qint64 integerValue(const QString &text)
{
    const double value = std::trunc(numericValue(text));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double Limit = 9223372036854775808.0;
    if (value >= Limit)
        return std::numeric_limits<qint64>::max();
    if (value < -Limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

QString decimalText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0.0, which has no sign of its own
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QByteArray toGbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

} // namespace plans
