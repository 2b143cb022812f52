#pragma once

#include <QString>
#include <QtGlobal>

#include "history/drawexport.h"
#include "history/drawimport.h"
#include "history/drawstore.h"
#include "plans/game.h"

// What the player reads about draw files and the store, in Chinese: the store and the file
// readers report codes and counts, and the words for them are all here. No Gui.
namespace ui {

// The titles, filters and labels of the draw files' dialogs.
inline const QString ImportTitle = QStringLiteral("导入开奖数据");
inline const QString ImportFilter = QStringLiteral("文本文件 (*.txt *.csv);;所有文件 (*)");
inline const QString ImportLabel = QStringLiteral("正在导入开奖数据……");
inline const QString ExportTitle = QStringLiteral("导出开奖数据");
inline const QString ExportFilter = QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)");
inline const QString ExportSuggestedName = QStringLiteral("开奖数据.csv");

// Why an import into the store of the game did not run; empty for ImportError::None. The texts
// name the game's store file and describe its draws.
QString importErrorText(history::ImportError error, const plans::Game &game);
// The same for an import's result, for the result's game, with what the result adds: for NoDraws,
// the lines that hold digits but could not be read; for OtherGame, the file's game and its draws.
QString importErrorText(const history::ImportResult &result);
// The summary shown after an import that succeeded, one fact a line.
QString importSummaryText(const history::ImportResult &result);
// Why an export of the game's store did not run; empty for ExportError::None.
QString exportErrorText(history::ExportError error, const plans::Game &game);
// The note after an export of this many draws.
QString exportSummaryText(qint64 draws);
// The texts below name the store by its file name in path ("kerudat.mdb").
// What the player can do where the store at path cannot keep draws; empty where it can.
QString storeWarningText(history::StoreState state, const QString &path);
// Another program holds the store at path locked: what the window keeps, and what to do. With
// waiting draws, how many downloaded draws wait to be written.
QString storeLockedText(const QString &path, qsizetype waiting = 0);
// Asked after the close question when downloaded draws still could not be written.
QString unsavedDrawsCloseText(const QString &path, qsizetype waiting);

} // namespace ui
