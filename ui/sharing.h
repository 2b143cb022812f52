#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>

class QAbstractItemView;
class QAction;
class QCustomPlot;
class QMimeData;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace ui {

class FileChooser;
class MessageBoxes;

// The items of the menu on a chart or a table, in this order, first in its menu.
inline const QString SavePictureItem = QStringLiteral("保存图片...");
inline const QString CopyItem = QStringLiteral("复制");
inline const QString PrintItem = QStringLiteral("打印...");
// The save dialog's and its messages' title, and its choices of file.
inline const QString SavePictureTitle = QStringLiteral("保存图片");
inline const QString PictureFilter = QStringLiteral("PNG 图片 (*.png);;PDF 文件 (*.pdf)");
inline const QString PrintTitle = QStringLiteral("打印");

// A saved picture has this many pixels for each of the screen's: sharp on a 150 % screen and in
// print.
constexpr double PictureScale = 2.0;
// Above the picture on every printed page: the caption (game, range, date), in a band this high.
constexpr double PageCaptionMillimetres = 10.0;

// Why a picture was not saved at path, naming the file.
QString pictureCannotCreateText(const QString &path);
QString pictureWriteFailedText(const QString &path);
QString pictureTooLargeText();

// The printer's dialog, for a document of pages in this orientation to begin with. paint draws the
// document onto the printer it is given, page by page; the real one shows Qt's print dialog with a
// preview, which calls paint for the preview and for the print.
class Printing
{
public:
    virtual ~Printing() = default;
    virtual void
    print(const QString &title, QPageLayout::Orientation orientation, const std::function<void(QPrinter &)> &paint) = 0;
};

// QPrintPreviewDialog, modal to its parent window.
class QtPrinting final : public Printing
{
public:
    explicit QtPrinting(QWidget *parent = nullptr);
    void print(const QString &title,
               QPageLayout::Orientation orientation,
               const std::function<void(QPrinter &)> &paint) override;

private:
    QWidget *m_parent;
};

// The table's whole content, every row and column (not only what is scrolled into view), with its
// headers, at scale pixels for each of the screen's; a null image where it is too large to hold.
// A view that is no table shows what it shows.
QImage tablePicture(QAbstractItemView &table, double scale = PictureScale);
// The chart at scale pixels for each of the screen's.
QImage chartPicture(QCustomPlot &plot, double scale = PictureScale);

// The selected cells of the table, or every cell where none is selected, row by row in the order
// shown, under a row of the columns' headers (and beside the rows' headers where the table shows
// them): as tab-separated lines, each ending in CR LF, as spreadsheets copy and paste cells, and as
// an HTML table.
QString tableText(const QAbstractItemView &table);
QString tableHtml(const QAbstractItemView &table);

// The pages of a printed or PDF table: each with the caption at its top, the table's header row
// below it, and as many whole rows as fit, the table as wide as the page. Returns the number of
// pages.
int paintTablePages(QPagedPaintDevice &device, QAbstractItemView &table, const QString &caption);
// One page: the caption, the chart under it filling the rest of the page.
void paintChartPage(QPagedPaintDevice &device, QCustomPlot &plot, const QString &caption);

// Gives a window's charts and tables the three ways out that players ask for: 保存图片... (PNG at
// PictureScale, or PDF), 复制 (the chart as an image; a table's cells as text and HTML) and
// 打印... (with a preview). Each is an action of the widget, with its shortcut (Ctrl+S, Ctrl+C,
// Ctrl+P) while the widget or a child of it has the focus, and the first three items of its context
// menu; a table's own menu items follow them after a separator. The save dialog starts in the
// folder of the last picture saved, remembered in the user's settings.
class Sharing final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Sharing)

public:
    // The text above a printed page (game, range, date) and the suggested file name without its
    // extension, asked for when the action runs.
    using Text = std::function<QString()>;

    // With the desktop's own dialogs, modal to window, which owns it.
    explicit Sharing(QWidget *window);
    ~Sharing() override;

    // In place of the desktop's dialogs from now on; they must outlive this.
    void useDesk(FileChooser &files, MessageBoxes &messages, Printing &printing);

    void attach(QCustomPlot *plot, Text caption, Text name);
    void attach(QAbstractItemView *table, Text caption, Text name);

    // The three actions of an attached widget, in their order; none for any other.
    QList<QAction *> actionsOf(const QWidget *widget) const;

    // What the actions do. save() returns the path written, or an empty text where nothing was.
    QString save(QWidget *widget);
    void copy(QWidget *widget);
    void print(QWidget *widget);

private:
    struct Target
    {
        QPointer<QWidget> widget;
        QCustomPlot *plot = nullptr;
        QAbstractItemView *table = nullptr;
        Text caption;
        Text name;
        QList<QAction *> actions;
        QList<QAction *> ownActions;
    };

    // Keeps the target, its actions added.
    void adopt(Target target);
    void addActions(Target &target);
    void showMenu(const Target &target, const QPoint &globalPos);
    const Target *targetOf(const QWidget *widget) const;
    bool write(const QString &path, const QByteArray &bytes);

    QWidget *m_window;
    std::unique_ptr<FileChooser> m_ownFiles;
    std::unique_ptr<MessageBoxes> m_ownMessages;
    std::unique_ptr<Printing> m_ownPrinting;
    FileChooser *m_files;
    MessageBoxes *m_messages;
    Printing *m_printing;
    std::vector<std::unique_ptr<Target>> m_targets;
};

} // namespace ui
