// libFuzzer target: a template document (the document, its sheet and
// parameters, the layout element), then one label of it painted.

#include "domain/templates/template_document.h"
#include "layout/print_layout.h"
#include "layout/report_output.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class TFuzzLabel : public layout::TLabelSource
{
public:
    int RowCount() const override { return 1; }
    // Every name gets a value, so Value never reports a missing field: names of odd length get
    // ZAKAZ-102, even ones the digit string.
    bool Value(int, const QString& name, QString& value) const override
    {
        value = name.size() % 2 ? QStringLiteral("ZAKAZ-102") : QStringLiteral("4601234567893");
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Offscreen painting works without a display and must be chosen before the QGuiApplication is
    // built; the application is static so it lives across every input.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TParsedShablon parsed;
    QString error;
    if (!ParseShablonDocument(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), parsed, &error))
        return 0;
    TParamTavka geometry;
    ReadTavkaGaps(parsed.Root.child("TavkaParam"), geometry);
    ReadPageParam(parsed.Root.child("TavkaParam"), geometry);
    layout::TSheet sheet;
    // A 100 by 100 sheet with the template's own gaps; only layouts that build on it go on to
    // painting.
    sheet.Width = 100;
    sheet.Height = 100;
    sheet.Dx = geometry.dx;
    sheet.Dy = geometry.dy;
    auto printLayout = layout::TPrintLayout::Build(*parsed.Layout, sheet);
    if (!printLayout)
        return 0;
    layout::TPreparedReport report;
    report.AddItem(printLayout, std::make_shared<TFuzzLabel>());
    QImage image(64, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    // Scaled by 0.1, the 64 by 64 image covers 640 by 640 painter units.
    painter.scale(0.1, 0.1);
    layout::TRenderContext context;
    // At most two pages are painted, keeping each input's time bounded.
    for (int page = 0; page < std::min(report.PageCount(), 2); ++page)
        layout::PaintPreparedPage(painter, report, page, context);
    return 0;
}
