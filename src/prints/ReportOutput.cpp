#include "prints/ReportOutput.h"

#include "prints/FontMeasurer.h"
#include "store/Context.h"
#include "store/FileIo.h"
#include "store/IoError.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace prints {

namespace {

constexpr qsizetype kMaxPdfNameLength = 100;

QPageLayout::Orientation QtOrientation(Orientation orientation)
{
    return orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QRectF Box(double x1, double y1, double x2, double y2, double dpiX, double dpiY)
{
    return QRectF(QPointF(x1 * dpiX, y1 * dpiY), QPointF(x2 * dpiX, y2 * dpiY)).normalized();
}

QPen ReportPen(double widthInches, double dpi)
{
    // Square ends close the corners where a column rule meets a row rule.
    return QPen(Qt::black, std::max(1.0, widthInches * dpi), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// While the preview shows the first page at the page width, a change of the window's size (the
// window growing to full size as it opens, above all) brings the top of the page back into view:
// by itself the view would keep its centre and open in the middle of the page.
class KeepFirstPageTop final : public QObject {
public:
    KeepFirstPageTop(QPrintPreviewWidget* widget, QGraphicsView* view) : QObject(widget), widget_(widget), view_(view)
    {
        view_->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == view_ && event->type() == QEvent::Resize && onFirstPageAtWidth())
            QTimer::singleShot(0, this, [this] {
                if (onFirstPageAtWidth())
                    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->minimum());
            });
        return QObject::eventFilter(watched, event);
    }

private:
    bool onFirstPageAtWidth() const
    {
        return widget_->zoomMode() == QPrintPreviewWidget::FitToWidth && widget_->currentPage() == 1;
    }

    QPrintPreviewWidget* widget_;
    QGraphicsView* view_;
};

} // namespace

void PaintDocument(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document)
{
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    // The pen stays as the report last set it, from page to page, as it did while recording.
    double penWidth = kStandardPenWidth;
    for (std::size_t p = 0; p < document.pages.size(); ++p) {
        if (p > 0)
            device.newPage();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(ReportPen(penWidth, dpiX));
        for (const DrawOp& op : document.pages[p].ops) {
            switch (op.kind) {
            case DrawOp::Kind::Pen:
                penWidth = op.penWidth;
                painter.setPen(ReportPen(penWidth, dpiX));
                break;
            case DrawOp::Kind::Text: {
                painter.setFont(ReportFont(op.font));
                // Aligned on this device's own measure, so right-aligned numbers end on the
                // column edge whatever the printer's resolution.
                const double width = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(op.text);
                double x = op.x * dpiX;
                if (op.align == Align::Centre)
                    x -= width / 2;
                else if (op.align == Align::Right)
                    x -= width;
                painter.drawText(QPointF(x, op.y * dpiY), op.text);
                break;
            }
            case DrawOp::Kind::TurnedText:
                painter.setFont(ReportFont(op.font));
                painter.save();
                painter.translate(op.x * dpiX, op.y * dpiY);
                painter.rotate(-90);
                painter.drawText(QPointF(0, 0), op.text);
                painter.restore();
                break;
            case DrawOp::Kind::Line:
                painter.drawLine(QPointF(op.x * dpiX, op.y * dpiY), QPointF(op.x2 * dpiX, op.y2 * dpiY));
                break;
            case DrawOp::Kind::Rectangle:
                painter.drawRect(Box(op.x, op.y, op.x2, op.y2, dpiX, dpiY));
                break;
            case DrawOp::Kind::Picture:
                painter.drawImage(Box(op.x, op.y, op.x2, op.y2, dpiX, dpiY), op.image);
                break;
            }
        }
    }
}

void SetUpPrinter(QPrinter& printer, const ReportDocument& document)
{
    const ReportJob& job = document.job;
    if (!job.printerName.isEmpty() && !QPrinterInfo::printerInfo(job.printerName).isNull())
        printer.setPrinterName(job.printerName);
    printer.setDocName(job.title);
    printer.setFullPage(true);
    printer.setPageSize(job.format.paper);
    printer.setPageOrientation(QtOrientation(job.format.orientation));
}

QByteArray RenderPdf(const ReportDocument& document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(FontMeasurer::kDotsPerInch);
        writer.setTitle(document.job.title);
        writer.setCreator(QStringLiteral("QUERNALDO"));
        writer.setPageLayout(QPageLayout(document.job.format.paper, QtOrientation(document.job.format.orientation),
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        if (!painter.isActive())
            throw store::IoError(QStringLiteral("Impossibile creare il documento PDF"));
        PaintDocument(painter, writer, document);
    }
    return bytes;
}

void WriteReportPdf(const ReportDocument& document, const std::filesystem::path& file)
{
    store::WriteFileAtomically(file, RenderPdf(document));
}

QAction* PrintAction(const QPrintPreviewDialog& dialog)
{
    // Named in later Qt releases; before, known by its (translated) text only.
    for (QAction* action : dialog.findChildren<QAction*>())
        if (action->objectName() == QLatin1String("printAction") || action->text() == QPrintPreviewDialog::tr("Print"))
            return action;
    return nullptr;
}

std::filesystem::path UserDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return store::PathFromText(documents);
    return store::PathFromText(QDir::homePath());
}

std::filesystem::path ProposedPdfFile(const std::filesystem::path& folder, const QString& reportName)
{
    if (folder.empty())
        return {};
    // What no file system takes in a name (Windows the least), and no hidden or parent name.
    QString name;
    for (const QChar c : reportName.simplified()) {
        const bool refused = c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c);
        name += refused ? u'-' : c;
    }
    static const QRegularExpression edges(QStringLiteral("^[. ]+|[. ]+$"));
    name = name.left(kMaxPdfNameLength).remove(edges);
    if (name.isEmpty())
        name = QStringLiteral("Report");
    return folder / store::PathFromText(name + QStringLiteral(".pdf"));
}

std::unique_ptr<QPrintPreviewDialog> MakePreviewDialog(const ReportDocument& document, QPrinter& printer,
                                                       QWidget* parent, const std::filesystem::path& proposedPdf)
{
    SetUpPrinter(printer, document);
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    dialog->setWindowTitle(kPreviewTitle);
    // Maximised where a window manager does it, and the size of the screen where none does.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog->resize(screen->availableGeometry().size());
    dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [&document](QPrinter* target) {
                         QPainter painter(target);
                         if (painter.isActive())
                             PaintDocument(painter, *target, document);
                     });
    // Through the window's own "fit width" button when it has one, so that the button shows as
    // pressed; the zoom follows the window's width from then on.
    QAction* fitWidth = nullptr;
    for (QAction* action : dialog->findChildren<QAction*>())
        if (action->objectName() == QLatin1String("fitWidthAction"))
            fitWidth = action;
    if (fitWidth)
        fitWidth->trigger();
    auto* widget = dialog->findChild<QPrintPreviewWidget*>();
    if (widget) {
        widget->setZoomMode(QPrintPreviewWidget::FitToWidth);
        if (auto* view = widget->findChild<QGraphicsView*>())
            new KeepFirstPageTop(widget, view);
    }
    // The print dialog, where a PDF is saved, would propose the job's name in the home folder:
    // the window's print button opens one that proposes the report's own file.
    QAction* print = PrintAction(*dialog);
    if (print)
        print->setShortcut(QKeySequence::Print);
    if (print && widget && !proposedPdf.empty()) {
        QObject::disconnect(print, nullptr, dialog.get(), nullptr);
        QPrintPreviewDialog* preview = dialog.get();
        const QString file = QDir::toNativeSeparators(store::PathText(proposedPdf));
        QObject::connect(print, &QAction::triggered, preview, [preview, widget, &printer, file] {
            QPrintDialog choice(&printer, preview);
            if (auto* name = choice.findChild<QLineEdit*>(QStringLiteral("filename")))
                name->setText(file);
            if (choice.exec() == QDialog::Accepted) {
                widget->print();
                preview->accept();
            }
        });
    }
    return dialog;
}

void DialogPreview::show(const ReportDocument& document)
{
    QPrinter printer(QPrinter::HighResolution);
    QWidget* screen = QApplication::activeWindow();
    const std::unique_ptr<QPrintPreviewDialog> dialog = MakePreviewDialog(
        document, printer, screen, ProposedPdfFile(document.job.pdfFolder, screen ? screen->windowTitle() : QString()));
    dialog->exec();
}

} // namespace prints
