#pragma once

#include "layout/report_output.h"
#include "workspace/tavka_workspace.h"

#include <QDialog>

#include <functional>

#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;
class QTreeWidget;
class TJournalLabelModel;
struct TJournalLabel;

// "Журнал печати": the print runs newest first, a search over every
// printed value (typed, or scanned from a part's barcode), the labels of a
// run or of the search drawn as they printed, and the selected labels
// printed again with their templates and values as they were.
class TJournalWindow : public QDialog
{
    Q_OBJECT

public:
    explicit TJournalWindow(TTavkaWorkspace& workspace, QWidget* parent = nullptr);
    ~TJournalWindow() override;

    // The runs again from the journal; false (said in the window) when it
    // cannot be read.
    bool Reload();
    // Shows the labels whose values hold the text (all of the selected
    // run's when empty); how many.
    int Search(const QString& text);
    void ShowRun(qint64 runId);
    // The labels shown, and those selected, by journal id.
    std::vector<qint64> ShownLabels() const;
    std::vector<qint64> SelectedLabels() const;
    void SelectLabels(const std::vector<qint64>& ids);

    // The selected labels printed again, on the printer named or, with
    // none, the printer of their template; false when nothing went out
    // (said in the window).
    bool PrintTo(const QString& printer, const layout::TPrintChoices& choices);
    bool ExportPdfTo(const QString& path);

    QString StatusText() const;

private:
    void ShowLabels(std::vector<TJournalLabel> labels, const QString& what);
    void UpdateButtons();
    void SetStatus(const QString& text);
    void PrintWithDialog();
    void ExportPdf();
    void ShowAgain();
    // The selected labels prepared again and given to the output under a
    // progress box; what went out is journaled and said in the status.
    struct TReprintOutput
    {
        layout::TOutputResult Result;
        TTavkaWorkspace::TJournalOutput Journal;
        QString Done;
    };
    bool Reprint(const QString& title,
                 const std::function<TReprintOutput(const layout::TPreparedReport&, const TTavkaWorkspace::TJournalRunSource&,
                                                    const layout::TProgress&)>& output);

    TTavkaWorkspace& FWorkspace;
    QLineEdit* FSearch = nullptr;
    QTimer* FSearchDelay = nullptr;
    QTreeWidget* FRuns = nullptr;
    QListView* FLabels = nullptr;
    TJournalLabelModel* FModel = nullptr;
    QLabel* FShown = nullptr;
    QLabel* FStatus = nullptr;
    QPushButton* FPrint = nullptr;
    QPushButton* FPrintTo = nullptr;
    QPushButton* FExportPdf = nullptr;
    QString FLastFolder;
};
