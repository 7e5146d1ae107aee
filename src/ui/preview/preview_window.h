#pragma once

#include "layout/print_layout.h"
#include "workspace/tavka_workspace.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class TPreviewCanvas;

namespace layout {
class TPreparedReport;
struct TOutputResult;
struct TPrintChoices;
using TProgress = std::function<bool(int done, int total)>;
}

// The preview of a print run (modal): the prepared sheets as they print,
// page navigation, zoom, thumbnails and an outline per queue item; print
// at once on the run's printer or through the print dialog, export to PDF
// and images, quick export beside the data file, search for a text in the
// labels, and a click on a label tells which record it came from.
class TPreviewWindow : public QDialog
{
    Q_OBJECT

public:
    TPreviewWindow(const layout::TPreparedReport& report, TTavkaWorkspace& workspace, QWidget* parent = nullptr);
    ~TPreviewWindow() override;

    TPreviewCanvas& Canvas() const { return *FCanvas; }

    // The printer the print button prints on: the host's printer, else the
    // current one.
    QString RunPrinter() const;
    bool PrintTo(const QString& printer);
    bool PrintTo(const QString& printer, const layout::TPrintChoices& choices);
    bool ExportPdfTo(const QString& path);
    bool ExportImagesTo(const QString& folder, const QString& extension);
    // The file quick export writes: beside the data file, its name.
    QString QuickExportPath() const;
    // Labels whose values hold the text (letter case ignored); the first
    // is shown. Their number.
    int Find(const QString& text);
    // What the status line says about a label.
    QString LabelInfo(int page, int label) const;
    // A partly used first sheet: the labels placed from this position on
    // (1-based, across then down), for the print and exports from here.
    void SetStartPosition(int position);
    const layout::TPreparedReport& Report() const { return FReport; }

signals:
    // "Изменить": the person wants the label window.
    void EditRequested();

private:
    void BuildToolbar(class QToolBar* toolbar);
    void BuildPanels();
    void FillOutline();
    // Pages, thumbnails, outline and counts after the labels moved.
    void ReportChanged();
    void PageChanged(int page);
    void ZoomChanged(double zoom);
    void PrintWithDialog();
    void ExportPdf();
    void ExportImages();
    void QuickExport();
    // Runs an output under a progress box; when it is done (the box gone)
    // says what was done or why it failed, and journals what went out.
    // False when it failed or was cancelled.
    bool RunOutput(const QString& title, const std::function<layout::TOutputResult(const layout::TProgress&)>& output,
                   const std::function<QString(const layout::TOutputResult&)>& done,
                   const TTavkaWorkspace::TJournalOutput& journal);

    // A copy: a start position places the labels anew.
    layout::TPreparedReport FReport;
    TTavkaWorkspace& FWorkspace;
    // The run's templates as the journal keeps them, taken when the
    // preview opened.
    const TTavkaWorkspace::TJournalRunSource FJournalSource;
    TPreviewCanvas* FCanvas = nullptr;
    QWidget* FSide = nullptr;
    QTabWidget* FPanels = nullptr;
    QTreeWidget* FOutline = nullptr;
    QListView* FThumbnails = nullptr;
    QSpinBox* FPageBox = nullptr;
    QSpinBox* FStartBox = nullptr;
    QLabel* FPageCount = nullptr;
    QComboBox* FZoomBox = nullptr;
    QLineEdit* FSearch = nullptr;
    QLabel* FStatus = nullptr;
    std::vector<std::pair<int, int>> FFound;
    int FFoundIndex = 0;
    QString FFoundText;
};
