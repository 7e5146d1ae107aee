#pragma once

#include "layout/test_sheet.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class TTavkaWorkspace;

// The sheet drawn as a calibrated printer would lay it: the paper, the
// label positions where the page setup puts them (grey) and where the
// printer will print them with the calibration (blue).
class TCalibrationDrawing : public QWidget
{
    Q_OBJECT

public:
    explicit TCalibrationDrawing(const layout::TTestSheet& sheet, QWidget* parent = nullptr);
    void SetCalibration(const layout::TPrintCalibration& calibration);
    QSize sizeHint() const override { return {260, 320}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    layout::TTestSheet FSheet;
    layout::TPrintCalibration FCalibration;
};

// "Калибровка принтера": per printer the offsets and scales printing
// applies. A test sheet (a millimetre grid with rulers, the label
// positions of the page setup) is printed, where its marks fell is read
// with a ruler, the corrections are entered and the sheet printed again
// to check; "Сохранить" keeps them in the program settings.
class TCalibrationDialog : public QDialog
{
    Q_OBJECT

public:
    TCalibrationDialog(TTavkaWorkspace& workspace, const layout::TTestSheet& sheet, QWidget* parent = nullptr);

    layout::TPrintCalibration Calibration() const;
    QString Printer() const;
    // The test sheet on the chosen printer with the values shown; false
    // when it could not be printed (said).
    bool PrintTestSheet();
    // The same sheet into a PDF file the person names (to print it where
    // there is a printer): there is one without any printer too.
    bool SaveTestSheetPdf();
    void accept() override;

private:
    // Why the values entered cannot be taken (the box at fault gets the
    // focus); empty when they can.
    QString Refusal();
    void ShowPrinter();
    void ValuesChanged();

    TTavkaWorkspace& FWorkspace;
    layout::TTestSheet FSheet;
    QComboBox* FPrinters = nullptr;
    QDoubleSpinBox* FOffsetX = nullptr;
    QDoubleSpinBox* FOffsetY = nullptr;
    QDoubleSpinBox* FScaleX = nullptr;
    QDoubleSpinBox* FScaleY = nullptr;
    TCalibrationDrawing* FDrawing = nullptr;
    QLabel* FStatus = nullptr;
};
