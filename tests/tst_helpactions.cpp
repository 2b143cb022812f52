/*
 * Checks what the instructions, after-sales and buy actions do to the main window, the message
 * boxes and the link opener. The window is real, while waiting, boxes and links go to fakes that
 * record each call, so these tests open no dialog and lose no time. A hook on the fake waiter
 * looks at the state during a pause, which shows what happens before it and what after. The last
 * test leaves the fakes aside and times the real waiter on the event loop.
 */
#include <memory>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "tests/support/fakes.h"
#include "ui/helpactions.h"
#include "ui/mainwindow.h"
#include "ui/qtplatform.h"

using namespace Qt::StringLiterals;
using support::FakeMessageBoxes;
using support::FakeUrlOpener;
using support::FakeWaiter;
using ui::HelpActions;
using ui::MainWindow;
using ui::MessageBoxes;
using ui::QtWaiter;

namespace {

// The names by which the window finds its plan boxes; the last one is also looked up as a Qt
// object name below.
const QStringList PlanBoxes = {u"编辑框8"_s, u"编辑框14"_s, u"编辑框23"_s, u"编辑框24"_s};

} // namespace

class TestHelpActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void instructionsTextIsExact();
    void instructionsFillAllFourBoxesAfterThePause();
    void instructionsTwiceWriteTheSameText();
    void afterSalesShowsTheNoteAfterThePause();
    void buyHandsOverTheChatLinkUnchanged();
    void buyWithoutASchemeHandlerShowsNothing();
    void realPauseLastsAndKeepsTimersTicking();

private:
    // Owned by the test: made in init() and deleted in cleanup(), so each test function has its
    // own window.
    MainWindow *m_window = nullptr;
    FakeWaiter m_waiter;
    FakeMessageBoxes m_messageBoxes;
    FakeUrlOpener m_urlOpener;
    HelpActions *m_actions = nullptr;
};

void TestHelpActions::init()
{
    // Fresh fakes drop the calls, results and hooks of the test before. A hook left in place would
    // write to locals of a function that has already returned.
    m_waiter = {};
    m_messageBoxes = {};
    m_urlOpener = {};
    m_window = new MainWindow(u"88886666"_s, u"vendor@example.com"_s);
    m_actions = new HelpActions(*m_window, m_waiter, m_messageBoxes, m_urlOpener, u"88886666"_s, u"wpa.qq.com"_s);
}

void TestHelpActions::cleanup()
{
    // The actions hold on to the window they were built with, so they go first.
    delete m_actions;
    delete m_window;
}

void TestHelpActions::instructionsTextIsExact()
{
    const QString text = ui::instructionsText(u"88886666"_s);
    // Eight parts mean seven line breaks and none at the end, since a trailing one would add an
    // empty ninth part.
    const QStringList lines = text.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 8);
    // The 14 spaces before and 12 after the heading belong to the text and must not be trimmed.
    QCOMPARE(lines.at(0), QString(14, u' ') + u"使用说明"_s + QString(12, u' '));
    QCOMPARE(lines.at(1), u"当产生新的号码时按下'刷新彩票数据' "_s);
    QCOMPARE(lines.at(2), u"'刷新彩票数据' "_s);
    QCOMPARE(lines.at(3), u"然后按下计算公式即可 "_s);
    QCOMPARE(lines.at(4), QString());
    QCOMPARE(lines.at(5), u"本软件只计算直选后二(键盘输入)"_s);
    QCOMPARE(lines.at(6), QString());
    QCOMPARE(lines.at(7), u"(加盟)技术支持请联系QQ:88886666"_s);
}

void TestHelpActions::instructionsFillAllFourBoxesAfterThePause()
{
    // Each box starts with a text of its own, so a box that was skipped keeps its old plan and is
    // noticed.
    for (const QString &box : PlanBoxes)
        m_window->setFieldText(box, u"old plan of "_s + box);
    // This field and the chosen page are bystanders: both must come out unchanged.
    m_window->setFieldText(u"编辑框7"_s, u"4"_s);
    m_window->planPages()->setCurrentIndex(2);
    QStringList boxesAtThePause;
    // Runs at the moment of the pause. Finding the old plans there proves that the boxes are
    // written only after it.
    m_waiter.onWait = [&](int) {
        for (const QString &box : PlanBoxes)
            boxesAtThePause.append(m_window->fieldText(box));
    };

    m_actions->showInstructions();

    // One pause serves all four boxes.
    QCOMPARE(m_waiter.waits, QList<int>{500});
    QCOMPARE(boxesAtThePause.first(), u"old plan of 编辑框8"_s);
    const QString expected = ui::instructionsText(u"88886666"_s);
    for (const QString &box : PlanBoxes)
        QCOMPARE(m_window->fieldText(box), expected);
    auto *box = m_window->findChild<QPlainTextEdit *>(u"编辑框24"_s);
    // Each line break of two characters has to count once: eight lines give eight blocks, not
    // fifteen.
    QCOMPARE(box->document()->blockCount(), 8);
    QCOMPARE(m_window->planPages()->currentIndex(), 2);
    QCOMPARE(m_window->fieldText(u"编辑框7"_s), u"4"_s);
    QVERIFY(m_messageBoxes.calls.isEmpty());
}

// The second run replaces the text of the first one; adding to it would double the content.
void TestHelpActions::instructionsTwiceWriteTheSameText()
{
    m_actions->showInstructions();
    m_actions->showInstructions();
    QCOMPARE(m_waiter.waits, (QList<int>{500, 500}));
    for (const QString &box : PlanBoxes)
        QCOMPARE(m_window->fieldText(box), ui::instructionsText(u"88886666"_s));
}

void TestHelpActions::afterSalesShowsTheNoteAfterThePause()
{
    QList<qsizetype> notesShownAtEachPause;
    // Counts the notes shown so far: 0 at the first pause and 1 at the second, so each note comes
    // after its own pause.
    m_waiter.onWait = [&](int) {
        notesShownAtEachPause.append(m_messageBoxes.calls.size());
    };
    QList<qsizetype> notesShownAtEachEnd;
    connect(m_actions, &ui::HelpActions::finished, this, [&] {
        notesShownAtEachEnd.append(m_messageBoxes.calls.size());
    });
    for (int click = 0; click < 2; ++click)
        m_actions->onAfterSalesClicked();

    QCOMPARE(notesShownAtEachPause, (QList<qsizetype>{0, 1}));
    // Each action ends once its note has been closed.
    QCOMPARE(notesShownAtEachEnd, (QList<qsizetype>{1, 2}));
    QCOMPARE(m_waiter.waits, (QList<int>{1500, 1500}));
    QCOMPARE(m_messageBoxes.calls.size(), 2);
    for (const FakeMessageBoxes::Call &call : m_messageBoxes.calls) {
        QCOMPARE(call.kind, MessageBoxes::Kind::Note);
        QCOMPARE(call.text, u"连接数据失败..."_s);
        QVERIFY(call.title.isEmpty());
    }
    QVERIFY(m_urlOpener.links.isEmpty());
}

void TestHelpActions::buyHandsOverTheChatLinkUnchanged()
{
    m_actions->onBuyClicked();
    // Compared as a whole, since the number and the site given to the constructor must arrive in
    // the link without any escaping.
    QCOMPARE(m_urlOpener.links, QStringList{u"tencent://message/?uin=88886666&Site=wpa.qq.com&Menu=yes"_s});
    QVERIFY(m_waiter.waits.isEmpty());
    QVERIFY(m_messageBoxes.calls.isEmpty());
}

void TestHelpActions::buyWithoutASchemeHandlerShowsNothing()
{
    // Makes the opener report that no program took the link.
    m_urlOpener.result = false;
    m_actions->onBuyClicked();
    m_actions->onBuyClicked();
    // The second click tries again, so a failure does not block later ones.
    QCOMPARE(m_urlOpener.links.size(), 2);
    QVERIFY(m_messageBoxes.calls.isEmpty());
    for (const QString &box : PlanBoxes)
        QVERIFY(m_window->fieldText(box).isEmpty());
}

void TestHelpActions::realPauseLastsAndKeepsTimersTicking()
{
    QTimer ticker;
    int ticks = 0;
    connect(&ticker, &QTimer::timeout, this, [&ticks] {
        ++ticks;
    });
    // About twenty ticks fit into the 200 ms pause. The check below asks for three, which leaves
    // room for a slow machine.
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();
    QtWaiter waiter;
    bool over = false;
    waiter.wait(200, this, [&over] {
        over = true;
    });
    QVERIFY2(!over, "the step after a pause runs from the event loop, not inside wait()");
    // Lets the event loop run until the step has been called; without it the flag could not
    // change.
    QTRY_VERIFY(over);
    QVERIFY(clock.elapsed() >= 200);
    QVERIFY2(ticks >= 3, "the countdown's timer must go on during a pause");

    // A step whose owner is gone by the end of the pause does not run.
    bool ranWithoutOwner = false;
    // The owner is destroyed before its 10 ms are over. The 50 ms wait then goes well past the
    // moment at which the step would have run.
    auto owner = std::make_unique<QObject>();
    waiter.wait(10, owner.get(), [&ranWithoutOwner] {
        ranWithoutOwner = true;
    });
    owner.reset();
    QTest::qWait(50);
    QVERIFY(!ranWithoutOwner);
}

// The main window is a widget, so the test needs a full application object and not just a core
// one.
QTEST_MAIN(TestHelpActions)
#include "tst_helpactions.moc"
