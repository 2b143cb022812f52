#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>
#include <QtGlobal>

#include "history/drawrecord.h"

namespace history {

// The draws of the table in the order they were read (DrawStore::load(): newest first), with the table's
// field names. Compact for a large history: 序号 and 期号 as 32-bit arrays, every 开奖号码 in one
// UTF-8 arena, so a million draws take about 17 MB. Indexable, so a caller can walk it either
// way: at(size() - 1) is the oldest draw.
class DrawList
{
public:
    // The fields of a draw by their position, in the grid as in the table.
    enum Field
    {
        SerialField = 0,
        IssueField = 1,
        DigitsField = 2
    };

    // The table's field names in the file's order; empty when the table could not be read.
    const QStringList &fieldNames() const
    {
        return m_fieldNames;
    }
    void setFieldNames(const QStringList &names)
    {
        m_fieldNames = names;
    }

    qsizetype size() const
    {
        return qsizetype(m_serials.size());
    }
    bool isEmpty() const
    {
        return m_serials.empty();
    }

    qint32 serial(qsizetype i) const
    {
        return m_serials[std::size_t(i)];
    }
    qint32 issue(qsizetype i) const
    {
        return m_issues[std::size_t(i)];
    }
    QString digits(qsizetype i) const;
    // The same text as it lies in the arena, valid while the list is unchanged.
    QUtf8StringView digitsUtf8(qsizetype i) const;
    DrawRecord at(qsizetype i) const;
    // A field of draw i as the grid shows it: 序号 and 期号 in decimal, 开奖号码 unchanged. Empty
    // past the last draw and past the table's own fields.
    QString fieldText(qsizetype i, int field) const;

    void reserve(qsizetype draws, qsizetype digitBytes);
    // digits is UTF-8. Should the arena outgrow 2 GiB, further texts are stored empty.
    void append(qint32 serial, qint32 issue, QByteArrayView digits);
    void append(const DrawRecord &draw);
    // Gives back what reserve() or growth left unused.
    void squeeze();
    // The same draws and field names in another order: order holds every index once.
    DrawList reordered(const QList<qsizetype> &order) const;

    // Heap bytes held by the arrays and the arena.
    qsizetype memoryBytes() const;

private:
    QStringList m_fieldNames;
    // Standard containers: a load appends a million draws, and their appends are the cheapest.
    std::vector<qint32> m_serials;
    std::vector<qint32> m_issues;
    std::vector<qint32> m_digitsEnd; // end of each text in m_digits; it starts where the one before ends
    std::string m_digits;
};

} // namespace history
