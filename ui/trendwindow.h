#pragma once

#include <array>
#include <optional>

#include <QStringList>
#include <QWidget>

#include "history/drawhistory.h"
#include "plans/plancalculator.h"
#include "plans/trendstats.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QTabWidget;

namespace ui {

class RandomnessPage;
class Sharing;
class TrendModel;
class TrendView;

// The window "开奖走势": the basic chart of the newest draws with its statistics rows and each
// position's check against fair draws, the 二星遗漏 page of the pairs' current 遗漏 with the
// chosen plan's pairs outlined, and the 随机性检验 page of the chosen range's tests against fair
// draws (worked out when the page is shown). It takes its shape from the game it follows (its positions, the
// characters of its pairs, its issues), shows the figures of plans/trendstats.h for the draws it is
// given and computes nothing else. It remembers its size and its range in the user's own
// settings, as the record window does, the same for every game.
class TrendWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrendWindow)

public:
    enum class Range
    {
        Last30,
        Last50,
        Last100,
        Last200,
        NewestDay, // the draws of the newest stored draw's day, for a game whose issues name days
        All,
    };
    // Every range's name, in the order of Range.
    static const QStringList RangeNames;
    static constexpr Range DefaultRange = Range::Last100;
    // The lengths of 最近30期 ... 最近200期, in that order.
    static constexpr std::array<qint64, 4> FixedRangeLengths = {30, 50, 100, 200};
    static const QStringList PlanNames;
    static constexpr QSize DefaultSize{1080, 720};
    // A pair's outline, in the pair tables' cells: whether the chosen plan bets on it.
    static constexpr int OutlineRole = Qt::UserRole + 1;

    // In the shape of 重庆时时彩 until it follows a game.
    explicit TrendWindow(QWidget *parent = nullptr);
    // Remembers the size and the range of a window that was placed.
    ~TrendWindow() override;

    // As the record window: the remembered size, shrunk to the free area of owner's screen and
    // centred over owner as far as it allows. Chooses the remembered range, or the default where
    // the game shown does not offer it.
    void placeOver(const QWidget *owner);

    // The ranges the selector offers for the game, in the order of Range: 最新一天 only where the
    // game's issues name the day of the draw.
    static QList<Range> rangesOf(const plans::Game &game);

    // Shows the history's draws, the game's, from now on, and each whole table it holds later, in
    // the game's shape: its positions in the chart, its pairs' characters in the 二星遗漏 tables,
    // its issues and its ranges. Called again (for another game, or the same), it follows only
    // that history in that game's shape; until the history is whole it shows no draws. Another
    // game forgets the plans given, which were the other game's.
    void follow(const history::DrawHistory &history, const plans::Game &game);
    // The draws the grid shows (newest first), of the game followed. The chosen range stays; the
    // chart scrolls to the newest draw.
    void setDraws(history::DrawHistory::Draws draws);
    // The plans the plan boxes show; until they are given no pair is outlined.
    void setPendingPlans(const plans::Derivation &shown);

    // A range the game does not offer chooses the default.
    void chooseRange(Range range);
    Range chosenRange() const;
    // The plan (in the order of the plan boxes) whose pairs are outlined.
    void choosePlan(int plan);
    int chosenPlan() const;
    // How many draws a range holds in the draws given last.
    qsizetype rangeLength(Range range) const;

    const plans::Game &game() const
    {
        return *m_game;
    }
    TrendView *chart() const;
    const TrendModel &model() const;
    QTableWidget *pairTable(plans::Pair pair) const;
    QTabWidget *pages() const;
    RandomnessPage *randomnessPage() const;
    // 保存图片, 复制 and 打印 on the chart and the tables.
    Sharing *sharing() const
    {
        return m_sharing;
    }

private:
    // Above a printed page: the game, the window, the page, the range and its issues, today; and
    // a picture's suggested file name.
    QString caption(const QString &page) const;
    QString pictureName(const QString &page) const;
    static qsizetype lengthIn(Range range, const plans::TrendHistory &history);
    // The range selector and the pair tables' names in the shape of m_game.
    void takeTheGamesShape();
    void showRange();
    // The chart and the 二星遗漏 tables for the chosen range.
    void showChartRange();
    void showNewestDay();
    void showPairs();
    // The 随机性检验 page for the chosen range, at once where it is shown, else when it is.
    void showRandomness();
    void remember() const;

    const plans::Game *m_game = &plans::DefaultGame;
    QMetaObject::Connection m_following;
    std::optional<plans::Derivation> m_pendingPlans;
    bool m_placed = false;
    TrendModel *m_model = nullptr;
    TrendView *m_chart = nullptr;
    QComboBox *m_rangeChoice = nullptr;
    QComboBox *m_planChoice = nullptr;
    QTabWidget *m_pages = nullptr;
    QLabel *m_expectedLine = nullptr;
    std::array<QTableWidget *, 2> m_pairTables{};
    std::array<QLabel *, 2> m_pairTitles{};
    QLabel *m_pairSummary = nullptr;
    QLabel *m_pairWorstLine = nullptr;
    RandomnessPage *m_randomness = nullptr;
    bool m_randomnessShown = false;
    // A range was chosen while the 随机性检验 page was in front: the chart and the 二星遗漏
    // tables show it when one of them comes to the front.
    bool m_chartBehind = false;
    Sharing *m_sharing = nullptr;
};

} // namespace ui
