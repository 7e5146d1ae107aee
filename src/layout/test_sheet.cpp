/*
 * Draws, saves and prints a calibration sheet for label stock, in millimetres throughout.
 * TestSheetLabels lays a grid of label rectangles from the paper, the margins, the label's size
 * and the gaps. PaintTestSheet paints a millimetre grid, rulers along the four edges, each label's
 * frame, crosses and number, and the printer's name and date. WriteTestSheet paints that into an
 * in-memory PDF through the calibration's offset and scale, then saves it in one step.
 * PrintTestSheet writes to a temporary file through WriteTestSheet and hands that file to a CUPS
 * queue with the paper as its media.
 */
#include "test_sheet.h"

#include "cups_job.h"
#include "pdf_merge.h"
#include "units.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>

namespace layout {

std::vector<QRectF> TestSheetLabels(const TTestSheet& sheet)
{
    std::vector<QRectF> labels;
    const QSizeF paper = SheetPaperSize(sheet.Sheet);
    // A label with no width or no height yields an empty list.
    if (sheet.LabelWidth <= 0 || sheet.LabelHeight <= 0)
        return labels;
    const double usableWidth = paper.width() - sheet.Sheet.MarginLeft - sheet.Sheet.MarginRight;
    const double usableHeight = paper.height() - sheet.Sheet.MarginTop - sheet.Sheet.MarginBottom;
    // CountLabelColumns takes report units, so millimetres are multiplied by kUnitsPerMm first. At
    // least one column is kept even when none fits.
    const int columns = std::max(1, CountLabelColumns(usableWidth * kUnitsPerMm, sheet.LabelWidth * kUnitsPerMm, sheet.Sheet.Dx * kUnitsPerMm));
    const double step = sheet.LabelHeight + sheet.Sheet.Dy;
    // The small tolerance keeps an exact fit from being lost to rounding. With 277 mm usable and a
    // step of 25 + 2 mm, 277/27 = 10.26 gives 10 rows. A step of zero or less gives one row, and
    // the count is kept within 1..1000.
    const int rows = std::clamp(step > 0 ? static_cast<int>(std::floor((usableHeight + 1e-6) / step)) : 1, 1, 1000);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Rectangles go row by row, left to right. Each starts at the margin plus whole steps
            // of label plus gap.
            labels.emplace_back(sheet.Sheet.MarginLeft + column * (sheet.LabelWidth + sheet.Sheet.Dx),
                                sheet.Sheet.MarginTop + row * step, sheet.LabelWidth, sheet.LabelHeight);
        }
    }
    return labels;
}

void PaintTestSheet(QPainter& painter, const TTestSheet& sheet)
{
    const QSizeF paper = SheetPaperSize(sheet.Sheet);
    // The caller's pen, font and hints are saved here and restored at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The grid: a hairline every millimetre, stronger every 5 and 10.
    for (int mm = 0; mm <= static_cast<int>(std::ceil(std::max(paper.width(), paper.height()))); ++mm) {
        const QColor colour = mm % 10 == 0 ? QColor(120, 120, 120) : mm % 5 == 0 ? QColor(170, 170, 170) : QColor(215, 215, 215);
        painter.setPen(QPen(colour, mm % 10 == 0 ? 0.15 : 0.08));
        if (mm <= paper.width())
            painter.drawLine(QLineF(mm, 0, mm, paper.height()));
        if (mm <= paper.height())
            painter.drawLine(QLineF(0, mm, paper.width(), mm));
    }
    // Rulers along the four edges: a tick every millimetre, numbered every
    // ten, so that the distance from the paper's edge can be read.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(2);
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 0.12));
    // Ruler ticks are 4, 2.5 and 1.5 mm long. Labels sit at 4.2 mm from the edge, just past the
    // longest tick, and 0 is left unnumbered.
    for (int mm = 0; mm <= static_cast<int>(paper.width()); ++mm) {
        const double tick = mm % 10 == 0 ? 4 : mm % 5 == 0 ? 2.5 : 1.5;
        painter.drawLine(QLineF(mm, 0, mm, tick));
        painter.drawLine(QLineF(mm, paper.height(), mm, paper.height() - tick));
        if (mm % 10 == 0 && mm > 0) {
            painter.drawText(QRectF(mm - 5, 4.2, 10, 2.5), Qt::AlignCenter, QString::number(mm));
            painter.drawText(QRectF(mm - 5, paper.height() - 6.7, 10, 2.5), Qt::AlignCenter, QString::number(mm));
        }
    }
    for (int mm = 0; mm <= static_cast<int>(paper.height()); ++mm) {
        const double tick = mm % 10 == 0 ? 4 : mm % 5 == 0 ? 2.5 : 1.5;
        painter.drawLine(QLineF(0, mm, tick, mm));
        painter.drawLine(QLineF(paper.width(), mm, paper.width() - tick, mm));
        if (mm % 10 == 0 && mm > 0) {
            painter.drawText(QRectF(4.2, mm - 1.25, 8, 2.5), Qt::AlignLeft | Qt::AlignVCenter, QString::number(mm));
            painter.drawText(QRectF(paper.width() - 12.2, mm - 1.25, 8, 2.5), Qt::AlignRight | Qt::AlignVCenter, QString::number(mm));
        }
    }
    // Each label position: its frame, a cross at its corner and centre,
    // and its number.
    const std::vector<QRectF> labels = TestSheetLabels(sheet);
    painter.setPen(QPen(QColor(0, 70, 200), 0.25));
    font.setPixelSize(3);
    painter.setFont(font);
    // Labels are numbered from 1 in the order TestSheetLabels gives them.
    for (size_t i = 0; i < labels.size(); ++i) {
        const QRectF& label = labels[i];
        painter.drawRect(label);
        const QPointF centre = label.center();
        painter.drawLine(QLineF(centre.x() - 3, centre.y(), centre.x() + 3, centre.y()));
        painter.drawLine(QLineF(centre.x(), centre.y() - 3, centre.x(), centre.y() + 3));
        // A 4 mm diagonal marks each label's top-left corner.
        painter.drawLine(QLineF(label.left(), label.top(), label.left() + 4, label.top() + 4));
        painter.drawText(QRectF(label.left() + 1, label.top() + 1, label.width() - 2, 4), Qt::AlignRight | Qt::AlignTop,
                         QString::number(i + 1));
    }
    // Who and when, in the middle.
    font.setPixelSize(4);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The text is centred in an 8 mm band ending at half the paper's height.
    painter.drawText(QRectF(0, paper.height() / 2 - 8, paper.width(), 8), Qt::AlignCenter,
                     sheet.Printer + QStringLiteral("  ") + sheet.Date.toString(QStringLiteral("dd.MM.yyyy")));
    painter.restore();
}

TOutputResult WriteTestSheet(const TTestSheet& sheet, const QString& path, const TPrintCalibration& calibration)
{
    TOutputResult result;
    // Every failure here is reported as CannotWrite on the target path. An empty detail gives the
    // shorter log message.
    const auto fail = [&result, &path](const QString& detail) {
        result.Ok = false;
        result.Failure = TOutputFailure::CannotWrite;
        result.Target = path;
        result.Detail = detail;
        result.Error = detail.isEmpty() ? QStringLiteral("cannot write %1").arg(path)
                                        : QStringLiteral("cannot write %1: %2").arg(path, detail);
        return result;
    };
    const QSizeF paper = SheetPaperSize(sheet.Sheet);
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Tavka"));
    writer.setTitle(QStringLiteral("Tavka test sheet"));
    // QPageSize takes portrait sides, so a wider paper is transposed and marked landscape.
    const bool landscape = paper.width() > paper.height();
    writer.setPageLayout(QPageLayout(QPageSize(landscape ? paper.transposed() : paper, QPageSize::Millimeter, QString(),
                                               QPageSize::ExactMatch),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QString());
    // Device units become millimetres first. The offset is then applied in unscaled millimetres,
    // and the scale stretches from the shifted corner. With OffsetX 1.5 and ScaleX 102, a line at
    // 50 mm lands at 1.5 + 51 = 52.5 mm.
    const double perMm = writer.resolution() / 25.4;
    painter.scale(perMm, perMm);
    painter.translate(calibration.OffsetX, calibration.OffsetY);
    painter.scale(calibration.ScaleX / 100.0, calibration.ScaleY / 100.0);
    PaintTestSheet(painter, sheet);
    if (!painter.end())
        return fail(QString());
    // A paper of its own size (a roll's label) gets its exact box: Qt's
    // writer gives whole points.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // Paper code 256 is taken as a custom size, and any other code as a Qt page size id.
    const QPageSize::PageSizeId id = sheet.Sheet.PaperSize == 256 ? QPageSize::Custom : QPageSize::id(sheet.Sheet.PaperSize);
    QString error;
    // For a custom size, the PDF is rewritten with a box in points (58 mm × 72/25.4 ≈ 164.4 pt).
    // Otherwise its bytes are written as they are, and a short write counts as a failure.
    if (id == QPageSize::Custom ? !MergePdfDocuments({document}, file, &error, {paper * (72.0 / 25.4)})
                                : file.write(document) != document.size())
        return fail(error.isEmpty() ? file.errorString() : error);
    // The file at path is replaced only on commit, so any earlier failure leaves it as it was.
    if (!file.commit())
        return fail(file.errorString());
    result.Files.append(path);
    return result;
}

TOutputResult PrintTestSheet(const TTestSheet& sheet, const QString& printer, const TPrintCalibration& calibration)
{
    TOutputResult result;
    QTemporaryFile document(QDir::tempPath() + QStringLiteral("/tavka-test-sheet-XXXXXX.pdf"));
    if (!document.open()) {
        result.Ok = false;
        result.Failure = TOutputFailure::CannotWrite;
        result.Target = document.fileTemplate();
        result.Detail = document.errorString();
        result.Error = QStringLiteral("cannot write a temporary file: %1").arg(document.errorString());
        return result;
    }
    // The file is closed so that WriteTestSheet can open it by name. QTemporaryFile still removes
    // it when document goes out of scope.
    document.close();
    result = WriteTestSheet(sheet, document.fileName(), calibration);
    // The temporary path is not an output for the caller, so it is dropped from Files.
    result.Files.clear();
    if (!result.Ok)
        return result;
    // The paper as the sheet names it, so that the printer feeds it.
    const QSizeF paper = SheetPaperSize(sheet.Sheet);
    // A custom media size is given portrait, like the page size in WriteTestSheet.
    const QSizeF portrait = paper.width() > paper.height() ? paper.transposed() : paper;
    const QPageSize::PageSizeId id = sheet.Sheet.PaperSize == 256 ? QPageSize::Custom : QPageSize::id(sheet.Sheet.PaperSize);
    const QPageSize size = id != QPageSize::Custom ? QPageSize(id) : QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QString reason;
    // A job number of zero or less counts as a refusal, with the reason that SubmitCupsJob filled
    // in.
    if (SubmitCupsJob(printer, document.fileName(), QStringLiteral("Tavka test sheet"), {{"media", size.key().toLocal8Bit()}}, reason) <= 0) {
        result.Ok = false;
        result.Failure = TOutputFailure::PrinterRefused;
        result.Target = printer;
        result.Detail = reason;
        result.Error = QStringLiteral("printing on \"%1\" failed: %2").arg(printer, reason);
    }
    return result;
}

} // namespace layout
