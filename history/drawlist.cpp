#include "history/drawlist.h"

#include <limits>

namespace history {

QUtf8StringView DrawList::digitsUtf8(qsizetype i) const
{
    const qint32 start = i == 0 ? 0 : m_digitsEnd.at(i - 1);
    return QUtf8StringView(m_digits.constData() + start, m_digitsEnd.at(i) - start);
}

QString DrawList::digits(qsizetype i) const
{
    return digitsUtf8(i).toString();
}

DrawRecord DrawList::at(qsizetype i) const
{
    return {serial(i), issue(i), digits(i)};
}

void DrawList::reserve(qsizetype draws, qsizetype digitBytes)
{
    m_serials.reserve(draws);
    m_issues.reserve(draws);
    m_digitsEnd.reserve(draws);
    m_digits.reserve(digitBytes);
}

void DrawList::append(qint32 serial, qint32 issue, QByteArrayView digits)
{
    m_serials.append(serial);
    m_issues.append(issue);
    if (m_digits.size() + digits.size() <= std::numeric_limits<qint32>::max()) {
        m_digits.append(digits);
    }
    m_digitsEnd.append(static_cast<qint32>(m_digits.size()));
}

void DrawList::append(const DrawRecord &draw)
{
    append(draw.serial, draw.issue, draw.digits.toUtf8());
}

void DrawList::squeeze()
{
    m_serials.squeeze();
    m_issues.squeeze();
    m_digitsEnd.squeeze();
    m_digits.squeeze();
}

DrawList DrawList::reordered(const QList<qsizetype> &order) const
{
    DrawList result;
    result.m_fieldNames = m_fieldNames;
    result.reserve(order.size(), m_digits.size());
    for (const qsizetype i : order) {
        result.append(serial(i), issue(i), digitsUtf8(i));
    }
    return result;
}

qsizetype DrawList::memoryBytes() const
{
    return (m_serials.capacity() + m_issues.capacity() + m_digitsEnd.capacity()) * qsizetype(sizeof(qint32))
           + m_digits.capacity();
}

} // namespace history
