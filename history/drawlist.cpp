/*
 * Stores draws as parallel arrays, entry i of each belonging to draw i, with their texts back to
 * back in one string. Both append() overloads end in the one that grows the arrays together. Texts
 * are read back through digitsUtf8(), which doesn't check its index.
 */
#include "history/drawlist.h"

#include <limits>

namespace history {

QUtf8StringView DrawList::digitsUtf8(qsizetype i) const
{
    // After "90544" and "123" the ends are 5 and 8, so draw 1 starts at 5 and has 3 bytes.
    const qint32 start = i == 0 ? 0 : m_digitsEnd[std::size_t(i - 1)];
    return QUtf8StringView(m_digits.data() + start, m_digitsEnd[std::size_t(i)] - start);
}

QString DrawList::digits(qsizetype i) const
{
    return digitsUtf8(i).toString();
}

DrawRecord DrawList::at(qsizetype i) const
{
    return {serial(i), issue(i), digits(i)};
}

QString DrawList::fieldText(qsizetype i, int field) const
{
    if (i < 0 || i >= size() || field < 0 || field >= m_fieldNames.size()) {
        return {};
    }
    switch (field) {
    case SerialField:
        return QString::number(serial(i));
    case IssueField:
        return QString::number(issue(i));
    case DigitsField:
        return digits(i);
    default:
        // A table field beyond the three kept here gives an empty string, not the null one
        // returned for positions out of range.
        return QStringLiteral("");
    }
}

void DrawList::reserve(qsizetype draws, qsizetype digitBytes)
{
    m_serials.reserve(std::size_t(draws));
    m_issues.reserve(std::size_t(draws));
    m_digitsEnd.reserve(std::size_t(draws));
    m_digits.reserve(std::size_t(digitBytes));
}

void DrawList::append(qint32 serial, qint32 issue, QByteArrayView digits)
{
    m_serials.push_back(serial);
    m_issues.push_back(issue);
    // Ends are 32-bit. A text left out still gets an end, equal to the previous one, so later
    // indexes stay aligned.
    if (qsizetype(m_digits.size()) + digits.size() <= std::numeric_limits<qint32>::max()) {
        m_digits.append(digits.data(), std::size_t(digits.size()));
    }
    m_digitsEnd.push_back(static_cast<qint32>(m_digits.size()));
}

void DrawList::append(const DrawRecord &draw)
{
    append(draw.serial, draw.issue, draw.digits.toUtf8());
}

void DrawList::squeeze()
{
    m_serials.shrink_to_fit();
    m_issues.shrink_to_fit();
    m_digitsEnd.shrink_to_fit();
    m_digits.shrink_to_fit();
}

DrawList DrawList::reordered(const QList<qsizetype> &order) const
{
    DrawList result;
    result.m_fieldNames = m_fieldNames;
    result.reserve(order.size(), qsizetype(m_digits.size()));
    for (const qsizetype i : order) {
        result.append(serial(i), issue(i), digitsUtf8(i));
    }
    return result;
}

qsizetype DrawList::memoryBytes() const
{
    // Counts capacity, so unused room shows until squeeze(); field names are left out.
    return qsizetype((m_serials.capacity() + m_issues.capacity() + m_digitsEnd.capacity()) * sizeof(qint32)
                     + m_digits.capacity());
}

} // namespace history
