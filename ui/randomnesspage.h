#pragma once

#include <QWidget>

#include "plans/game.h"
#include "plans/randomness.h"
#include "plans/trendstats.h"

class QLabel;
class QTableWidget;

namespace ui {

// The page "随机性检验" of 开奖走势: the tests of plans/randomness.h on the chosen range, one row
// a test and position, under the one line that says what they found, over a few sentences that say
// what each test looks for. The window tells it the range; it computes the tests and lays them out.
class RandomnessPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RandomnessPage)

public:
    // The table's columns, in order.
    static const QStringList ColumnNames;
    enum Column
    {
        TestColumn,
        PositionColumn,
        StatisticColumn,
        PColumn,
        AdjustedPColumn,
        MinimumColumn,
        VerdictColumn,
    };

    explicit RandomnessPage(QWidget *parent = nullptr);

    // The tests of the newest length draws of history, the game's, the range named as range says.
    void
    showTests(const plans::Game &game, const plans::TrendHistory &history, qsizetype length, plans::BatteryRange range);

    QTableWidget *table() const
    {
        return m_table;
    }
    QLabel *summary() const
    {
        return m_summary;
    }
    QLabel *help() const
    {
        return m_help;
    }

private:
    void explain(const plans::Game &game);

    const plans::Game *m_explained = nullptr;
    QLabel *m_summary = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_help = nullptr;
};

// What the test looks for, in a player's words; for 一期之内 the classes of the game's draws with
// their chances.
QString randomnessTestHelp(const plans::Game &game, plans::RandomnessTest test);

} // namespace ui
