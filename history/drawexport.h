#pragma once

#include <QString>
#include <QtGlobal>

// Export of the draw database to a CSV file that Excel opens with its Chinese header intact, and
// that the import reads back. No Gui.
namespace history {

enum class ExportError
{
    None,
    StoreUnreadable,
    // The file could not be made there (no permission, no such folder).
    CannotCreate,
    // Writing or finishing the file failed (a full disk); no file was left under the name.
    WriteFailed,
};

struct ExportResult
{
    ExportError error = ExportError::None;
    qint64 draws = 0;
};

// Writes every stored draw, newest first as the grid shows them (readDraws()), to filePath: UTF-8
// with a byte-order mark, lines ending in CR LF, the header 序号,期号,开奖号码. The file is written
// beside the target and renamed into place at the end, so a failed export leaves no half file
// under the name, and an existing file there is replaced only by a whole one.
ExportResult exportDraws(const QString &databasePath, const QString &filePath);

// The message for the user, in Chinese; empty for ExportError::None.
QString exportErrorText(ExportError error);

} // namespace history
