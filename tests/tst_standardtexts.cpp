/*
 * Builds the real window for each test and compares the Chinese texts of its message boxes and of
 * the edit boxes' context menus with fixed wording. The translation is installed once, before the
 * first window exists. Message boxes are answered by a timer-driven helper that works from
 * whichever event loop is running, so a box that blocks its caller still gets closed. The helper
 * records what each box showed, and the test compares the last record.
 */
#include <memory>
#include <optional>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/controller.h"
#include "tests/support/windowfixture.h"
#include "ui/mainwindow.h"
#include "ui/qtplatform.h"

using namespace Qt::StringLiterals;
using ui::installQtChineseTranslation;
using ui::MainWindow;
using ui::ProgramName;

namespace {

// Holds copies of the texts, because the box itself may be gone by the time the test compares
// them.
struct SeenBox
{
    QString title;
    QString text;
    QStringList buttons; // OK first, then Cancel if the box has one
};

// Answers every message box that opens, Cancel where there is one and OK otherwise, after noting
// what it showed.
class BoxAnswerer final : public QObject
{
public:
    BoxAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::look);
        m_timer.start(10);
    }

    QList<SeenBox> seen;

private:
    void look()
    {
        // Gives null when no modal widget is open or when it is not a message box; the next tick
        // then looks again.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box can stay open for several ticks after it was noted. This check keeps it from being
        // recorded or clicked twice.
        if (!box || box == m_answered)
            return;
        m_answered = box;
        SeenBox noted{box->windowTitle(), box->text(), {}};
        for (const QMessageBox::StandardButton which : {QMessageBox::Ok, QMessageBox::Cancel}) {
            if (QAbstractButton *button = box->button(which))
                noted.buttons << button->text();
        }
        seen << noted;
        QAbstractButton *answer =
            box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel) : box->button(QMessageBox::Ok);
        // Queued, so the click that closes the box runs only after look() has returned.
        QMetaObject::invokeMethod(answer, &QAbstractButton::click, Qt::QueuedConnection);
    }

    QTimer m_timer;
    // Becomes null when the box is destroyed, so a later box at the same address is not taken for
    // the one already answered.
    QPointer<QMessageBox> m_answered;
};

} // namespace

// Qt's own texts on the real window, with the real message boxes, read in Chinese.
class TestStandardTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void messageBoxes_data();
    void messageBoxes();
    void planBoxMenuIsChinese();

private:
    std::optional<support::WindowFixture> m_app;
};

void TestStandardTexts::initTestCase()
{
    // As main() does.
    QApplication::setApplicationName(ProgramName);
    QVERIFY(installQtChineseTranslation(*qApp));
}

// Runs before every data row as well, so each row starts with a new window and gets its own
// start-up note.
void TestStandardTexts::init()
{
    m_app.emplace();
    QVERIFY(m_app->isValid());
    m_app->useQtMessageBoxes();
    m_app->build();
}

void TestStandardTexts::cleanup()
{
    m_app.reset();
}

void TestStandardTexts::messageBoxes_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("start-up note") << u"start"_s << u"  更新成功"_s << QString() << QStringList{u"确定"_s};
    QTest::newRow("after-sales note") << u"after-sales"_s << u"连接数据失败..."_s << QString()
                                      << QStringList{u"确定"_s};
    QTest::newRow("close question") << u"close"_s << u"   关   闭  "_s << u"云鹊重庆时时彩二星 V2.0"_s
                                    << QStringList{u"确定"_s, u"取消"_s};
}

void TestStandardTexts::messageBoxes()
{
    QFETCH(QString, trigger);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);

    // Must exist before start(), which brings up the first box.
    BoxAnswerer answerer;
    m_app->controller().start();
    // The start-up note has to be recorded before the trigger, or the count below could not tell
    // the two boxes apart.
    QTRY_COMPARE(answerer.seen.size(), 1);
    if (trigger == u"after-sales"_s)
        QVERIFY(m_app->triggerAction(u"afterSalesAction"_s));
    else if (trigger == u"close"_s)
        m_app->window().close();
    // The start-up note counts in every row: "start" ends with 1 box, while "after-sales" and
    // "close" end with 2, the second being the one compared.
    const qsizetype expected = trigger == u"start"_s ? 1 : 2;
    QTRY_COMPARE(answerer.seen.size(), expected);

    const SeenBox &box = answerer.seen.last();
    QCOMPARE(box.text, text);
    QCOMPARE(box.title, title);
    QCOMPARE(box.buttons, buttons);
    // Cancel in the close question keeps the window.
    QVERIFY(m_app->window().isVisible());
}

void TestStandardTexts::planBoxMenuIsChinese()
{
    for (const QString &name : MainWindow::planBoxNames()) {
        auto *box = m_app->window().findChild<QPlainTextEdit *>(name);
        QVERIFY2(box, qPrintable(name));
        // The caller owns the menu that Qt creates here.
        const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            // An action's text may carry its shortcut after a tab: "&Undo\tCtrl+Z" is compared as
            // "&Undo".
            if (!action->isSeparator())
                texts << action->text().section(u'\t', 0, 0);
        }
        // Qt's own Chinese wording, mnemonics kept; the English menu reads "&Undo", "&Redo", ...
        QCOMPARE(texts,
                 (QStringList{
                     u"撤消(&U)"_s, u"重做(&R)"_s, u"剪切(&T)"_s, u"复制(&C)"_s, u"粘贴(&P)"_s, u"删除"_s, u"全选"_s}));
    }
}

QTEST_MAIN(TestStandardTexts)
#include "tst_standardtexts.moc"
