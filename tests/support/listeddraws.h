#pragma once

#include <type_traits>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "plans/planrecord.h"

namespace support {

// Draws written as "issue digits", oldest first. Text is how the digits are held: QString, or
// QByteArray for UTF-8 bytes, the way a byte arena hands them out.
template <typename Text> class ListedDrawsOf final : public plans::DrawSequence
{
public:
    explicit ListedDrawsOf(const QStringList &draws)
    {
        for (const QString &draw : draws) {
            const qsizetype space = draw.indexOf(u' ');
            m_issues.append(draw.left(space).toInt());
            if constexpr (std::is_same_v<Text, QByteArray>)
                m_digits.append(draw.mid(space + 1).toUtf8());
            else
                m_digits.append(draw.mid(space + 1));
        }
    }

    qsizetype size() const override
    {
        return m_issues.size();
    }

    plans::RecordDraw at(qsizetype index) const override
    {
        return {m_issues.at(index), m_digits.at(index)};
    }

private:
    QList<qint32> m_issues;
    QList<Text> m_digits;
};

using ListedDraws = ListedDrawsOf<QString>;

} // namespace support
