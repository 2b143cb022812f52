#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "plans/game.h"

class QIODevice;

// Reading draws out of the text files players keep: results saved from web sites, other tools'
// exports, Excel sheets saved as CSV, and this program's own export. No Gui, no store.
namespace history {

// What one line of a draw file gives, read as a draw of one game (plans/game.h).
//
// The line is cut into runs of ASCII digits. A run glued to an ASCII letter ("x86", "No123"),
// one that is part of a decimal number ("1.5") and one after a minus sign that follows no digit
// ("-12345", a negative 序号) is neither an issue nor a draw. Of the others:
//   issue  by the game's issue form:
//          day issues (yymmddNNN): a run of 9 digits (yymmddNNN) or 11 digits (yyyymmddNNN); or a
//          run of 6 or 8 digits, a '-' and a run of exactly 3 digits (160115-120, 20160115-120);
//          year issues (yyyyNNN): a run of 7 digits (2026026), or a run of 4 digits, a '-' and a
//          run of exactly 3 digits (2026-026).
//          It is a valid issue when the game holds it one (plans::isValidIssue()): a real day of
//          the years 2000 to 2099 and a draw number from 001 to 120 for 重庆时时彩, a year of
//          2000 to 2099 and a draw number from 001 to 366 for 福彩3D.
//   draw   a run of exactly as many digits as the game's draw has (90544 for five, 099 for three),
//          or exactly that many one-digit runs with nothing but commas, spaces, tabs, '|' and
//          double quotes between them (9,0,5,4,4 or "0","9","9"). A run of another length never
//          holds a draw, and one one-digit run more or fewer makes none.
// Every draw that stands after an issue and before the next issue belongs to it. The line gives
// a draw when exactly one issue has exactly one draw of its own and no issue has more; a line
// with exactly one issue and one draw in front of it ("90544 160115120") gives that pair too.
// Runs of other lengths (dates 2016-01-15, times, sums, the export's 序号) are passed over,
// which is how 序号,期号,开奖号码 reads as issue and draw. Any other line that holds a digit is
// reported, whatever the digits are (an issue of ten digits, several draws on one line, an issue
// that lost its leading zero, a title with a year, a draw of another game): the player learns
// which lines were not read. Full-width digits, letters and signs read as ASCII ones.
struct LineDraw
{
    enum class Kind
    {
        // No digit at all: a header, a blank line. Skipped silently.
        None,
        Draw,
        // Digits but no draw: an issue without exactly one draw, a draw whose issue is no date or
        // that has no issue. The user is told.
        Reported,
    };

    Kind kind = Kind::None;
    // The game's issue (yymmddNNN, yyyyNNN), for Kind::Draw.
    qint32 issue = 0;
    // As many ASCII digits as the game's draw has, for Kind::Draw; the rest are zero.
    std::array<char, plans::MaxDrawLength> digits{};

    // The draw's digits: "90544", "099".
    QString digitsText() const;
    friend bool operator==(const LineDraw &, const LineDraw &) = default;
};

LineDraw readDrawLine(QStringView line, const plans::Game &game);

// Why an import did not run; each has its own message for the user (ui/drawfiletexts.h).
enum class ImportError
{
    None,
    Cancelled,
    FileUnreadable,
    FileTooLarge,
    FileEmpty,
    // NUL bytes: a picture, a spreadsheet, a database, UTF-16 text.
    FileBinary,
    LineTooLong,
    NoDraws,
    // Not a draw database, or no file there.
    StoreUnavailable,
    // Another program holds the store's lock beyond the wait.
    StoreBusy,
    // Read-only, disk full, an I/O error: nothing was stored.
    StoreWriteFailed,
    // The file holds no draw of the store's game but draws of another game of plans::Games: it
    // was not imported.
    OtherGame,
};

constexpr qint64 MaxImportFileBytes = qint64(256) * 1024 * 1024;
// No data file has lines this long; a longer one is no text file of draws.
constexpr qsizetype MaxImportLineBytes = 64 * 1024;
// How many line numbers and conflicts a result keeps to show.
constexpr qsizetype FirstFew = 10;

// Called now and then during an import with how far it has come (done out of total, both in
// the same units); returning false cancels it.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

struct FileDraw
{
    qint32 issue = 0;
    // As in LineDraw: the game's digits, the rest zero.
    std::array<char, plans::MaxDrawLength> digits{};
};

struct DrawFile
{
    ImportError error = ImportError::None;
    // In the order of the file's lines.
    std::vector<FileDraw> draws;
    qint64 reportedLines = 0;
    // The first FirstFew reported lines, numbered from 1.
    QList<qint64> firstReportedLines;
    // For LineTooLong: the line's number.
    qint64 errorLine = 0;
    // The device gave more or fewer bytes than its size when the reading began, or its size
    // changed meanwhile: the file was changed while it was read.
    bool changed = false;
};

// Reads the draws of the game (see readDrawLine()) out of a text file: UTF-8 with or without a
// byte-order mark, or GBK, decided line by line (a line that is not valid UTF-8 is read as GBK);
// lines end in LF, CR LF or a lone CR. Reads the device from its start in pieces, never holding
// more than one piece and the draws found. The device must be open and seekable. progress gets the
// bytes read out of the device's size every few thousand lines; it may cancel. NoDraws when the
// file holds no draw; its reported lines are counted all the same.
DrawFile readDrawFile(QIODevice &device, const plans::Game &game, const ImportProgress &progress = {});

} // namespace history
