#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "ui/mainwindow.h"

using namespace Qt::StringLiterals;
using ui::MainWindow;

namespace {

const QString Kai = u"楷体_GB2312"_s;
const QString Song = u"宋体"_s;
const QColor Yellow(216, 216, 0);
const QColor Blue(0, 0, 255);
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QColor NoColour;

struct FontSpec
{
    QString family; // empty: the default font
    int pixels = 0;
    bool bold = false;
    bool italic = false;
};

} // namespace

Q_DECLARE_METATYPE(FontSpec)

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void controls_data();
    void controls();
    void clientAreaAndTitle();
    void stackingOrder();
    void tabPages();
    void workFieldsStayHiddenAndKeepTheirText();
    void planBoxesShowOneLinePerBreak();
    void chineseTextHasGlyphs();
    void gridFitsItsColumns();
    void transparentLabelLetsTheMouseThrough();
    void screenReaderNames();
    void switchingPagesChangesNoContent();
    void buttonsAndBoxesByRole();

private:
    QWidget *control(const QString &name) const;
    QWidget *logicalParent(QWidget *widget) const;

    MainWindow *m_window = nullptr;
};

void TestMainWindow::initTestCase()
{
    MainWindow::installFontSubstitutions();
    m_window = new MainWindow(u"123456"_s, u"vendor@example.com"_s);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::cleanupTestCase()
{
    delete m_window;
}

QWidget *TestMainWindow::control(const QString &name) const
{
    if (name == u"main window"_s)
        return m_window;
    return m_window->findChild<QWidget *>(name);
}

// The nearest ancestor that is one of the window's own controls; the tab container's inner page
// widgets are Qt's, not ours.
QWidget *TestMainWindow::logicalParent(QWidget *widget) const
{
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (p == m_window || (!p->objectName().isEmpty() && !p->objectName().startsWith(u"qt_"_s)))
            return p;
    }
    return nullptr;
}

void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<FontSpec>("font");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");

    const QString window = u"main window"_s;
    const QString pages = u"高级选择夹1"_s;
    const QString about = u"分组框5"_s;
    const FontSpec buttonFont{Kai, 14, true, false};
    const FontSpec planFont{Kai, 24, true, true};
    const FontSpec aboutFont{Song, 16, true, true};
    auto row = [](const QString &name,
                  const char *kind,
                  const QString &parent,
                  QRect rect,
                  const QString &text,
                  FontSpec font,
                  QColor fg,
                  QColor bg) {
        QTest::newRow(name.toUtf8().constData())
            << name << QString::fromLatin1(kind) << parent << rect << text << font << fg << bg;
    };

    row(u"标签3"_s, "QLabel", window, {0, 0, 696, 64}, {}, {}, NoColour, Yellow);
    row(u"分组框1"_s, "QGroupBox", window, {14, 2, 104, 33}, {}, {}, NoColour, Yellow);
    row(u"超级按钮1"_s,
        "QPushButton",
        u"分组框1"_s,
        {1, 10, 100, 20},
        u"刷新彩票数据"_s,
        buttonFont,
        NoColour,
        NoColour);
    row(u"分组框2"_s, "QGroupBox", window, {129, 2, 104, 33}, {}, {}, NoColour, Yellow);
    row(u"超级按钮2"_s, "QPushButton", u"分组框2"_s, {2, 10, 100, 20}, u"计算公式"_s, buttonFont, NoColour, NoColour);
    row(u"分组框3"_s, "QGroupBox", window, {240, 3, 104, 33}, {}, {}, NoColour, Yellow);
    row(u"超级按钮3"_s, "QPushButton", u"分组框3"_s, {2, 10, 100, 20}, u"使用说明"_s, buttonFont, NoColour, NoColour);
    row(u"分组框4"_s, "QGroupBox", window, {352, 3, 104, 33}, {}, {}, NoColour, Yellow);
    row(u"超级按钮4"_s, "QPushButton", u"分组框4"_s, {2, 10, 100, 20}, u"售后服务"_s, buttonFont, NoColour, NoColour);
    row(u"分组框6"_s, "QGroupBox", window, {465, 3, 104, 33}, {}, {}, NoColour, Yellow);
    row(u"超级按钮5"_s, "QPushButton", u"分组框6"_s, {2, 10, 100, 20}, u"购买软件"_s, buttonFont, NoColour, NoColour);
    row(u"标签6"_s, "QLabel", window, {575, 1, 73, 39}, u"云\n    鹊"_s, {Kai, 21, true, true}, Black, Yellow);
    row(u"标签7"_s, "QLabel", window, {575, 23, 48, 24}, u"V2.0"_s, {Kai, 16, true, true}, Black, Yellow);
    row(u"高级表格1"_s, "QTableView", window, {0, 47, 199, 344}, {}, {}, NoColour, NoColour);
    row(u"透明标签1"_s, "QLabel", window, {2, 53, 174, 339}, {}, {}, NoColour, NoColour);
    row(u"高级选择夹1"_s, "QTabWidget", window, {198, 47, 458, 345}, {}, {}, NoColour, NoColour);
    for (const QString &box : {u"编辑框8"_s, u"编辑框14"_s, u"编辑框23"_s, u"编辑框24"_s})
        row(box, "QPlainTextEdit", pages, {2, 25, 451, 314}, {}, planFont, Blue, White);
    row(about, "QGroupBox", pages, {8, 29, 440, 296}, u"关于软件"_s, aboutFont, NoColour, White);
    row(u"标签5"_s,
        "QLabel",
        about,
        {42, 21, 373, 40},
        u"云鹊重庆时时彩二星算号通 V2.0"_s,
        {Kai, 21, true, true},
        Blue,
        White);
    row(u"标签4"_s, "QLabel", about, {26, 29, 336, 32}, {}, {}, Black, White);
    row(u"标签10"_s, "QLabel", about, {48, 80, 360, 32}, u"软件作者:  mirol"_s, aboutFont, Blue, White);
    row(u"标签8"_s, "QLabel", about, {44, 111, 360, 32}, u"作者 Q Q： 123456"_s, aboutFont, Blue, White);
    row(u"标签9"_s, "QLabel", about, {40, 142, 360, 32}, u"作者油箱： vendor@example.com"_s, aboutFont, Blue, White);
    row(u"标签12"_s,
        "QLabel",
        about,
        {12, 223, 400, 48},
        u"  彩市无规律   购彩需谨慎"_s,
        {Kai, 29, true, true},
        QColor(255, 0, 0),
        White);
    row(u"标签2"_s, "QLabel", window, {0, 387, 656, 24}, {}, {}, NoColour, QColor(0, 128, 0));
    row(u"标签1"_s, "QLabel", window, {0, 398, 658, 96}, {}, {}, NoColour, White);
    row(u"标签11"_s,
        "QLabel",
        window,
        {517, 442, 56, 24},
        u"V2.0"_s,
        {Kai, 19, true, true},
        QColor(234, 234, 0),
        QColor(234, 0, 0));
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(FontSpec, font);
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);

    QWidget *widget = control(name);
    QVERIFY2(widget, "no control of that name");
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QWidget *parentWidget = logicalParent(widget);
    QCOMPARE(parentWidget, control(parent));
    QCOMPARE(QRect(widget->mapTo(parentWidget, QPoint(0, 0)), widget->size()), rect);
    QVERIFY(!widget->isHidden());

    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), text);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(group->title(), text);
    else if (auto *box = qobject_cast<QPlainTextEdit *>(widget))
        QCOMPARE(box->toPlainText(), text);

    if (!font.family.isEmpty()) {
        QCOMPARE(widget->font().family(), font.family);
        QCOMPARE(widget->font().pixelSize(), font.pixels);
        QCOMPARE(widget->font().bold(), font.bold);
        QCOMPARE(widget->font().italic(), font.italic);
    } else if (qobject_cast<QLabel *>(widget) || qobject_cast<QGroupBox *>(widget)) {
        QCOMPARE(widget->font(), QApplication::font(widget));
    }
    if (foreground.isValid()) {
        QCOMPARE(widget->palette().color(QPalette::WindowText), foreground);
        QCOMPARE(widget->palette().color(QPalette::Text), foreground);
    }
    if (background.isValid()) {
        QVERIFY(widget->autoFillBackground());
        QCOMPARE(widget->palette().color(QPalette::Window), background);
    }
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(button->isEnabled());
    }
}

void TestMainWindow::clientAreaAndTitle()
{
    QCOMPARE(m_window->size(), QSize(656, 470));
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QCOMPARE(m_window->pos(), QPoint(50, 50));
    QCOMPARE(m_window->windowTitle(), u"云鹊重庆时时彩二星 V2.0  算号通"_s);
    const QList<QSize> iconSizes = m_window->windowIcon().availableSizes();
    QCOMPARE(iconSizes, QList<QSize>{QSize(32, 32)});
    QCOMPARE(m_window->windowIcon().pixmap(32, 32).toImage().depth(), 32);
    const QPixmap banner = m_window->findChild<QLabel *>(u"标签1"_s)->pixmap();
    QCOMPARE(banner.size(), QSize(584, 71));
    auto *timer = m_window->findChild<QTimer *>(u"时钟1"_s);
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
}

void TestMainWindow::stackingOrder()
{
    // Front first.
    const QStringList expected = {u"透明标签1"_s,
                                  u"标签11"_s,
                                  u"标签7"_s,
                                  u"标签6"_s,
                                  u"分组框6"_s,
                                  u"分组框4"_s,
                                  u"分组框3"_s,
                                  u"分组框2"_s,
                                  u"分组框1"_s,
                                  u"高级表格1"_s,
                                  u"高级选择夹1"_s,
                                  u"标签1"_s,
                                  u"标签2"_s,
                                  u"标签3"_s};
    QStringList frontFirst;
    const QObjectList children = m_window->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *widget = qobject_cast<QWidget *>(*it);
        if (widget && widget->isVisible())
            frontFirst.append(widget->objectName());
    }
    QCOMPARE(frontFirst, expected);

    const QStringList aboutExpected = {u"标签12"_s, u"标签10"_s, u"标签9"_s, u"标签8"_s, u"标签5"_s, u"标签4"_s};
    QStringList aboutFrontFirst;
    const QObjectList aboutChildren = control(u"分组框5"_s)->children();
    for (auto it = aboutChildren.crbegin(); it != aboutChildren.crend(); ++it) {
        if (auto *label = qobject_cast<QLabel *>(*it))
            aboutFrontFirst.append(label->objectName());
    }
    QCOMPARE(aboutFrontFirst, aboutExpected);
}

void TestMainWindow::tabPages()
{
    QTabWidget *pages = m_window->planPages();
    const QStringList captions = {
        u"后二单式(方案1)"_s, u"后二单式(方案2)"_s, u"前二单式(方案1)"_s, u"前二单式(方案2)"_s, u"关于"_s};
    QCOMPARE(pages->count(), captions.size());
    for (int i = 0; i < pages->count(); ++i) {
        QCOMPARE(pages->tabText(i), captions.at(i));
        QCOMPARE(pages->tabToolTip(i), u"云鹊二星计划软件"_s);
    }
    // All five captions stand side by side, with no scroll arrows.
    QVERIFY(pages->tabBar()->tabRect(pages->count() - 1).right() < pages->width());
    QCOMPARE(pages->tabBar()->font().family(), Song);
    QCOMPARE(pages->tabBar()->font().pixelSize(), 12);
    QVERIFY(!pages->tabBar()->font().bold());
    QVERIFY(!pages->tabBar()->font().italic());
    const QStringList boxes = {u"编辑框8"_s, u"编辑框14"_s, u"编辑框23"_s, u"编辑框24"_s, u"分组框5"_s};
    for (int i = 0; i < boxes.size(); ++i)
        QVERIFY(pages->widget(i)->isAncestorOf(control(boxes.at(i))));
}

void TestMainWindow::workFieldsStayHiddenAndKeepTheirText()
{
    const QList<int> numbers = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22};
    const QList<QLineEdit *> allEdits = m_window->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(allEdits.size(), numbers.size());
    for (int number : numbers) {
        const QString name = u"编辑框"_s + QString::number(number);
        auto *field = m_window->findChild<QLineEdit *>(name);
        QVERIFY2(field, qPrintable(name));
        QCOMPARE(field->size(), QSize(80, 20));
        QVERIFY(field->isHidden());
        QVERIFY(!field->isEnabled());
        QCOMPARE(field->focusPolicy(), Qt::NoFocus);
        QVERIFY(field->text().isEmpty());
        const QString value = u"0"_s.repeated(number) + u"x-9 期"_s;
        m_window->setFieldText(name, value);
        QCOMPARE(m_window->fieldText(name), value);
        field->setFocus();
        QVERIFY(!field->hasFocus());
        QVERIFY(field->isHidden());
        m_window->setFieldText(name, {});
    }
    QCOMPARE(m_window->findChild<QLineEdit *>(u"编辑框7"_s)->pos(), QPoint(272, 272));
    QCOMPARE(m_window->findChild<QLineEdit *>(u"编辑框13"_s)->pos(), QPoint(350, 271));
    QCOMPARE(m_window->findChild<QLineEdit *>(u"编辑框20"_s)->pos(), QPoint(528, 208));
}

void TestMainWindow::planBoxesShowOneLinePerBreak()
{
    const QString text = u"24期：后二单式\r\n\r\n后二单式(方案1)\r\n\r\n00 01\r\n请按倍数投资:2倍 6倍 15倍"_s;
    m_window->setFieldText(u"编辑框8"_s, text);
    auto *box = m_window->findChild<QPlainTextEdit *>(u"编辑框8"_s);
    QTextDocument *document = box->document();
    QCOMPARE(document->blockCount(), 6);
    QCOMPARE(document->findBlockByNumber(1).text(), QString());
    QCOMPARE(document->findBlockByNumber(2).text(), u"后二单式(方案1)"_s);
    QVERIFY(!box->toPlainText().contains(u'\r'));
    QCOMPARE(m_window->fieldText(u"编辑框8"_s), text);
    m_window->setFieldText(u"编辑框8"_s, {});
}

void TestMainWindow::chineseTextHasGlyphs()
{
    for (const QString &name : {u"超级按钮1"_s, u"标签5"_s, u"标签12"_s, u"编辑框8"_s, u"分组框5"_s}) {
        const QFont font = control(name)->font();
        const QFontInfo used(font);
        QVERIFY2(used.family().startsWith(u"AR PL"_s), qPrintable(name + u" uses "_s + used.family()));
        const QFontMetrics metrics(font);
        for (QChar c : u"刷新彩票数据云鹊购谨慎关于"_s)
            QVERIFY2(metrics.inFont(c), qPrintable(name + u": "_s + c));
    }
    QVERIFY(QFontInfo(m_window->planPages()->tabBar()->font()).family().startsWith(u"AR PL UMing"_s));
}

void TestMainWindow::gridFitsItsColumns()
{
    // Three columns share the grid's width; a nine-digit issue number needs no horizontal scroll.
    QTableView *grid = m_window->grid();
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const int columnWidth = grid->viewport()->width() / 3;
    QVERIFY(QFontMetrics(grid->font()).horizontalAdvance(u"261213023"_s) + 6 < columnWidth);
    QVERIFY(grid->verticalHeader()->defaultSectionSize() < 30);
}

void TestMainWindow::transparentLabelLetsTheMouseThrough()
{
    QWidget *hit = m_window->childAt(QPoint(100, 200));
    QVERIFY(hit);
    QVERIFY(m_window->grid()->isAncestorOf(hit));
}

void TestMainWindow::screenReaderNames()
{
    QPushButton *refresh = m_window->refreshButton();
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(refresh);
    QVERIFY(button);
    QCOMPARE(button->text(QAccessible::Name), u"刷新彩票数据"_s);
    refresh->setText(u"9"_s);
    QCOMPARE(button->text(QAccessible::Name), u"9"_s);
    refresh->setText(u"刷新彩票数据"_s);

    const QStringList boxes = {u"编辑框8"_s, u"编辑框14"_s, u"编辑框23"_s, u"编辑框24"_s};
    for (int i = 0; i < boxes.size(); ++i) {
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(control(boxes.at(i)));
        QCOMPARE(box->text(QAccessible::Name), m_window->planPages()->tabText(i));
    }
    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(control(u"标签12"_s));
    QCOMPARE(label->text(QAccessible::Name), u"  彩市无规律   购彩需谨慎"_s);
}

void TestMainWindow::switchingPagesChangesNoContent()
{
    m_window->setFieldText(u"编辑框14"_s, u"a\r\nb"_s);
    QTabWidget *pages = m_window->planPages();
    for (int i = pages->count() - 1; i >= 0; --i)
        pages->setCurrentIndex(i);
    QCOMPARE(m_window->fieldText(u"编辑框14"_s), u"a\r\nb"_s);
    QCOMPARE(QRect(control(u"编辑框14"_s)->mapTo(pages, QPoint(0, 0)), control(u"编辑框14"_s)->size()),
             QRect(2, 25, 451, 314));
    m_window->setFieldText(u"编辑框14"_s, {});
}

void TestMainWindow::buttonsAndBoxesByRole()
{
    QCOMPARE(m_window->refreshButton(), control(u"超级按钮1"_s));
    QCOMPARE(m_window->computeButton(), control(u"超级按钮2"_s));
    QCOMPARE(m_window->instructionsButton(), control(u"超级按钮3"_s));
    QCOMPARE(m_window->afterSalesButton(), control(u"超级按钮4"_s));
    QCOMPARE(m_window->buyButton(), control(u"超级按钮5"_s));

    const QStringList boxes = {u"编辑框8"_s, u"编辑框14"_s, u"编辑框23"_s, u"编辑框24"_s};
    QCOMPARE(MainWindow::planBoxNames(), boxes);
    for (int i = 0; i < boxes.size(); ++i)
        QVERIFY(m_window->planPages()->widget(i)->isAncestorOf(control(boxes.at(i))));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
