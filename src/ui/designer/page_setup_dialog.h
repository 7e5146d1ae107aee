#pragma once

#include "domain/templates/label_stocks.h"
#include "domain/templates/page_setup.h"
#include "designer_commands.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TTavkaWorkspace;

// "Параметры страницы": printer, paper size, orientation, margins and the
// gaps between labels of the current template, over the page-setup model.
class TfrmPageSetup : public QDialog
{
    Q_OBJECT

public:
    TfrmPageSetup(const TParamTavka& current, double labelWidthMm, double labelHeightMm, QWidget* parent = nullptr);

    // Shows the dialog for the workspace's template: the page setup
    // confirmed, nothing when cancelled. writtenTo names the template file
    // OK will write the setup into (said in the dialog; empty: none).
    static std::optional<TPageSetupState> EdipPage(TTavkaWorkspace& workspace, QWidget* parent = nullptr,
                                                   const QString& writtenTo = QString());
    // Says that OK writes the page setup into this template file.
    void SetWrittenFile(const QString& file);
    class QLabel* WriteNote() const { return FWriteNote; }

    const TPageSetupModel& Model() const { return FModel; }
    // The calibration of printers is offered when the dialog knows the
    // workspace (whose settings keep it).
    void SetWorkspace(TTavkaWorkspace* workspace);
    void Calibrate();
    void SetUpLabelPrinter();
    // A stock of the catalogue fills the fields.
    void ChooseStock(int index);
    // The fields as a stock of the person's own catalogue (asks its name).
    bool SaveStock();
    bool SaveStockAs(const QString& name);
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFromModel();
    void TakeFields();
    void UpdatePictures();

    TPageSetupModel FModel;
    bool FFilling = false;
    QComboBox* FPrinters = nullptr;
    QComboBox* FStocks = nullptr;
    std::vector<TLabelStock> FCatalogue;
    class QPushButton* FCalibration = nullptr;
    class QPushButton* FLabelPrinter = nullptr;
    // The names of the layout's objects a label of that size leaves
    // (partly) outside it.
    QStringList ObjectsOutside(double widthMm, double heightMm) const;

    TTavkaWorkspace* FWorkspace = nullptr;
    double FInitialLabelWidth = 0;
    double FInitialLabelHeight = 0;
    QComboBox* FSizes = nullptr;
    QLineEdit* FWidth = nullptr;
    QLineEdit* FHeight = nullptr;
    QRadioButton* FPortrait = nullptr;
    QRadioButton* FLandscape = nullptr;
    QLabel* FPortraitPicture = nullptr;
    QLabel* FLandscapePicture = nullptr;
    QLineEdit* FMargins[4] = {};
    QLineEdit* FLabelWidth = nullptr;
    QLineEdit* FLabelHeight = nullptr;
    QLineEdit* FDx = nullptr;
    QLineEdit* FDy = nullptr;
    QLabel* FWriteNote = nullptr;
};
