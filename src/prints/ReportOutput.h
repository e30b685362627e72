#pragma once

#include "prints/ReportDocument.h"

#include <QByteArray>

#include <filesystem>
#include <memory>

class QAction;
class QPagedPaintDevice;
class QPainter;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace store {
class Context;
}

namespace prints {

inline const QString kPreviewTitle = QStringLiteral("Report Preview");

// Draws the recorded pages on a paged device whose painter is active, one device page per
// recorded page. The device's origin must be the paper's corner (full page, no margins); lengths
// are turned into device pixels at its resolution, fonts keep their point sizes.
void PaintDocument(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document);

// Sets a printer up for the document: its printer (when installed), the job's name, the paper
// and orientation, the paper's corner as the origin.
void SetUpPrinter(QPrinter& printer, const ReportDocument& document);

// The document as a PDF (at the measuring resolution, fonts embedded), its job name as the title.
QByteArray RenderPdf(const ReportDocument& document);
// Writes it to `file`, replacing a previous one as a whole. Throws store::IoError.
void WriteReportPdf(const ReportDocument& document, const std::filesystem::path& file);

// The file a PDF saved from a report's preview is proposed as: the report's name (the caption of
// the screen that made it) made a plain file name, with ".pdf", in `folder`. Empty when there is
// no folder.
std::filesystem::path ProposedPdfFile(const std::filesystem::path& folder, const QString& reportName);

// Where a PDF saved from a preview is proposed: the user's documents folder, or the home folder
// where there is none, never the program's hidden work folder, where a clerk would not find it.
std::filesystem::path UserDocumentsFolder();

// The preview window's print button.
QAction* PrintAction(const QPrintPreviewDialog& dialog);

// The preview window of a document over `printer` (set up for it here): titled "Report
// Preview", maximised, its pages drawn from the document and zoomed to the page width once
// shown. From it the user prints (its button or Ctrl+P), with the system's print dialog, or saves a
// PDF, which the print
// dialog proposes as `proposedPdf` (when not empty). The document and the printer must outlive
// the window.
std::unique_ptr<QPrintPreviewDialog> MakePreviewDialog(const ReportDocument& document, QPrinter& printer,
                                                       QWidget* parent,
                                                       const std::filesystem::path& proposedPdf = {});

// Where the reports' previews go.
class ReportPreview {
public:
    virtual ~ReportPreview() = default;
    // Shows the document and returns when the user has closed it.
    virtual void show(const ReportDocument& document) = 0;
};

// The preview window, modal over the active window, whose caption names the report.
class DialogPreview final : public ReportPreview {
public:
    void show(const ReportDocument& document) override;
};

} // namespace prints
