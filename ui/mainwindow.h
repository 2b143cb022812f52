#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

namespace history {
class DrawList;
}

class QAbstractScrollArea;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace ui {

class HistoryModel;

// The program's only window: the button band, the history grid, the plan pages with the about
// box, the banner, and the hidden edit boxes that serve as work fields. It holds no logic; the
// controller drives it and listens to its signals. Every control carries its given name as
// objectName.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    static constexpr int ClientWidth = 656;
    static constexpr int ClientHeight = 470;

    MainWindow(const QString &contactNumber, const QString &contactEmail, QWidget *parent = nullptr);

    // Work fields and plan boxes, by the names in ui/fieldnames.h. A work field gives back
    // exactly the text written into it. Plan boxes take CR LF texts; they show one line per break
    // and give the same text back.
    QString fieldText(QStringView name) const;
    void setFieldText(QStringView name, const QString &text);

    // The four plan boxes, in the order of their pages.
    static QStringList planBoxNames();

    // The grid shows these draws from now on; the list must outlive the window, and whoever
    // changes it calls showDraws() again before the next event is served.
    void showDraws(const history::DrawList &draws);
    void showDraws(history::DrawList &&) = delete;
    // What the grid shows.
    const HistoryModel &historyModel() const;

    QTableView *grid() const;
    QPushButton *refreshButton() const;
    QPushButton *computeButton() const;
    QPushButton *instructionsButton() const;
    QPushButton *afterSalesButton() const;
    QPushButton *buyButton() const;
    QTimer *countdownTimer() const;
    QTabWidget *planPages() const;

    static QString idleTitle();

    // Maps the face names the window asks for to the installed CJK fonts.
    static void installFontSubstitutions();

signals:
    // Emitted once, after the window has been painted for the first time.
    void firstPainted();
    // The user asked to close the window. It stays open: the listener asks the close question
    // and ends the program itself.
    void closeRequested();
    // The record item of a context menu: plan is the index of the plan box whose menu it was (in
    // the order of planBoxNames()), -1 for the grid's menu.
    void planRecordRequested(int plan);
    // The grid's menu items for draw files, and a file dropped onto the grid (its local path),
    // emitted once the drop has ended.
    void importRequested();
    void exportRequested();
    void fileDropped(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The plan boxes and the grid, by right click and by the menu key.
    void offerContextMenu(QAbstractScrollArea *owner);
    void showContextMenu(QAbstractScrollArea *owner, const QPoint &globalPos);

    void buildBand();
    void buildPlanPages();
    void buildAboutPage(const QString &contactNumber, const QString &contactEmail);
    void buildGrid();
    void buildBottom();
    void buildWorkFields();

    QHash<QString, QLineEdit *> m_workFields;
    QHash<QString, QPlainTextEdit *> m_planBoxes;
    HistoryModel *m_history = nullptr;
    QTableView *m_grid = nullptr;
    QTabWidget *m_pages = nullptr;
    QTimer *m_countdownTimer = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_computeButton = nullptr;
    QPushButton *m_instructionsButton = nullptr;
    QPushButton *m_afterSalesButton = nullptr;
    QPushButton *m_buyButton = nullptr;
    bool m_painted = false;
};

} // namespace ui
