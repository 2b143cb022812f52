#include "history/drawexport.h"

#include <algorithm>
#include <charconv>

#include <QByteArray>
#include <QSaveFile>

#include "history/drawstore.h"

using namespace Qt::StringLiterals;

namespace history {

namespace {

// Written out in pieces of about this size.
constexpr qsizetype PieceBytes = 1024 * 1024;

void appendNumber(QByteArray &out, qint32 value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end - digits);
}

// A text with a comma, a quote or a line break in it is quoted, as Excel does.
void appendField(QByteArray &out, QUtf8StringView text)
{
    const QByteArrayView bytes(text.data(), text.size());
    const bool plain = std::none_of(bytes.begin(), bytes.end(), [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    if (plain) {
        out.append(bytes);
        return;
    }
    out.append('"');
    for (const char c : bytes) {
        if (c == '"') {
            out.append('"');
        }
        out.append(c);
    }
    out.append('"');
}

} // namespace

ExportResult exportDraws(const QString &databasePath, const QString &filePath)
{
    ExportResult result;
    const DrawList draws = readDraws(databasePath);
    if (draws.fieldNames().isEmpty()) {
        result.error = ExportError::StoreUnreadable;
        return result;
    }
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = ExportError::CannotCreate;
        return result;
    }
    QByteArray piece;
    piece.reserve(PieceBytes + 256);
    piece.append("\xEF\xBB\xBF");
    piece.append(u"序号,期号,开奖号码\r\n"_s.toUtf8());
    bool written = true;
    for (qsizetype i = 0; i < draws.size() && written; ++i) {
        appendNumber(piece, draws.serial(i));
        piece.append(',');
        appendNumber(piece, draws.issue(i));
        piece.append(',');
        appendField(piece, draws.digitsUtf8(i));
        piece.append("\r\n");
        if (piece.size() >= PieceBytes) {
            written = file.write(piece) == piece.size();
            piece.clear();
        }
    }
    written = written && file.write(piece) == piece.size();
    if (!written) {
        file.cancelWriting();
    }
    if (!file.commit() || !written) {
        result.error = ExportError::WriteFailed;
        return result;
    }
    result.draws = draws.size();
    return result;
}

QString exportErrorText(ExportError error)
{
    switch (error) {
    case ExportError::None:
        return {};
    case ExportError::StoreUnreadable:
        return u"无法读取开奖数据库，没有导出。"_s;
    case ExportError::CannotCreate:
        return u"无法在这里创建文件（没有写入权限？），没有导出。"_s;
    case ExportError::WriteFailed:
        return u"写入文件失败（磁盘已满？），没有导出。"_s;
    }
    return {};
}

} // namespace history
