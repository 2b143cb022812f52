#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace history {

// Decodes GBK, the encoding of the draw-chart page and of text files saved on Chinese Windows.
// Qt converts it through ICU; the Windows build's Qt has no ICU, and there Windows' own code page
// 936, which is GBK, converts it instead. Each call starts afresh: a lead byte left at the end of
// one piece never joins the next piece's text.
class GbkDecoder
{
public:
    GbkDecoder();

    QString decode(QByteArrayView bytes);

private:
    QStringDecoder m_decoder;
};

} // namespace history
