#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QTreeView;
class TDataView;
class TTavkaWorkspace;
struct TCsvExportRequest;

// "Экспорт данных в CSV": the data table in a grid of its own (columns
// shown, ordered, filtered and sorted here without touching the data
// window), the file, the delimiter, a header line and transliteration; the
// column choice can be kept in an export-settings file.
class TfrmExportToCSV : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmExportToCSV(TTavkaWorkspace& workspace, QWidget* parent = nullptr);
    ~TfrmExportToCSV() override;

    static void Execute(TTavkaWorkspace& workspace, QWidget* parent = nullptr);

    // "Экспорт": refuses a missing file or delimiter, offers to keep the
    // settings, writes the file; stays open when writing failed.
    void accept() override;

    void ChooseExportFile();
    void SettingField();
    bool SaveSettings();
    void LoadSettings();
    // Applies an export-settings file; false (with the message) when it is
    // none or cannot be read.
    bool LoadSettingExport(const QString& fileName);
    bool ExportData();

    // The request ExportData writes: the shown columns in their order and
    // the grid's rows in their order.
    TCsvExportRequest Request() const;
    // The file to write, from the name typed or chosen.
    QString ExportPath() const;
    bool IsSettingChange() const { return FIsSettingChange; }

    QTreeView* Grid() const { return FGrid; }
    TDataView& Rows() const { return *FRows; }
    QLineEdit* FileEdit() const { return FFile; }
    QLineEdit* DelimiterEdit() const { return FDelimiter; }
    QCheckBox* TitleBox() const { return FTitle; }
    QCheckBox* TranslateBox() const { return FTranslate; }

private:
    QHeaderView& Header() const;
    void ShowColumnMenu(const QPoint& globalPos, int column);
    void ChooseColumnFilter(int column);
    void RefreshCount();

    TTavkaWorkspace& FWorkspace;
    std::unique_ptr<TDataView> FRows;
    QTreeView* FGrid = nullptr;
    QLineEdit* FFile = nullptr;
    QLineEdit* FDelimiter = nullptr;
    QCheckBox* FTitle = nullptr;
    QCheckBox* FTranslate = nullptr;
    QLabel* FCount = nullptr;
    bool FIsSettingChange = false;
};
