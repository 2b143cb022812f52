#include "history/gbktext.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace history {

GbkDecoder::GbkDecoder()
    : m_decoder("GBK", QStringConverter::Flag::Stateless)
{}

QString GbkDecoder::decode(QByteArrayView bytes)
{
    if (m_decoder.isValid())
        return m_decoder.decode(bytes);
#ifdef Q_OS_WIN
    constexpr UINT Gbk = 936;
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(Gbk, 0, bytes.data(), size, nullptr, 0);
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(Gbk, 0, bytes.data(), size, reinterpret_cast<wchar_t *>(text.data()), length);
    return text;
#else
    // A Qt without any GBK converter: the ASCII in the text (digits, separators) still reads.
    return QString::fromUtf8(bytes);
#endif
}

} // namespace history
