// Grabs the whole X screen into a PNG file and checks the colours of single pixels, for the
// real-window tests. It reads what is on the screen only; it never looks into the program.
//
// usage: sht_screenprobe [--origin X,Y] [--size W,H] [--scale S] [--tolerance N] OUT.png CHECK...
//   CHECK is  NAME@X,Y=R,G,B            the pixel at (X, Y) has this colour, or
//             NAME@X,Y=FILE:PX,PY       it has the colour of pixel (PX, PY) of picture FILE, or
//             NAME@X,Y,W,H~text         the rectangle shows dark writing on a light ground.
//   X and Y count from the origin (default 0,0); each channel may be off by the tolerance
//   (default 8). With --size, the picture saved is only that much of the screen from the origin.
//   With --scale, the checks' X, Y, W and H are those of an unscaled window and are multiplied
//   by S (1.25 for a screen at 120 DPI, 1.5 at 144 DPI); a picture's pixel is not.
//   Exit code 0 when every check holds, 1 when one fails, 2 on a usage error.
// usage: sht_screenprobe --clipboard
//   prints the text on the X clipboard (UTF-8), for reading what a program copied.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include <QColor>
#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

int usage(const char *why)
{
    std::fprintf(stderr,
                 "sht_screenprobe: %s\n"
                 "usage: sht_screenprobe [--origin X,Y] [--size W,H] [--scale S] [--tolerance N] OUT.png "
                 "NAME@X,Y=R,G,B|NAME@X,Y=FILE:PX,PY...\n",
                 why);
    return 2;
}

std::optional<QPoint> parsePoint(const QString &text)
{
    const QStringList parts = text.split(u',');
    bool okX = false;
    bool okY = false;
    if (parts.size() != 2)
        return std::nullopt;
    const QPoint point(parts[0].toInt(&okX), parts[1].toInt(&okY));
    return okX && okY ? std::optional(point) : std::nullopt;
}

// Writing: some dark pixels, most of them light. A blank box has no dark pixel; a box painted
// over by something else is not mostly light.
bool showsWriting(const QImage &shot, const QRect &area, QString *found)
{
    int dark = 0;
    int light = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int grey = qGray(shot.pixel(x, y));
            dark += grey < 96 ? 1 : 0;
            light += grey > 200 ? 1 : 0;
        }
    }
    const qsizetype total = qsizetype(area.width()) * area.height();
    *found = u"%1 dark and %2 light of %3 pixels"_s.arg(dark).arg(light).arg(total);
    return dark >= 20 && light * 2 > total;
}

QString describe(QRgb c)
{
    return u"(%1, %2, %3)"_s.arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = QGuiApplication::arguments().mid(1);

    if (args == QStringList{u"--clipboard"_s}) {
        std::fputs(QGuiApplication::clipboard()->text().toUtf8().constData(), stdout);
        return 0;
    }

    QPoint origin;
    std::optional<QPoint> size;
    int tolerance = 8;
    double scale = 1.0;
    while (!args.isEmpty() && args.first().startsWith(u"--"_s)) {
        const QString option = args.takeFirst();
        if (args.isEmpty())
            return usage("option without value");
        const QString value = args.takeFirst();
        if (option == u"--origin"_s) {
            const auto point = parsePoint(value);
            if (!point)
                return usage("bad --origin");
            origin = *point;
        } else if (option == u"--size"_s) {
            size = parsePoint(value);
            if (!size)
                return usage("bad --size");
        } else if (option == u"--scale"_s) {
            bool ok = false;
            scale = value.toDouble(&ok);
            if (!ok || scale <= 0)
                return usage("bad --scale");
        } else if (option == u"--tolerance"_s) {
            tolerance = value.toInt();
        } else {
            return usage("unknown option");
        }
    }
    if (args.size() < 2)
        return usage("need an output file and at least one check");

    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return usage("no screen");
    const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QString outFile = args.takeFirst();
    const QImage saved = size ? shot.copy(origin.x(), origin.y(), size->x(), size->y()) : shot;
    if (shot.isNull() || !saved.save(outFile, "PNG")) {
        std::fprintf(stderr, "sht_screenprobe: cannot grab the screen into %s\n", qPrintable(outFile));
        return 1;
    }
    std::printf("screen %dx%d, %dx%d of it saved to %s\n",
                shot.width(),
                shot.height(),
                saved.width(),
                saved.height(),
                qPrintable(outFile));

    static const QRegularExpression checkPattern(
        u"\\A([^@]+)@(-?\\d+,-?\\d+)=(?:(\\d+),(\\d+),(\\d+)|(.+):(\\d+,\\d+))\\z"_s);
    static const QRegularExpression writingPattern(u"\\A([^@]+)@(-?\\d+),(-?\\d+),(\\d+),(\\d+)~text\\z"_s);
    const auto scaled = [scale](int v) {
        return int(std::lround(v * scale));
    };
    QHash<QString, QImage> pictures;
    int failures = 0;
    for (const QString &check : std::as_const(args)) {
        if (const QRegularExpressionMatch w = writingPattern.match(check); w.hasMatch()) {
            const QRect area = QRect(scaled(w.captured(2).toInt()),
                                     scaled(w.captured(3).toInt()),
                                     scaled(w.captured(4).toInt()),
                                     scaled(w.captured(5).toInt()))
                                   .translated(origin);
            if (!shot.rect().contains(area)) {
                std::printf("FAIL %s: the rectangle is off the screen\n", qPrintable(w.captured(1)));
                ++failures;
                continue;
            }
            QString found;
            const bool writing = showsWriting(shot, area, &found);
            std::printf("%s %s: %s\n", writing ? "ok  " : "FAIL", qPrintable(w.captured(1)), qPrintable(found));
            failures += writing ? 0 : 1;
            continue;
        }
        const QRegularExpressionMatch m = checkPattern.match(check);
        if (!m.hasMatch())
            return usage(qPrintable(u"bad check: "_s + check));
        const QPoint unscaled = *parsePoint(m.captured(2));
        const QPoint at = QPoint(scaled(unscaled.x()), scaled(unscaled.y())) + origin;
        QRgb expected;
        if (m.hasCaptured(3)) {
            expected = qRgb(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
        } else {
            const QString file = m.captured(6);
            if (!pictures.contains(file))
                pictures.insert(file, QImage(file));
            const QImage &picture = pictures[file];
            const QPoint inPicture = *parsePoint(m.captured(7));
            if (!picture.valid(inPicture))
                return usage(qPrintable(u"cannot read pixel of "_s + file));
            expected = picture.pixel(inPicture);
        }
        if (!shot.valid(at)) {
            std::printf("FAIL %s: (%d, %d) is off the screen\n", qPrintable(m.captured(1)), at.x(), at.y());
            ++failures;
            continue;
        }
        const QRgb actual = shot.pixel(at);
        const bool same = std::abs(qRed(actual) - qRed(expected)) <= tolerance
                          && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
                          && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
        std::printf("%s %s: screen (%d, %d) is %s, expected %s\n",
                    same ? "ok  " : "FAIL",
                    qPrintable(m.captured(1)),
                    at.x(),
                    at.y(),
                    qPrintable(describe(actual)),
                    qPrintable(describe(expected)));
        failures += same ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
