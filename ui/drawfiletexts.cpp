#include "ui/drawfiletexts.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "ui/programtexts.h"

using namespace Qt::StringLiterals;

namespace ui {

using history::ExportError;
using history::ImportConflict;
using history::ImportError;
using history::ImportResult;

namespace {

// The issues a file of the game may give, as examples: "160115120、20160115120 或 20160115-120".
QString issueExamples(const plans::Game &game)
{
    switch (game.issueForm) {
    case plans::IssueForm::DayAndDraw:
        return u"160115120、20160115120 或 20160115-120"_s;
    case plans::IssueForm::YearAndDraw:
        return u"2026026 或 2026-026"_s;
    }
    return {};
}

// A draw of the game as a file may give it, in one and digit by digit: "90544 或 9,0,5,4,4".
QString drawExamples(const plans::Game &game)
{
    const QString digits = u"90544"_s.left(game.drawLength);
    QStringList oneByOne;
    for (const QChar digit : digits) {
        oneByOne << QString(digit);
    }
    return digits + u" 或 "_s + oneByOne.join(u',');
}

} // namespace

QString importErrorText(ImportError error, const plans::Game &game)
{
    switch (error) {
    case ImportError::None:
        return {};
    case ImportError::Cancelled:
        return u"导入已取消，开奖数据没有改变。"_s;
    case ImportError::FileUnreadable:
        return u"无法读取这个文件。"_s;
    case ImportError::FileTooLarge:
        return u"文件太大：开奖数据文件最大 256 MB。"_s;
    case ImportError::FileEmpty:
        return u"这是一个空文件，没有开奖数据。"_s;
    case ImportError::FileBinary:
        return u"这不是文本文件。请选择 UTF-8 或 GBK 编码的文本文件或 CSV 文件。"_s;
    case ImportError::LineTooLong:
        return u"文件中有一行超过 64 KB，这不是开奖数据文件。"_s;
    case ImportError::NoDraws:
        return u"文件中没有找到开奖数据。每行应有期号（如 %1）和%2个开奖号码（如 %3）。"_s.arg(
            issueExamples(game), chineseNumeral(game.drawLength), drawExamples(game));
    case ImportError::StoreUnavailable:
        return u"无法打开开奖数据库，开奖数据没有改变。"_s;
    case ImportError::StoreBusy:
        return u"另一个程序正在使用开奖数据库 %1，开奖数据没有改变。请关闭那个程序后再试。"_s.arg(game.storeFile);
    case ImportError::StoreWriteFailed:
        return u"无法写入开奖数据库（文件只读或磁盘已满），开奖数据没有改变。"_s;
    case ImportError::OtherGame:
        return u"这是另一个彩种的开奖数据，当前彩种是%1。没有导入。"_s.arg(game.name);
    }
    return {};
}

namespace {

// The first few line numbers, and "……" where there are more.
QString lineNumbers(const ImportResult &result)
{
    QStringList numbers;
    for (const qint64 line : result.firstReportedLines) {
        numbers << QString::number(line);
    }
    const QString more = result.reportedLines > result.firstReportedLines.size() ? u"……"_s : QString();
    return numbers.join(u'、') + more;
}

// A conflicting draw that many lines of the file gave is listed once, with its count of lines.
QString timesInFile(const ImportConflict &conflict)
{
    return conflict.lines > 1 ? u"（共 %1 行）"_s.arg(conflict.lines) : QString();
}

} // namespace

QString importErrorText(const ImportResult &result)
{
    if (result.error == ImportError::OtherGame && result.fileGame) {
        return u"这是%1的开奖数据（%2位号码），当前彩种是%3。没有导入。"_s.arg(
            result.fileGame->name, chineseNumeral(result.fileGame->drawLength), result.game->name);
    }
    QString text = importErrorText(result.error, *result.game);
    if (result.error == ImportError::NoDraws && result.reportedLines > 0) {
        text += u"\n无法读出开奖数据的行：%1 行（第 %2 行）"_s.arg(result.reportedLines).arg(lineNumbers(result));
    }
    return text;
}

QString importSummaryText(const ImportResult &result)
{
    QStringList lines;
    lines << u"新增开奖数据：%1 期"_s.arg(result.added) << u"已有的开奖数据：%1 期"_s.arg(result.alreadyStored);
    if (result.conflicts > 0) {
        lines << u"与已有数据不同的开奖号码：%1 期（保留已有数据）"_s.arg(result.conflicts);
        for (const ImportConflict &conflict : result.firstConflicts) {
            lines << u"    第 %1 期：已有 %2，文件中 %3%4"_s.arg(conflict.issue)
                         .arg(conflict.storedDigits, conflict.fileDigits, timesInFile(conflict));
        }
        if (result.conflictingDraws > result.firstConflicts.size()) {
            lines << u"    ……"_s;
        }
    }
    if (result.fileConflicts > 0) {
        lines << u"文件中同一期有不同的开奖号码：%1 期（保留文件中先出现的）"_s.arg(result.fileConflicts);
        for (const ImportConflict &conflict : result.firstFileConflicts) {
            lines << u"    第 %1 期：文件中先为 %2，后又为 %3%4"_s.arg(conflict.issue)
                         .arg(conflict.storedDigits, conflict.fileDigits, timesInFile(conflict));
        }
        if (result.fileConflictingDraws > result.firstFileConflicts.size()) {
            lines << u"    ……"_s;
        }
    }
    if (result.repeatedLines > 0) {
        lines << u"文件中重复的行：%1 行"_s.arg(result.repeatedLines);
    }
    if (result.reportedLines > 0) {
        lines << u"未导入的行：%1 行（第 %2 行）"_s.arg(result.reportedLines).arg(lineNumbers(result));
    }
    if (!result.createdStore.isEmpty()) {
        lines << u"没有找到开奖数据库，已新建：%1"_s.arg(result.createdStore);
    }
    if (result.fileChanged) {
        lines << u"导入期间文件被修改，可能只导入了一部分。"_s;
    }
    return lines.join(u'\n');
}

QString exportErrorText(ExportError error, const plans::Game &game)
{
    switch (error) {
    case ExportError::None:
        return {};
    case ExportError::StoreUnreadable:
        return u"无法读取开奖数据库，没有导出。"_s;
    case ExportError::StoreLocked:
        return u"另一个程序正在使用开奖数据库 %1，没有导出。请关闭那个程序后再试。"_s.arg(game.storeFile);
    case ExportError::CannotCreate:
        return u"无法在这里创建文件（没有写入权限？），没有导出。"_s;
    case ExportError::WriteFailed:
        return u"写入文件失败（磁盘已满？），没有导出。"_s;
    case ExportError::OwnFile:
        return u"这是程序自己的文件（开奖数据库或设置文件），导出不能覆盖它，没有导出。请另选一个文件名。"_s;
    }
    return {};
}

QString exportSummaryText(qint64 draws)
{
    return u"已导出 %1 期开奖数据。"_s.arg(draws);
}

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The store's own file name: "kerudat.mdb".
QString storeFileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

QString storeLockedText(const QString &path, qsizetype waiting)
{
    QString text = u"另一个程序正在使用开奖数据库 %1，开奖数据暂时无法读取和保存：请关闭那个程序，"
                   u"然后点“刷新彩票数据”。\n\n%2"_s.arg(storeFileName(path), shownPath(path));
    if (waiting > 0)
        text += u"\n\n已下载的 %1 期开奖数据正在等待保存，将在下次刷新或关闭程序时写入。"_s.arg(waiting);
    return text;
}

QString unsavedDrawsCloseText(const QString &path, qsizetype waiting)
{
    return u"另一个程序仍在使用开奖数据库 %1：\n%2\n\n已下载的 %3 期开奖数据无法保存，关闭程序后将会丢失。"
           u"\n\n仍要关闭吗？"_s.arg(storeFileName(path), shownPath(path), QString::number(waiting));
}

QString storeWarningText(history::StoreState state, const QString &path)
{
    const QString file = shownPath(path);
    switch (state) {
    case history::StoreState::Usable:
        return {};
    case history::StoreState::Missing:
        return u"找不到开奖数据库：\n%1\n\n下载的开奖数据无法保存。请把随程序附带的 %2 放回这个文件夹，"
               u"或者在开奖数据表格上点右键，选择“导入开奖数据...”导入一个开奖数据文件，程序会在这里新建开奖数据库。"_s
                   .arg(file, storeFileName(path));
    case history::StoreState::NotADrawStore:
        return u"这个文件不是开奖数据库（可能已经损坏）：\n%1\n\n下载的开奖数据无法保存。程序不会改动这个文件。"
               u"请从备份恢复它，或者把它移到别处，再放回随程序附带的 %2。"_s.arg(file, storeFileName(path));
    case history::StoreState::ReadOnly:
        return u"无法写入开奖数据库：\n%1\n\n下载和导入的开奖数据无法保存。请让这个文件和它所在的文件夹可以写入"
               u"（或者把程序放到可以写入的文件夹中），然后重新启动程序。"_s.arg(file);
    case history::StoreState::Locked:
        return storeLockedText(path);
    }
    return {};
}

} // namespace ui
