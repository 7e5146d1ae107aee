#pragma once

#include "layout/label_printer.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TTavkaWorkspace;

// "Принтер этикеток": per printer the language it is spoken to in (the
// system driver, ZPL or TSPL), its resolution, darkness and speed, its
// media, what follows a label and where it is reached; a test label of
// the page setup's label size tries the set-up on it.
class TLabelPrinterDialog : public QDialog
{
    Q_OBJECT

public:
    TLabelPrinterDialog(TTavkaWorkspace& workspace, const QString& printer, double labelWidthMm, double labelHeightMm,
                        QWidget* parent = nullptr);

    QString Printer() const;
    layout::TLabelPrinterSetup Setup() const;
    // The test label on the chosen printer as set up in the dialog; false
    // when it could not be printed (said).
    bool PrintTestLabel();
    void accept() override;

private:
    // Why the address cannot be taken; empty when it can.
    QString Refusal() const;
    void ShowPrinter();
    void LanguageChanged();

    TTavkaWorkspace& FWorkspace;
    double FLabelWidthMm;
    double FLabelHeightMm;
    QComboBox* FPrinters = nullptr;
    QComboBox* FLanguage = nullptr;
    QComboBox* FDpi = nullptr;
    QSpinBox* FDarkness = nullptr;
    QSpinBox* FSpeed = nullptr;
    QComboBox* FMedia = nullptr;
    QDoubleSpinBox* FGap = nullptr;
    QComboBox* FAfter = nullptr;
    QSpinBox* FCutEvery = nullptr;
    QLineEdit* FAddress = nullptr;
    QLabel* FStatus = nullptr;
    QList<QWidget*> FLanguageFields;
};
