#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

// The program's only window: the button band, the history grid, the plan pages with the about
// box, the banner, and the hidden edit boxes that serve as work fields. It holds no logic; the
// controller drives it. Every control carries its given name as objectName.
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildBand();
    void buildPlanPages();
    void buildAboutPage(const QString &contactNumber, const QString &contactEmail);
    void buildGrid();
    void buildBottom();
    void buildWorkFields();

    QHash<QString, QLineEdit *> m_workFields;
    QHash<QString, QPlainTextEdit *> m_planBoxes;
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
