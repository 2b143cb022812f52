#pragma once

#include <QByteArray>
#include <QList>

#include "history/drawrecord.h"

namespace feed {

// Finds the draw rows of a draw-chart page: three consecutive cells opened by exactly "<td >",
// separated only by whitespace. The page is searched as bytes; it is never decoded as a whole.
// Per row: 序号 and 期号 are the decimal values of the first two cells (empty gives 0); 开奖号码
// is the third cell when it has at most 5 bytes, otherwise its bytes 25, 24, 23, 22, 21 in
// that order (positions past the end give nothing), decoded as GBK; half a character at the end
// is dropped. A row whose number does not fit a signed 32-bit integer is left out rather than
// stored with a wrong number.
QList<history::DrawRecord> parseDraws(const QByteArray &page);

} // namespace feed
