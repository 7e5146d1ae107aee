#pragma once

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QSpinBox;
class TTavkaWorkspace;

// "Параметры программы": the window mode, the work window after start,
// the folder of the print data and where the print journal is kept, with
// import and export of the settings file.
class TfrmSetting : public QDialog
{
    Q_OBJECT

public:
    TfrmSetting(TTavkaWorkspace& workspace, QWidget* parent = nullptr);

    // Shows the dialog; true when it was closed with "ОК" (the options are
    // then set).
    static bool EditParam(TTavkaWorkspace& workspace, QWidget* parent = nullptr);

    // The controls from the options.
    void SetupParam();
    void accept() override;

private:
    void btnLoadParamClick();
    void btnSaveParamClick();
    void btnSelectPrintDataFolderClick();

    TTavkaWorkspace& FWorkspace;
    QButtonGroup* FDisplayMode = nullptr;
    QButtonGroup* FStartWindow = nullptr;
    QLineEdit* FFolder = nullptr;
    QLineEdit* FJournalPlace = nullptr;
    QSpinBox* FJournalDays = nullptr;
};
