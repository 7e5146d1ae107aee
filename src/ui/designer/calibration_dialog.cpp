/*
 * Lets the person calibrate a printer and shows the result before it is kept. The dialog fills
 * four spin boxes from the calibration the workspace holds for the chosen printer. Every change of
 * a box goes through ValuesChanged to TCalibrationDrawing, which repaints the page-setup label
 * rectangles shifted and scaled by those values. Printing the test sheet, writing it as PDF and
 * saving each ask Refusal first whether the values are within the limits, and stop with a message
 * when they are not. Saving hands the printer name and the values to the workspace before the
 * dialog closes.
 */
#include "calibration_dialog.h"

#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "layout/printer_service.h"
#include "ui/dialogs/decimal_spin_box.h"
#include "ui/dialogs/wrapped_text_room.h"
#include "ui/dialogs/message_service.h"
#include "workspace/output_messages.h"
#include "workspace/tavka_workspace.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// The drawing keeps its own copy of the sheet, so later changes to the caller's sheet do not reach
// it.
TCalibrationDrawing::TCalibrationDrawing(const layout::TTestSheet& sheet, QWidget* parent)
    : QWidget(parent)
    , FSheet(sheet)
{
    setObjectName(QStringLiteral("CalibrationDrawing"));
    setMinimumSize(200, 240);
}

void TCalibrationDrawing::SetCalibration(const layout::TPrintCalibration& calibration)
{
    FCalibration = calibration;
    // update only schedules a repaint, and paintEvent reads FCalibration at that time, so several
    // calls in a row give one redraw.
    update();
}

void TCalibrationDrawing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF paper = layout::SheetPaperSize(FSheet.Sheet);
    // A sheet without a paper size draws nothing, which also keeps the scale below from dividing
    // by zero.
    if (paper.width() <= 0 || paper.height() <= 0)
        return;
    // Fits the paper into the widget with 10 pixels to spare on each side and centres it. For a
    // 260 by 320 widget and paper of 100 by 150 units, the scale is min(240/100, 300/150) = 2, so
    // the paper fills 200 by 300 and starts at (30, 10).
    const double scale = std::min((width() - 20) / paper.width(), (height() - 20) / paper.height());
    painter.translate((width() - paper.width() * scale) / 2, (height() - paper.height() * scale) / 2);
    painter.scale(scale, scale);
    // A pen width of 0 is Qt's cosmetic pen, one device pixel wide whatever the scale, so outlines
    // stay thin at any widget size.
    painter.setPen(QPen(QColor(90, 90, 90), 0));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(QPointF(0, 0), paper));
    const std::vector<QRectF> labels = layout::TestSheetLabels(FSheet);
    // Where the page setup puts the labels...
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(160, 160, 160), 0, Qt::DashLine));
    for (const QRectF& label : labels)
        painter.drawRect(label);
    // ...and where the calibrated printer will print them (what falls off
    // the paper is not printed).
    painter.setClipRect(QRectF(QPointF(0, 0), paper));
    // Translate comes before scale, so the offset is in paper units and is not scaled, while the
    // scale works about the paper's top-left corner. With ScaleX 102 and OffsetX 1.5, a label edge
    // at 50 is drawn at 1.5 + 50 * 1.02 = 52.5.
    painter.translate(FCalibration.OffsetX, FCalibration.OffsetY);
    painter.scale(FCalibration.ScaleX / 100.0, FCalibration.ScaleY / 100.0);
    painter.setPen(QPen(QColor(0, 70, 200), 0));
    painter.setBrush(QColor(0, 70, 200, 30));
    for (const QRectF& label : labels)
        painter.drawRect(label);
}

namespace {

// The box takes more than the limits, so that a value beyond them is
// refused with words rather than cut to fit while it is typed.
QDoubleSpinBox* Field(QWidget* parent, const char* name, double low, double high, const QString& suffix, const QString& accessible,
                      const QString& limits)
{
    auto* box = new TDecimalSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setToolTip(limits);
    // With two decimals and steps of 0.1, the arrow keys move an offset by a tenth of a millimetre
    // or a scale by a tenth of a percent.
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(suffix);
    box->setAccessibleName(accessible);
    // The drawing follows the typing.
    box->setKeyboardTracking(true);
    return box;
}

} // namespace

TCalibrationDialog::TCalibrationDialog(TTavkaWorkspace& workspace, const layout::TTestSheet& sheet, QWidget* parent)
    : QDialog(parent)
    , FWorkspace(workspace)
    , FSheet(sheet)
{
    setObjectName(QStringLiteral("frmCalibration"));
    setWindowTitle(_("Калибровка принтера"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 1);

    auto* how = new QLabel(_("Напечатайте тестовый лист и измерьте линейкой, где легли метки. Если всё легло на 1,5 мм левее, введите смещение по X +1,5 мм; выше — смещение по Y со знаком плюс. Если 100 мм сетки вышли 98 мм, введите масштаб 102 %. Напечатайте лист ещё раз, чтобы проверить."), this);
    how->setWordWrap(true);
    left->addWidget(how);

    auto* form = new QFormLayout;
    FPrinters = new QComboBox(this);
    FPrinters->setObjectName(QStringLiteral("cbCalibrationPrinter"));
    FPrinters->setAccessibleName(_("Принтер"));
    FPrinters->addItems(layout::TPrinterService::Printers());
    // findText gives -1 when the current printer is not in the list, and the first printer is
    // taken then. The signal is connected only later, so this choice does not load a calibration
    // yet.
    const int current = FPrinters->findText(layout::TPrinterService::CurrentPrinter());
    FPrinters->setCurrentIndex(current >= 0 ? current : 0);
    form->addRow(_("Принтер:"), FPrinters);
    // The limit texts come from the same constants that Refusal checks, shown as whole numbers in
    // the tooltips.
    const QString offsets = _("от -%d до %d мм", {static_cast<int>(kMaxOffsetMm), static_cast<int>(kMaxOffsetMm)});
    const QString scales = _("от %d до %d %%", {static_cast<int>(kMinScale), static_cast<int>(kMaxScale)});
    // Offsets take -999 to 999 and scales 1 to 999 while typing; the real, narrower limits are
    // enforced only by Refusal.
    FOffsetX = Field(this, "edOffsetX", -999, 999, _(" мм"), _("Смещение по X"), offsets);
    FOffsetY = Field(this, "edOffsetY", -999, 999, _(" мм"), _("Смещение по Y"), offsets);
    FScaleX = Field(this, "edScaleX", 1, 999, QStringLiteral(" %"), _("Масштаб по X"), scales);
    FScaleY = Field(this, "edScaleY", 1, 999, QStringLiteral(" %"), _("Масштаб по Y"), scales);
    form->addRow(_("Смещение по X (вправо):"), FOffsetX);
    form->addRow(_("Смещение по Y (вниз):"), FOffsetY);
    form->addRow(_("Масштаб по X:"), FScaleX);
    form->addRow(_("Масштаб по Y:"), FScaleY);
    left->addLayout(form);

    auto* print = new QPushButton(_("Печать тестового листа"), this);
    print->setObjectName(QStringLiteral("btnPrintTestSheet"));
    // Not auto-default, so these buttons never become the default button that Enter presses after
    // a value is typed.
    print->setAutoDefault(false);
    auto* pdf = new QPushButton(_("Тестовый лист в PDF..."), this);
    pdf->setObjectName(QStringLiteral("btnTestSheetPdf"));
    pdf->setAutoDefault(false);
    auto* printRow = new QHBoxLayout;
    printRow->addWidget(print);
    printRow->addWidget(pdf);
    left->addLayout(printRow);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("CalibrationStatus"));
    FStatus->setWordWrap(true);
    left->addWidget(FStatus);
    left->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(_("Сохранить"));
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(_("Отмена"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    left->addWidget(buttons);

    FDrawing = new TCalibrationDrawing(sheet, this);
    FDrawing->setAccessibleName(_("Лист с поправками"));
    layout->addWidget(FDrawing, 1);

    // Changing the printer reloads its stored values into the boxes, and each value change redraws
    // the preview.
    connect(FPrinters, &QComboBox::currentIndexChanged, this, &TCalibrationDialog::ShowPrinter);
    for (QDoubleSpinBox* box : {FOffsetX, FOffsetY, FScaleX, FScaleY})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TCalibrationDialog::ValuesChanged);
    connect(print, &QPushButton::clicked, this, &TCalibrationDialog::PrintTestSheet);
    connect(pdf, &QPushButton::clicked, this, &TCalibrationDialog::SaveTestSheetPdf);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    KeepWrappedTextRoom(this);
    // Called directly because the first printer was chosen before the connection existed, so no
    // signal loaded its values.
    ShowPrinter();
    // With no printer installed the combo box stays empty and Printer() is empty. Printing and
    // saving are disabled, while the PDF button stays usable.
    if (FPrinters->count() == 0) {
        FStatus->setText(_("Ни одного принтера не установлено"));
        print->setEnabled(false);
        buttons->button(QDialogButtonBox::Save)->setEnabled(false);
    }
}

QString TCalibrationDialog::Printer() const
{
    return FPrinters->currentText();
}

layout::TPrintCalibration TCalibrationDialog::Calibration() const
{
    // Read straight from the boxes in the order OffsetX, OffsetY, ScaleX, ScaleY, so the result
    // can hold values beyond the limits until Refusal is asked.
    return {FOffsetX->value(), FOffsetY->value(), FScaleX->value(), FScaleY->value()};
}

void TCalibrationDialog::ShowPrinter()
{
    const layout::TPrintCalibration known = FWorkspace.CalibrationFor(Printer());
    for (auto [box, value] : {std::pair{FOffsetX, known.OffsetX}, std::pair{FOffsetY, known.OffsetY},
                              std::pair{FScaleX, known.ScaleX}, std::pair{FScaleY, known.ScaleY}}) {
        // Signals are blocked while each box is set, so the four settings do not redraw the
        // preview four times; the single ValuesChanged below redraws once with all of them.
        const QSignalBlocker quiet(box);
        box->setValue(value);
    }
    ValuesChanged();
}

void TCalibrationDialog::ValuesChanged()
{
    FDrawing->SetCalibration(Calibration());
}

QString TCalibrationDialog::Refusal()
{
    const layout::TPrintCalibration values = Calibration();
    // The message comes from CalibrationRefusal, and the loop below only picks the box to focus,
    // using the same limits, so the message and the focus agree.
    const QString refusal = CalibrationRefusal(values.OffsetX, values.OffsetY, values.ScaleX, values.ScaleY);
    // The box to correct gets the focus, its value selected.
    for (QDoubleSpinBox* box : {FOffsetX, FOffsetY, FScaleX, FScaleY}) {
        const bool offset = box == FOffsetX || box == FOffsetY;
        const double value = box->value();
        // Offsets are checked by their size on either side of zero, scales against the low and the
        // high bound. The conditional binds looser than ||, so the scale test is the whole third
        // operand.
        if (offset ? std::fabs(value) > kMaxOffsetMm : value < kMinScale || value > kMaxScale) {
            box->setFocus();
            box->selectAll();
            // Only the first box out of range takes the focus, in the order X offset, Y offset, X
            // scale, Y scale.
            break;
        }
    }
    return refusal;
}

bool TCalibrationDialog::PrintTestSheet()
{
    if (const QString refusal = Refusal(); !refusal.isEmpty()) {
        TDialogs::ErrBox(refusal);
        return false;
    }
    // The dialog's own copy of the sheet gets the printer name and today's date before it goes
    // out.
    FSheet.Printer = Printer();
    FSheet.Date = QDate::currentDate();
    // Printed with the values in the boxes, not the saved ones, so a new correction can be checked
    // before it is kept.
    const layout::TOutputResult result = layout::PrintTestSheet(FSheet, Printer(), Calibration());
    if (!result.Ok) {
        TDialogs::ErrBox(_("Ошибка при печати: %s", {OutputFailureText(result)}));
        return false;
    }
    FStatus->setText(_("Тестовый лист отправлен на принтер %s", {Printer()}));
    return true;
}

bool TCalibrationDialog::SaveTestSheetPdf()
{
    if (const QString refusal = Refusal(); !refusal.isEmpty()) {
        TDialogs::ErrBox(refusal);
        return false;
    }
    // Offered in the home folder, in Qt's own file dialog rather than the platform's.
    QString path = QFileDialog::getSaveFileName(this, _("Тестовый лист в PDF"), QDir::home().filePath(QStringLiteral("test-sheet.pdf")),
                                                _("Документ PDF (*.pdf)"), nullptr, QFileDialog::DontUseNativeDialog);
    // An empty path means the person cancelled: no message, and the result is false.
    if (path.isEmpty())
        return false;
    // The suffix is added only when missing, compared without case, so "sheet.PDF" stays as typed.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    FSheet.Printer = Printer();
    FSheet.Date = QDate::currentDate();
    const layout::TOutputResult result = layout::WriteTestSheet(FSheet, path, Calibration());
    if (!result.Ok) {
        TDialogs::ErrBox(_("Не удалось записать файл %s: %s", {QDir::toNativeSeparators(path), result.Detail}));
        return false;
    }
    FStatus->setText(_("Тестовый лист записан в файл %s", {QDir::toNativeSeparators(path)}));
    return true;
}

void TCalibrationDialog::accept()
{
    // Refused values leave the dialog open with a message, and nothing is saved.
    if (const QString refusal = Refusal(); !refusal.isEmpty()) {
        TDialogs::ErrBox(refusal);
        return;
    }
    const layout::TPrintCalibration values = Calibration();
    // Written at once: a host's batch run prints with it, and it outlives a
    // crash. A file that cannot be written is said; the calibration holds
    // here all the same.
    FWorkspace.SavePrinterCalibration({Printer(), values.OffsetX, values.OffsetY, values.ScaleX, values.ScaleY});
    // Closes only after the workspace has taken the values.
    QDialog::accept();
}
