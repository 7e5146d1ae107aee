#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataTable;
class TOprionProgram;
class TParamList;
class TUserInterface;
struct TTableActionState;
struct TTableFooter;

// The heart of the program: owns every long-lived object (the parameter
// list, the data table with its view and parameter panel, the copy buffer)
// and performs the operations. It has no widgets: the same workspace runs
// under the main window, in batch mode and in tests, and talks to the
// person only through TUserInterface.
class TTavkaWorkspace : public QObject
{
    Q_OBJECT

public:
    explicit TTavkaWorkspace(TUserInterface& ui, QObject* parent = nullptr);
    ~TTavkaWorkspace() override;

    TUserInterface& UI() const { return FUI; }
    TParamList& Params() const { return *FParams; }
    TDataTable& Table() const { return *FTable; }
    TOprionProgram& OptionProgram() const { return *FOptionProgram; }

    // ---- start-up and settings --------------------------------------------
    // The start-up sequence without windows: the settings file is read,
    // the interface language and its code pages are set.
    void Startup();
    // Reads the program settings file: fixed columns, stored parameters,
    // options. A file that cannot be read is set aside under a new name
    // (reported), and the program goes on with the built-in defaults.
    void LoadParamTavka();
    // Writes the program settings file (through a temporary file).
    bool SaveParamTavka(const QString& fileName);

    // Runs an operation; a value that cannot be computed (a complex
    // parameter's length that is not a number) abandons it with an error
    // box instead of ending the program. False when it was abandoned.
    bool RunOperation(const std::function<void()>& operation);

    // The copy buffer: one line per copied record.
    const QStringList& BufferRecord() const { return FBufferRecord; }
    // The label data file last loaded; clearing the table keeps it.
    const QString& DataFile() const { return FDataFile; }
    void SetDataFile(const QString& path) { FDataFile = path; }

    // ---- record operations (selected records are given top to bottom) --
    int NewRecord();
    void CopyRecords(const std::vector<int>& selectedRecords);
    // Pastes the buffer before the focused record (-1: at the end) and
    // empties the buffer, also when the paste fails part-way.
    std::vector<int> PasteRecords(int focusedRecord);
    // Asks first; false when the person said no.
    bool DeleteRecords(const std::vector<int>& selectedRecords);
    bool ClearAllData();
    void ClearData();
    void DeleteDuplicates();

    // ---- label data --------------------------------------------------------
    // Loads a label data file or tab-separated text file into the table. A
    // missing file is looked for below the print-data default folder; the
    // current file is not read again. A file that cannot be read is
    // reported and changes nothing. False when nothing was loaded.
    bool OpenDataFile(const QString& path);
    // Writes the rows the view lists, in its order.
    bool SaveTavkaDataToFile(const QString& path);
    // Imports a dBase III table. False when nothing or not all was read.
    bool OpenDataFileDBF(const QString& path);
    // The cutting module's 74 standard parameters as empty data columns.
    void LoadStandartCuttingParam();
    // The question of a new template: take the standard parameters?
    void AskStandartCuttingParam();
    void ActionLoadDataFromFileExecute();
    void ActionLoadFromTXTExecute();
    void ActionLoadFromDBFExecute();
    void ActionSaveDataToFileExecute();

    TTableActionState TableActions(const std::optional<int>& selectedPanelTag = std::nullopt) const;
    TTableFooter Footer(int focusedRecord) const;

signals:
    // Actions, status line and grid should be refreshed.
    void TableStateChanged();

private:
    // The "Pictures" folder beside a data file being opened.
    void PreparePictureFolder(const QString& dataFile);

    TUserInterface& FUI;
    std::unique_ptr<TOprionProgram> FOptionProgram;
    std::unique_ptr<TParamList> FParams;
    std::unique_ptr<TDataTable> FTable;
    QStringList FBufferRecord;
    QString FDataFile;
};
