/*
 * Builds the label tests' inputs and reads back their outputs. RollSheet and PrepareRoll turn a
 * designed label and a table of rows into a prepared report on a roll sheet, and PrinterSetup
 * picks the printer language and resolution. JobBytes runs the file export into a temporary job
 * file, and Decode reads that file back with the decoder that matches the language. PartLabel,
 * PartColumns and PartRow supply the everyday label and its data.
 */
#pragma once

#include "layout_fixture.h"

#include "layout/label_job.h"
#include "layout/part_sketch.h"
#include "support/label_decoder.h"
#include "support/test_environment.h"

#include <QFile>

// Labels of a 58 x 40 mm roll (one label a page, no margins) and their
// jobs in a printer's language, read back by the tests' own decoder.

inline layout::TSheet RollSheet(double widthMm = 58, double heightMm = 40)
{
    layout::TSheet sheet;
    sheet.PaperSize = 256;
    sheet.Width = widthMm;
    sheet.Height = heightMm;
    return sheet;
}

inline layout::TPreparedReport PrepareRoll(const layout::TLayoutReport& label, QStringList columns,
                                           QList<QStringList> rows, double widthMm = 58, double heightMm = 40)
{
    layout::TPreparedReport report;
    // The layout is built for the roll sheet and paired with a table source that holds the given
    // columns and rows.
    report.AddItem(layout::TPrintLayout::Build(label, RollSheet(widthMm, heightMm)),
                   std::make_shared<TTableSource>(std::move(columns), std::move(rows)));
    return report;
}

inline layout::TLabelPrinterSetup PrinterSetup(layout::TPrinterLanguage language, int dpi = 203)
{
    layout::TLabelPrinterSetup setup;
    setup.Language = language;
    setup.Dpi = dpi;
    return setup;
}

// The job's bytes, through the file export.
inline QByteArray JobBytes(const layout::TPreparedReport& report, const layout::TLabelPrinterSetup& setup,
                           layout::TOutputResult* result = nullptr)
{
    const QString path = TTestEnvironment::TempFolder() + QStringLiteral("/job.prn");
    // The export's result is handed back only when the caller asks for it; the file is read
    // whatever that result says.
    const layout::TOutputResult written = layout::ExportLabelJob(report, setup, path);
    if (result)
        *result = written;
    QFile file(path);
    // An unreadable file gives empty bytes rather than a failure here, so the problem shows up in
    // the decoder's error or label count.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline TDecodedJob Decode(const QByteArray& job, const layout::TLabelPrinterSetup& setup)
{
    // Only the TSPL decoder is given the resolution; the ZPL decoder receives none.
    return setup.Language == layout::TPrinterLanguage::Zpl ? DecodeZpl(job) : DecodeTspl(job, setup.Dpi);
}

// The label with a Cyrillic text, a part sketch and a Code 128 of the
// part's id below: the shop's everyday label.
inline std::unique_ptr<layout::TLayoutReport> PartLabel()
{
    auto label = MakeLabel(58, 40);
    auto* memo = AddView<layout::TMemoView>(*label, QStringLiteral("Memo1"), 2, 1, 54, 7);
    memo->Text = QStringLiteral("Деталь [N] — [Name]");
    auto* sketch = AddView<layout::TPartSketchView>(*label, QStringLiteral("Sketch1"), 2, 8, 54, 14);
    sketch->LengthExpr = QStringLiteral("[L]");
    sketch->WidthExpr = QStringLiteral("[W]");
    auto* barcode = AddView<layout::TBarcodeView>(*label, QStringLiteral("BarCode1"), 2, 23, 54, 16);
    barcode->BarType = QStringLiteral("bcCode128");
    barcode->Expression = QStringLiteral("[N]");
    barcode->AutoSize = false;
    barcode->HAlign = QStringLiteral("haCenter");
    return label;
}

inline QStringList PartColumns()
{
    return {QStringLiteral("N"), QStringLiteral("Name"), QStringLiteral("L"), QStringLiteral("W")};
}

inline QStringList PartRow(int i)
{
    // Row 1, for example, is P-1001 with length 601 and width 400, so each row gives a different
    // id and sketch.
    return {QStringLiteral("P-%1").arg(1000 + i), QStringLiteral("Щит боковой"), QString::number(600 + i),
            QStringLiteral("400")};
}
