/*
 * Feeds small hand-built pages to feed::parseDraws() and compares the draws it returns, field by
 * field, with the lists expected for them. row() wraps three byte strings as the cells of one
 * draw, and parseDraws_data() joins such rows with markup or GBK text into a page. The cases pin
 * down how a cell must open, what may stand between cells, which numbers fit, and how the length
 * of the third cell decides its text. Pages stay raw bytes up to the call, because those lengths
 * count bytes and not characters.
 */
#include <QStringDecoder>
#include <QTest>

#include "feed/drawparser.h"
#include "tools/drawchartpage.h"

using namespace Qt::StringLiterals;
using history::DrawRecord;
using tools::drawRowCells;
using tools::gbkBytes;

namespace {

QByteArray row(const QByteArray &serial, const QByteArray &issue, const QByteArray &digits)
{
    return drawRowCells(serial, issue, digits);
}

// Twenty filler bytes, so that what follows starts at byte 21 of the cell.
const QByteArray Filler20 = "<b>abcdefghijklm</b>"_ba;

} // namespace

class TestDrawParser : public QObject
{
    Q_OBJECT

private slots:
    void gbkCodecIsAvailable();
    void parseDraws_data();
    void parseDraws();
};

void TestDrawParser::gbkCodecIsAvailable()
{
    // GBK is not among the encodings QStringConverter supports everywhere, so this check tells a
    // missing codec apart from a fault in parsing.
    QVERIFY(QStringDecoder("GBK").isValid());
    // Four Chinese characters at two bytes each make 8.
    QCOMPARE(gbkBytes(u"更新成功"_s).size(), 8);
}

void TestDrawParser::parseDraws_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QList<DrawRecord>>("expected");

    // The length cases below count on exactly 20: 3 bytes of opening tag, 13 letters and 4 bytes
    // of closing tag.
    QCOMPARE(Filler20.size(), 20);

    QTest::newRow("empty page") << QByteArray() << QList<DrawRecord>{};
    QTest::newRow("three rows in page order")
        << "<table><tr>"_ba + row("3", "140101003", "11111") + "</tr>\n<tr>"_ba + row("1", "140101001", "22222")
               + "</tr>\n<tr>"_ba + row("2", "140101002", "33333") + "</tr></table>"_ba
        << QList<DrawRecord>{{3, 140101003, u"11111"_s}, {1, 140101001, u"22222"_s}, {2, 140101002, u"33333"_s}};
    QTest::newRow("leading zeros dropped")
        << row("007", "0140101001", "12345") << QList<DrawRecord>{{7, 140101001, u"12345"_s}};
    QTest::newRow("empty cells give zero and empty text") << row("", "", "") << QList<DrawRecord>{{0, 0, QString()}};
    // From here on the cases sit on both sides of each length limit: five bytes are taken as they
    // stand, six to twenty give an empty text, and from byte 21 on up to five bytes are read
    // backwards.
    QTest::newRow("five bytes kept") << row("1", "2", "12345") << QList<DrawRecord>{{1, 2, u"12345"_s}};
    QTest::newRow("six bytes give empty") << row("1", "2", "123456") << QList<DrawRecord>{{1, 2, QString()}};
    QTest::newRow("twenty bytes give empty") << row("1", "2", Filler20) << QList<DrawRecord>{{1, 2, QString()}};
    QTest::newRow("twenty-one bytes give one") << row("1", "2", Filler20 + "7") << QList<DrawRecord>{{1, 2, u"7"_s}};
    QTest::newRow("twenty-two bytes give two reversed")
        << row("1", "2", Filler20 + "12") << QList<DrawRecord>{{1, 2, u"21"_s}};
    QTest::newRow("twenty-five bytes reversed")
        << row("1", "2", Filler20 + "12345") << QList<DrawRecord>{{1, 2, u"54321"_s}};
    QTest::newRow("bytes after twenty-five ignored")
        << row("1", "2", Filler20 + "12345<i>67890</i>") << QList<DrawRecord>{{1, 2, u"54321"_s}};
    // Two closing tags follow the digits, so a search that ran to the last one would take in 345
    // as well.
    QTest::newRow("third cell ends at first closing tag")
        << row("1", "2", "12") + "345</td>"_ba << QList<DrawRecord>{{1, 2, u"12"_s}};
    QTest::newRow("whitespace and line breaks between cells")
        << "<td >5</td> \r\n\t<td >140101005</td>\n\n  \f\v<td >67890</td>"_ba
        << QList<DrawRecord>{{5, 140101005, u"67890"_s}};
    QTest::newRow("third cell does not cross a line feed") << row("1", "2", "12\n345") << QList<DrawRecord>{};
    QTest::newRow("cell opened without the space") << "<td>1</td><td >2</td><td >12345</td>"_ba << QList<DrawRecord>{};
    QTest::newRow("cell opened with an attribute")
        << "<td >1</td><td >2</td><td class=\"n\">12345</td>"_ba << QList<DrawRecord>{};
    QTest::newRow("text between cells") << "<td >1</td>x<td >2</td><td >12345</td>"_ba << QList<DrawRecord>{};
    QTest::newRow("letter in a number cell") << row("1a", "2", "12345") << QList<DrawRecord>{};
    // In a GBK page 0xA0 and 0x85 are halves of Chinese characters, never spaces.
    QTest::newRow("byte 0xA0 is not whitespace")
        << "<td >1</td>\xA0<td >2</td><td >12345</td>"_ba << QList<DrawRecord>{};
    QTest::newRow("byte 0x85 is not whitespace")
        << "<td >1</td><td >2</td>\x85<td >12345</td>"_ba << QList<DrawRecord>{};
    QTest::newRow("fourth cell starts no row")
        << row("1", "2", "12345") + "<td >9</td>"_ba << QList<DrawRecord>{{1, 2, u"12345"_s}};
    QTest::newRow("GBK page around the rows")
        << gbkBytes(u"<html><title>重庆时时彩开奖号码</title><p>第一期</p>"_s) + row("1", "140101001", "01234")
               + gbkBytes(u"<p>二星走势：后二、前二</p>"_s) + row("2", "140101002", "56789") + gbkBytes(u"</html>完"_s)
        << QList<DrawRecord>{{1, 140101001, u"01234"_s}, {2, 140101002, u"56789"_s}};
    QTest::newRow("largest 32-bit numbers kept")
        << row("2147483647", "0002147483647", "1") << QList<DrawRecord>{{2147483647, 2147483647, u"1"_s}};
    // 4294967297 is 2^32 + 1 and would turn into 1 if it were cut to 32 bits. One number out of
    // range drops its own row and leaves the row 3, 4 between the others alone.
    QTest::newRow("numbers of 2^31 and more skipped")
        << row("2147483648", "1", "1") + row("1", "2147483648", "2") + row("3", "4", "3")
               + row("99999999999999999999999", "5", "4") + row("6", "4294967297", "5")
        << QList<DrawRecord>{{3, 4, u"3"_s}};
    // 0xD6 opens a two-byte character that the end of the cell cuts off. A decoder that kept this
    // half would join it to the first byte of the next row's cell and spoil both texts.
    QTest::newRow("half a character does not join the next row")
        << row("1", "2", "1234\xD6"_ba) + row("3", "4", gbkBytes(u"文"_s))
        << QList<DrawRecord>{{1, 2, u"1234"_s}, {3, 4, u"文"_s}};
    QTest::newRow("short third cell in GBK")
        << row("1", "2", gbkBytes(u"中文"_s)) << QList<DrawRecord>{{1, 2, u"中文"_s}};
    // Bytes 24 and 25 hold the two halves of 中 backwards, so reversing them gives the character.
    QTest::newRow("long third cell with GBK bytes")
        << row("1",
               "2",
               gbkBytes(u"开奖号码：第一四零一零一期"_s).left(20) + "123"_ba + gbkBytes(u"中"_s).sliced(1, 1)
                   + gbkBytes(u"中"_s).first(1) + gbkBytes(u"号码"_s))
        << QList<DrawRecord>{{1, 2, u"中321"_s}};
}

void TestDrawParser::parseDraws()
{
    QFETCH(QByteArray, page);
    QFETCH(QList<DrawRecord>, expected);

    const QList<DrawRecord> rows = feed::parseDraws(page);
    // The sizes come first: a mismatch ends the test here, so at(i) below cannot run past the end
    // of expected.
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).serial, expected.at(i).serial);
        QCOMPARE(rows.at(i).issue, expected.at(i).issue);
        QCOMPARE(rows.at(i).digits, expected.at(i).digits);
    }
}

// The tests need an event loop application but no display. The moc include below belongs to the
// Q_OBJECT class, which is declared in a source file.
QTEST_GUILESS_MAIN(TestDrawParser)
#include "tst_drawparser.moc"
