// Build tool: writes the program's icon at another size for the desktop's icon theme.
//   sht_scaleicon SOURCE SIZE TARGET

#include <QImage>
#include <QString>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    if (source.isNull() || !ok || size <= 0) {
        return 1;
    }
    const QImage scaled = source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
