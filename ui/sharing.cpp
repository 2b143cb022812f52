#include "ui/sharing.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include "ui/platform.h"
#include "ui/qtplatform.h"
#include "ui/usersettings.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The paint devices of print and PDF count in points of the screen's size, so that the widgets'
// fonts keep their size against their widths on the page.
constexpr int PageResolution = 96;
// The pixels per inch of a table on a printer's page.
constexpr int PrintDpi = 300;

// Lays a table view out at the size of its whole content, every row and column in view with its
// headers and nothing selected, while it lives; then puts it back as it was. Nothing is shown meanwhile: the view is
// painted only by render() until the event loop runs again.
class WholeTable
{
public:
    explicit WholeTable(QAbstractItemView &view)
        : m_view(view)
        , m_table(qobject_cast<QTableView *>(&view))
    {
        // The selection is what the player copies, not part of the picture.
        if (QItemSelectionModel *selection = view.selectionModel()) {
            m_selection = selection->selection();
            selection->clearSelection();
        }
        if (!m_table)
            return;
        m_geometry = view.geometry();
        m_minimum = view.minimumSize();
        m_maximum = view.maximumSize();
        m_policies = {view.horizontalScrollBarPolicy(), view.verticalScrollBarPolicy()};
        m_scrolled = {view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()};
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The headers stand left of and above the viewport, inside the frame.
        const QRect port = view.viewport()->geometry();
        m_top = port.top();
        m_size = QSize(port.left() + view.frameWidth() + m_table->horizontalHeader()->length(),
                       port.top() + view.frameWidth() + m_table->verticalHeader()->length());
        view.setMinimumSize(0, 0);
        view.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        view.resize(m_size);
        view.horizontalScrollBar()->setValue(0);
        view.verticalScrollBar()->setValue(0);
    }

    ~WholeTable()
    {
        if (QItemSelectionModel *selection = m_view.selectionModel(); selection && !m_selection.isEmpty())
            selection->select(m_selection, QItemSelectionModel::Select);
        if (!m_table)
            return;
        m_view.setHorizontalScrollBarPolicy(m_policies.first);
        m_view.setVerticalScrollBarPolicy(m_policies.second);
        m_view.setMinimumSize(m_minimum);
        m_view.setMaximumSize(m_maximum);
        m_view.setGeometry(m_geometry);
        m_view.horizontalScrollBar()->setValue(m_scrolled.first);
        m_view.verticalScrollBar()->setValue(m_scrolled.second);
    }

    WholeTable(const WholeTable &) = delete;
    WholeTable &operator=(const WholeTable &) = delete;

    QSize size() const
    {
        return m_table ? m_size : m_view.size();
    }
    // Where the rows start, below the header row.
    int top() const
    {
        return m_table ? m_top : 0;
    }
    // Each shown row's top and bottom in the whole view, in the order shown.
    QList<std::pair<int, int>> rows() const
    {
        QList<std::pair<int, int>> rows;
        if (!m_table) {
            rows.append({0, m_view.height()});
            return rows;
        }
        const QHeaderView *header = m_table->verticalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int row = header->logicalIndex(visual);
            if (header->isSectionHidden(row))
                continue;
            const int top = m_top + header->sectionPosition(row);
            rows.append({top, top + header->sectionSize(row)});
        }
        return rows;
    }

private:
    QAbstractItemView &m_view;
    QTableView *m_table;
    QItemSelection m_selection;
    QRect m_geometry;
    QSize m_minimum;
    QSize m_maximum;
    QSize m_size;
    int m_top = 0;
    std::pair<Qt::ScrollBarPolicy, Qt::ScrollBarPolicy> m_policies{};
    std::pair<int, int> m_scrolled{};
};

// The rows and columns of the cells to copy, each in the order shown: those of the selected cells,
// or all where none is selected.
struct CopiedCells
{
    QList<int> rows;
    QList<int> columns;
    std::set<std::pair<int, int>> selected; // empty: every cell
    bool rowHeaders = false;
};

QList<int> shownSections(const QHeaderView *header, int count, const std::set<int> *only)
{
    QList<int> sections;
    for (int visual = 0; visual < count; ++visual) {
        const int section = header ? header->logicalIndex(visual) : visual;
        if (header && header->isSectionHidden(section))
            continue;
        if (only && !only->contains(section))
            continue;
        sections.append(section);
    }
    return sections;
}

CopiedCells copiedCells(const QAbstractItemView &view)
{
    CopiedCells cells;
    const QAbstractItemModel *model = view.model();
    if (!model)
        return cells;
    const auto *table = qobject_cast<const QTableView *>(&view);
    const QHeaderView *rowHeader = table ? table->verticalHeader() : nullptr;
    const QHeaderView *columnHeader = table ? table->horizontalHeader() : nullptr;
    cells.rowHeaders = rowHeader && !rowHeader->isHidden();
    std::set<int> rows;
    std::set<int> columns;
    const QModelIndexList selected =
        view.selectionModel() ? view.selectionModel()->selectedIndexes() : QModelIndexList();
    for (const QModelIndex &index : selected) {
        rows.insert(index.row());
        columns.insert(index.column());
        cells.selected.insert({index.row(), index.column()});
    }
    const bool all = cells.selected.empty();
    cells.rows = shownSections(rowHeader, model->rowCount(), all ? nullptr : &rows);
    cells.columns = shownSections(columnHeader, model->columnCount(), all ? nullptr : &columns);
    return cells;
}

QString cellText(const QAbstractItemModel &model, const CopiedCells &cells, int row, int column)
{
    if (!cells.selected.empty() && !cells.selected.contains({row, column}))
        return QString();
    return model.index(row, column).data(Qt::DisplayRole).toString();
}

// A text with a tab, a quote or a line break is quoted, as spreadsheets copy it.
QString tabField(const QString &text)
{
    if (!text.contains(u'\t') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

QString header(const QAbstractItemModel &model, int section, Qt::Orientation orientation)
{
    return model.headerData(section, orientation, Qt::DisplayRole).toString();
}

// The height of the caption's band at the top of a page.
double captionBand(const QPaintDevice &device)
{
    return PageCaptionMillimetres / 25.4 * device.logicalDpiY();
}

void paintCaption(QPainter &painter, const QPaintDevice &device, const QString &caption)
{
    const QRectF band(0, 0, device.width(), captionBand(device));
    painter.save();
    painter.setPen(Qt::black);
    const QString shown = painter.fontMetrics().elidedText(caption, Qt::ElideRight, int(band.width()));
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.restore();
}

// A PDF at the screen's resolution on A4, written into bytes.
class PdfBytes
{
public:
    explicit PdfBytes(const QString &title)
        : m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer = std::make_unique<QPdfWriter>(&m_buffer);
        m_writer->setResolution(PageResolution);
        m_writer->setPageSize(QPageSize(QPageSize::A4));
        m_writer->setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        m_writer->setTitle(title);
        m_writer->setCreator(ProgramName);
    }

    QPdfWriter &writer()
    {
        return *m_writer;
    }
    // Once the pages are painted.
    QByteArray bytes()
    {
        m_writer.reset();
        m_buffer.close();
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
};

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

} // namespace

QString pictureCannotCreateText(const QString &path)
{
    return u"无法在这里创建文件（没有写入权限？），没有保存图片：\n%1"_s.arg(shownPath(path));
}

QString pictureWriteFailedText(const QString &path)
{
    return u"写入文件失败（磁盘已满？），没有保存图片：\n%1"_s.arg(shownPath(path));
}

QString pictureTooLargeText()
{
    return u"图片太大，没有保存。请选一个较短的范围再试。"_s;
}

QtPrinting::QtPrinting(QWidget *parent)
    : m_parent(parent)
{}

void QtPrinting::print(const QString &title,
                       QPageLayout::Orientation orientation,
                       const std::function<void(QPrinter &)> &paint)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(orientation);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(PrintTitle);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter *target) {
        paint(*target);
    });
    dialog.exec();
}

QImage tablePicture(QAbstractItemView &table, double scale)
{
    const WholeTable whole(table);
    const QSize size = whole.size();
    const qint64 bytes = qint64(std::ceil(size.width() * scale)) * qint64(std::ceil(size.height() * scale)) * 4;
    // QImage holds at most 2 GiB; far less is a picture anyone can open.
    constexpr qint64 MostBytes = qint64(1) << 30;
    if (size.isEmpty() || bytes > MostBytes)
        return {};
    QImage image(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
                 QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    table.render(&painter, QPoint(), QRegion(QRect(QPoint(), size)));
    painter.end();
    return image;
}

QImage chartPicture(QCustomPlot &plot, double scale)
{
    return plot.toPixmap(plot.width(), plot.height(), scale).toImage();
}

QString tableText(const QAbstractItemView &table)
{
    const CopiedCells cells = copiedCells(table);
    const QAbstractItemModel *model = table.model();
    if (!model)
        return {};
    QString text;
    QStringList line;
    if (cells.rowHeaders)
        line.append(QString());
    for (const int column : cells.columns)
        line.append(tabField(header(*model, column, Qt::Horizontal)));
    text += line.join(u'\t') + u"\r\n"_s;
    for (const int row : cells.rows) {
        line.clear();
        if (cells.rowHeaders)
            line.append(tabField(header(*model, row, Qt::Vertical)));
        for (const int column : cells.columns)
            line.append(tabField(cellText(*model, cells, row, column)));
        text += line.join(u'\t') + u"\r\n"_s;
    }
    return text;
}

QString tableHtml(const QAbstractItemView &table)
{
    const CopiedCells cells = copiedCells(table);
    const QAbstractItemModel *model = table.model();
    if (!model)
        return {};
    QString html = u"<html><head><meta charset=\"utf-8\"></head><body><table border=\"1\" cellspacing=\"0\">"
                   u"\n<tr>"_s;
    if (cells.rowHeaders)
        html += u"<th></th>"_s;
    for (const int column : cells.columns)
        html += u"<th>"_s + header(*model, column, Qt::Horizontal).toHtmlEscaped() + u"</th>"_s;
    html += u"</tr>\n"_s;
    for (const int row : cells.rows) {
        html += u"<tr>"_s;
        if (cells.rowHeaders)
            html += u"<th>"_s + header(*model, row, Qt::Vertical).toHtmlEscaped() + u"</th>"_s;
        for (const int column : cells.columns)
            html += u"<td>"_s + cellText(*model, cells, row, column).toHtmlEscaped() + u"</td>"_s;
        html += u"</tr>\n"_s;
    }
    html += u"</table></body></html>"_s;
    return html;
}

int paintTablePages(QPagedPaintDevice &device, QAbstractItemView &table, const QString &caption)
{
    const WholeTable whole(table);
    const QSize size = whole.size();
    QPainter painter(&device);
    if (!painter.isActive() || size.isEmpty())
        return 0;
    const double band = captionBand(device);
    const double scale = double(device.width()) / size.width();
    // The room for rows on a page, in the table's own pixels, below the caption and the header row.
    const double room = (device.height() - band) / scale - whole.top();
    const QList<std::pair<int, int>> rows = whole.rows();
    int pages = 0;
    qsizetype next = 0;
    do {
        if (pages > 0)
            device.newPage();
        ++pages;
        // As many whole rows as fit; a row taller than the room has a page of its own.
        const int first = next < rows.size() ? rows.at(next).first : whole.top();
        int last = first;
        while (next < rows.size() && (last == first || rows.at(next).second - first <= room)) {
            last = rows.at(next).second;
            ++next;
        }
        paintCaption(painter, device, caption);
        painter.save();
        painter.translate(0, band);
        painter.scale(scale, scale);
        const QRect header(0, 0, size.width(), whole.top());
        const QRect body(0, first, size.width(), last - first);
        if (device.devType() == QInternal::Printer) {
            // A widget rendered straight onto a printer comes out in the printer's pixels (the
            // screen's at the print dialog's resolution): the page's part is drawn at PrintDpi.
            const double dpr = scale * PrintDpi / device.logicalDpiX();
            const QSize part(size.width(), whole.top() + (last - first));
            QImage image(QSize(int(std::ceil(part.width() * dpr)), int(std::ceil(part.height() * dpr))),
                         QImage::Format_RGB32);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::white);
            QPainter picture(&image);
            table.render(&picture, QPoint(), QRegion(header));
            if (last > first)
                table.render(&picture, QPoint(0, whole.top()), QRegion(body));
            picture.end();
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(part)), image);
        } else {
            // The rows clipped to their place: the chart's balls and lines reach past them.
            table.render(&painter, QPoint(), QRegion(header));
            if (last > first) {
                painter.setClipRect(body.translated(0, whole.top() - first));
                table.render(&painter, QPoint(0, whole.top()), QRegion(body));
            }
            painter.setClipping(false);
        }
        painter.restore();
    } while (next < rows.size());
    return pages;
}

void paintChartPage(QPagedPaintDevice &device, QCustomPlot &plot, const QString &caption)
{
    QCPPainter painter(&device);
    if (!painter.isActive() || plot.width() <= 0)
        return;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    paintCaption(painter, device, caption);
    const double band = captionBand(device);
    const double scale = double(device.width()) / plot.width();
    painter.translate(0, band);
    painter.scale(scale, scale);
    plot.toPainter(&painter, plot.width(), int((device.height() - band) / scale));
}

Sharing::Sharing(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_ownFiles(std::make_unique<QtFileChooser>(window))
    , m_ownMessages(std::make_unique<QtMessageBoxes>(window))
    , m_ownPrinting(std::make_unique<QtPrinting>(window))
    , m_files(m_ownFiles.get())
    , m_messages(m_ownMessages.get())
    , m_printing(m_ownPrinting.get())
{}

Sharing::~Sharing() = default;

void Sharing::useDesk(FileChooser &files, MessageBoxes &messages, Printing &printing)
{
    m_files = &files;
    m_messages = &messages;
    m_printing = &printing;
}

void Sharing::attach(QCustomPlot *plot, Text caption, Text name)
{
    // A click gives the chart the focus, and with it the shortcuts.
    if (plot->focusPolicy() == Qt::NoFocus)
        plot->setFocusPolicy(Qt::ClickFocus);
    adopt({plot, plot, nullptr, std::move(caption), std::move(name), {}, {}});
}

void Sharing::attach(QAbstractItemView *table, Text caption, Text name)
{
    adopt({table, nullptr, table, std::move(caption), std::move(name), {}, {}});
}

void Sharing::adopt(Target target)
{
    auto kept = std::make_unique<Target>(std::move(target));
    addActions(*kept);
    m_targets.push_back(std::move(kept));
}

void Sharing::addActions(Target &target)
{
    QWidget *widget = target.widget;
    // A table's own items, which its menu keeps after these.
    const QList<QAction *> own =
        widget->contextMenuPolicy() == Qt::ActionsContextMenu ? widget->actions() : QList<QAction *>();
    const auto add = [&](const QString &text, const QKeySequence &keys, std::function<void(QWidget *)> run) {
        auto *action = new QAction(text, widget);
        action->setObjectName(text);
        action->setShortcut(keys);
        // Only the widget with the focus (or a child of it) answers: two tables in one window each
        // have their own.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [widget = QPointer<QWidget>(widget), run = std::move(run)] {
            if (widget)
                run(widget);
        });
        widget->addAction(action);
        target.actions.append(action);
    };
    add(SavePictureItem, QKeySequence::Save, [this](QWidget *shown) {
        save(shown);
    });
    add(CopyItem, QKeySequence::Copy, [this](QWidget *shown) {
        copy(shown);
    });
    add(PrintItem, QKeySequence::Print, [this](QWidget *shown) {
        print(shown);
    });
    target.ownActions = own;

    // A scroll area reports the mouse's menu position in its viewport's coordinates.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint &pos) {
        const Target *shown = targetOf(widget);
        if (!shown)
            return;
        const auto *area = qobject_cast<QAbstractScrollArea *>(widget);
        showMenu(*shown, area ? area->viewport()->mapToGlobal(pos) : widget->mapToGlobal(pos));
    });
}

void Sharing::showMenu(const Target &target, const QPoint &globalPos)
{
    QMenu menu;
    menu.addActions(target.actions);
    if (!target.ownActions.isEmpty()) {
        menu.addSeparator();
        menu.addActions(target.ownActions);
    }
    menu.exec(globalPos);
}

const Sharing::Target *Sharing::targetOf(const QWidget *widget) const
{
    for (const std::unique_ptr<Target> &target : m_targets) {
        if (target->widget == widget)
            return target.get();
    }
    return nullptr;
}

QList<QAction *> Sharing::actionsOf(const QWidget *widget) const
{
    const Target *target = targetOf(widget);
    return target ? target->actions : QList<QAction *>();
}

QString Sharing::save(QWidget *widget)
{
    const Target *target = targetOf(widget);
    if (!target)
        return {};
    const std::unique_ptr<QSettings> settings = userSettings();
    const QString folder = settings->value(SettingKey::PictureFolder).toString();
    QString suggested = target->name() + u".png"_s;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        suggested = QDir(folder).filePath(suggested);
    QString path = m_files->saveFile(SavePictureTitle, suggested, PictureFilter);
    if (path.isEmpty())
        return {};
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool pdf = suffix == u"pdf"_s;
    if (!pdf && suffix != u"png"_s)
        path += u".png"_s;

    QByteArray bytes;
    if (pdf && target->plot) {
        // QCustomPlot writes its PDF to a file of its own: one apart, read back and written in
        // place as every other picture.
        QTemporaryDir apart;
        const QString written = apart.filePath(u"chart.pdf"_s);
        if (apart.isValid()
            && target->plot->savePdf(written, 0, 0, QCP::epAllowCosmetic, ProgramName, target->caption())) {
            QFile file(written);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
    } else if (pdf) {
        PdfBytes document(target->caption());
        paintTablePages(document.writer(), *target->table, target->caption());
        bytes = document.bytes();
    } else {
        const QImage image = target->plot ? chartPicture(*target->plot) : tablePicture(*target->table);
        if (image.isNull()) {
            m_messages->show(MessageBoxes::Kind::Warning, pictureTooLargeText(), SavePictureTitle);
            return {};
        }
        bytes = pngBytes(image);
    }
    if (bytes.isEmpty()) {
        m_messages->show(MessageBoxes::Kind::Warning, pictureWriteFailedText(path), SavePictureTitle);
        return {};
    }
    if (!write(path, bytes))
        return {};
    settings->setValue(SettingKey::PictureFolder, QFileInfo(path).absolutePath());
    return path;
}

bool Sharing::write(const QString &path, const QByteArray &bytes)
{
    // Written beside the file and put in its place only once all of it is written: a failed write
    // leaves no cut file, and a file that was there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_messages->show(MessageBoxes::Kind::Warning, pictureCannotCreateText(path), SavePictureTitle);
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        m_messages->show(MessageBoxes::Kind::Warning, pictureWriteFailedText(path), SavePictureTitle);
        return false;
    }
    return true;
}

void Sharing::copy(QWidget *widget)
{
    const Target *target = targetOf(widget);
    if (!target)
        return;
    auto *data = new QMimeData;
    if (target->plot) {
        data->setImageData(chartPicture(*target->plot));
    } else {
        data->setText(tableText(*target->table));
        data->setHtml(tableHtml(*target->table));
    }
    QGuiApplication::clipboard()->setMimeData(data);
}

void Sharing::print(QWidget *widget)
{
    const Target *target = targetOf(widget);
    if (!target)
        return;
    const QString caption = target->caption();
    // A chart is wider than tall; a table's rows run down its pages.
    const QPageLayout::Orientation orientation = target->plot ? QPageLayout::Landscape : QPageLayout::Portrait;
    m_printing->print(caption, orientation, [target, caption](QPrinter &printer) {
        if (target->plot) {
            paintChartPage(printer, *target->plot, caption);
        } else {
            paintTablePages(printer, *target->table, caption);
        }
    });
}

} // namespace ui
