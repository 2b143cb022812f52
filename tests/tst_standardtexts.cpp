#include <memory>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/controller.h"
#include "app/settings.h"
#include "tests/support/fakehttpfetcher.h"
#include "tests/support/fakes.h"
#include "ui/mainwindow.h"
#include "ui/qtplatform.h"

using namespace Qt::StringLiterals;
using app::Controller;
using app::Platform;
using app::Settings;
using ui::installQtChineseTranslation;
using ui::MainWindow;
using ui::ProgramName;
using ui::QtMessageBoxes;

namespace {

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
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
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
        QMetaObject::invokeMethod(answer, &QAbstractButton::click, Qt::QueuedConnection);
    }

    QTimer m_timer;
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
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QtMessageBoxes> m_messageBoxes;
    FakeWaiter m_waiter;
    FakeUrlOpener m_urlOpener;
    FakeHttpFetcher m_fetcher;
    FakeFileChooser m_fileChooser;
    FakeProgress m_progress;
    std::unique_ptr<Controller> m_controller;
};

void TestStandardTexts::initTestCase()
{
    // As main() does.
    QApplication::setApplicationName(ProgramName);
    QVERIFY(installQtChineseTranslation(*qApp));
    MainWindow::installFontSubstitutions();
}

void TestStandardTexts::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<MainWindow>(u"123456"_s, u"vendor@example.com"_s);
    m_messageBoxes = std::make_unique<QtMessageBoxes>(m_window.get());
    const Settings settings{{}, u"123456"_s, u"vendor@example.com"_s, u"qq.com"_s};
    m_controller = std::make_unique<Controller>(
        *m_window,
        Platform{*m_messageBoxes, m_waiter, m_urlOpener, m_fetcher, m_fileChooser, m_progress},
        settings,
        m_dir->path());
}

void TestStandardTexts::cleanup()
{
    m_controller.reset();
    m_messageBoxes.reset();
    m_window.reset();
    m_dir.reset();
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

    BoxAnswerer answerer;
    m_controller->start();
    QTRY_COMPARE(answerer.seen.size(), 1);
    if (trigger == u"after-sales"_s)
        m_window->afterSalesButton()->click();
    else if (trigger == u"close"_s)
        m_window->close();
    const qsizetype expected = trigger == u"start"_s ? 1 : 2;
    QTRY_COMPARE(answerer.seen.size(), expected);

    const SeenBox &box = answerer.seen.last();
    QCOMPARE(box.text, text);
    QCOMPARE(box.title, title);
    QCOMPARE(box.buttons, buttons);
    // Cancel in the close question keeps the window.
    QVERIFY(m_window->isVisible());
}

void TestStandardTexts::planBoxMenuIsChinese()
{
    for (const QString &name : MainWindow::planBoxNames()) {
        auto *box = m_window->findChild<QPlainTextEdit *>(name);
        QVERIFY2(box, qPrintable(name));
        const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        QStringList texts;
        for (const QAction *action : menu->actions()) {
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
