#pragma once

#include <memory>

#include <QObject>

#include "history/drawlist.h"

namespace history {

// The draws the program shows, newest first: one list that the grid, the plan record and the trend
// chart follow. Whoever reads the store puts what it read here, and every follower takes the new
// list from the signal. A list once given out never changes, so a follower keeps it for as long as
// it likes and reads it on any thread. No Gui.
class DrawHistory final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawHistory)

public:
    using Draws = std::shared_ptr<const DrawList>;

    explicit DrawHistory(QObject *parent = nullptr);
    ~DrawHistory() override;

    // Null until the store has been read for the first time: until then nothing is known of it.
    const Draws &draws() const
    {
        return m_draws;
    }

    // Whether draws() holds a whole table, rather than only the newest draws of one.
    bool isWhole() const
    {
        return m_draws && m_whole;
    }
    // Whether the whole table is still being read after its newest draws.
    bool isLoading() const
    {
        return m_loading;
    }

    // The whole table in place of the draws before.
    void reset(DrawList draws);
    // The newest draws of a table that holds more, read first so that they can be shown at once;
    // the whole table follows through complete().
    void showNewest(DrawList newest);
    // The whole table, read after its newest draws were shown: where the draws shown are exactly
    // its first ones, the older ones follow them; otherwise the table replaces them.
    void complete(DrawList draws);
    // The whole table could not be read after its newest draws (another program held it): what is
    // shown stays, and the next read tries again.
    void giveUpLoading()
    {
        m_loading = false;
    }

signals:
    // draws() holds another list.
    void drawsReset();
    // draws() holds the same draws followed by older ones, from index first to last.
    void olderDrawsAdded(qsizetype first, qsizetype last);
    // draws() holds another whole table, after a reset or after the newest draws: what a follower
    // that reads every draw waits for.
    void completed();

private:
    Draws m_draws;
    bool m_loading = false;
    bool m_whole = false;
};

} // namespace history
