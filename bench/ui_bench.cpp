// Window figures, one measurement per run so that memory figures stand
// alone:
//   tavka_ui_bench startup    start-up to a shown, usable window with the
//                             default template
//   tavka_ui_bench grid       the data window with 100,000 records x 74
//   tavka_ui_bench designer   a label of 200 objects in the designer
//   tavka_ui_bench preview    the preview of 10,000 labels (1,000 sheets)
// Run under Xvfb (scripts/bench.sh does); without a display the offscreen
// platform is used.

#include "furniture_data.h"
#include "quiet_user_interface.h"

#include "ui/data_page/data_page.h"
#include "ui/designer/designer_scene.h"
#include "ui/designer/designer_view.h"
#include "ui/designer/designer_window.h"
#include "ui/main_window/main_window.h"
#include "ui/preview/preview_canvas.h"
#include "ui/preview/preview_window.h"
#include "domain/files/program_paths.h"
#include "domain/table/data_table.h"
#include "layout/layout_objects.h"
#include "layout/print_layout.h"
#include "layout/units.h"
#include "workspace/tavka_workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QListView>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUndoStack>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
// Initialized at static initialization, before main runs, so the Startup figure includes creating
// the QApplication.
const TClock::time_point gStart = TClock::now();

double Ms(TClock::time_point from)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - from).count();
}

template <typename F>
double TimeMs(F&& f)
{
    const auto start = TClock::now();
    f();
    return Ms(start);
}

// Reads a line such as "VmRSS:   204800 kB". substr(6) drops the label, stod skips the spaces and
// stops at " kB", and dividing the kB by 1024 gives 200 MB. Returns 0 if no such line is found.
double RssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The median and the worst of a series, in ms.
void Report(const char* what, std::vector<double> times, double target)
{
    // times is taken by value, so sorting does not change the caller's vector. With 40 times the
    // median is element 20, the upper of the two middle values.
    std::sort(times.begin(), times.end());
    std::printf("  %s: median %.1f ms, worst %.1f ms (target < %.0f ms)\n", what, times[times.size() / 2], times.back(),
                target);
}

// Five rounds of event processing also handle events posted by earlier rounds, such as deferred
// layouts. This is a fixed count and does not wait until the queue is empty.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Writes a tab-separated file with CRLF line ends: a header line and then one line per record.
// Without allColumns only six named columns are kept. Each value is found by its name's position
// in the full column list, because the generator yields every column.
void WriteLabelFile(const QString& path, int records, bool allColumns)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("\xEF\xBB\xBF");
    QStringList names = TFurnitureData::ColumnNames();
    if (!allColumns)
        names = QStringList{QStringLiteral("Номер заказа"), QStringLiteral("Наименование"), QStringLiteral("Материал"),
                            QStringLiteral("Длина детали"), QStringLiteral("Ширина детали"), QStringLiteral("ID детали")};
    const QStringList all = TFurnitureData::ColumnNames();
    file.write((names.join(u'\t') + QStringLiteral("\r\n")).toUtf8());
    TFurnitureData data;
    for (int r = 0; r < records; ++r) {
        const QStringList values = data.NextRecord();
        QStringList row;
        for (const QString& name : names)
            row.append(values[all.indexOf(name)]);
        file.write((row.join(u'\t') + QStringLiteral("\r\n")).toUtf8());
    }
}

std::unique_ptr<TfrmMainTavka> ShowWindow()
{
    auto window = std::make_unique<TfrmMainTavka>();
    // Commands given to the window are passed to its workspace.
    window->SetCommandRunner([w = window.get()](const QString& text) { w->Workspace().ReadParamExecuting(text); });
    window->show();
    QElapsedTimer wait;
    wait.start();
    // Polls events 5 ms at a time until the designer scene has objects, meaning the template is
    // loaded, for at most 10 seconds.
    while (window->Designer().Scene().ObjectItems().isEmpty() && wait.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // repaint() paints at once, unlike update(), so the first paint is part of what is timed.
    // Every timed repaint in this file works the same way.
    window->Designer().View().viewport()->repaint();
    return window;
}

int Startup()
{
    auto window = ShowWindow();
    std::printf("start-up to a shown window with the default template (%d objects): %.0f ms (target < 1000 ms)\n",
                static_cast<int>(window->Designer().Scene().ObjectItems().size()), Ms(gStart));
    return 0;
}

int Grid(const QString& folder)
{
    const QString data = folder + QStringLiteral("/orders.tav");
    WriteLabelFile(data, 100000, true);
    auto window = ShowWindow();
    // The baseline is taken after the window is shown but before the data window opens and the
    // file is read.
    const double before = RssMb();
    window->ShowWorkWindow(TfrmMainTavka::wwData);
    Settle();
    TTavkaWorkspace& workspace = window->Workspace();
    const double read = TimeMs([&] { workspace.OpenDataFile(data); });
    QTreeView* grid = window->DataPage().Grid();
    const double first = TimeMs([&] {
        Settle();
        grid->viewport()->repaint();
    });
    std::printf("data window, %d records x %d columns (file read in %.0f ms):\n", workspace.Table().RecordCount(),
                workspace.Table().ColumnCount(), read);
    std::printf("  first screen after the read: %.0f ms (target < 300 ms)\n", first);
    std::vector<double> scrolls;
    QScrollBar* bar = grid->verticalScrollBar();
    for (int i = 0; i < 40; ++i) {
        scrolls.push_back(TimeMs([&] {
            // Each of the 40 steps scrolls one page down and paints it at once.
            bar->setValue(bar->value() + bar->pageStep());
            grid->viewport()->repaint();
        }));
    }
    Report("scroll one screen", scrolls, 16);
    // The sort column is located by its name, as written in the file's header.
    const int length = workspace.Table().IndexOfColumn(workspace.Table().FindColumnByName(QStringLiteral("Длина детали")));
    const double sort = TimeMs([&] {
        grid->sortByColumn(length, Qt::AscendingOrder);
        grid->viewport()->repaint();
    });
    std::printf("  sort by a column: %.0f ms (target < 500 ms)\n", sort);
    const double group = TimeMs([&] {
        workspace.Table().SetGroupedByError(true);
        Settle();
        grid->viewport()->repaint();
    });
    std::printf("  group by the error column: %.0f ms (target < 500 ms)\n", group);
    std::printf("  memory of the window with the data: %.0f MB (target < 250 MB; %.0f MB before the data)\n", RssMb(),
                before);
    return 0;
}

int Designer()
{
    auto window = ShowWindow();
    TTavkaWorkspace& workspace = window->Workspace();
    layout::TReportPage* page = workspace.Shablon().FirstReportPage();
    // The page is enlarged to 200 x 150 mm so the 10 x 20 grid fits. The last column spans 2 + 9 *
    // 19.5 = 177.5 to 195.5 mm, and the last row spans 2 + 19 * 7.2 = 140.8 to 146.8 mm.
    page->PaperWidth = 200;
    page->PaperHeight = 150;
    page->UpdateDimensions();
    for (int i = 0; i < 200; ++i) {
        auto memo = std::make_unique<layout::TMemoView>();
        memo->Name = QStringLiteral("Memo%1").arg(i + 1);
        memo->Left = layout::MmToUnits(2 + (i % 10) * 19.5);
        memo->Top = layout::MmToUnits(2 + (i / 10) * 7.2);
        memo->Width = layout::MmToUnits(18);
        memo->Height = layout::MmToUnits(6);
        memo->Text = QStringLiteral("[Материал] %1").arg(i);
        page->AddChild(std::move(memo));
    }
    TDesignerWindow& designer = window->Designer();
    const double open = TimeMs([&] {
        // Rebuilds the scene from the changed template. The objects added above are not in the
        // scene until this call.
        designer.ReloadFromWorkspace();
        designer.View().viewport()->repaint();
    });
    std::printf("designer, a label of %d objects:\n", static_cast<int>(designer.Scene().ObjectItems().size()));
    std::printf("  open into the designer: %.0f ms (target < 100 ms)\n", open);

    QStringList names;
    // Memo1 to Memo50 are the first five rows of the grid.
    for (int i = 0; i < 50; ++i)
        names.append(QStringLiteral("Memo%1").arg(i + 1));
    designer.Scene().SelectNames(names);
    TDesignerView& view = designer.View();
    QWidget* viewport = view.viewport();
    TObjectItem* grabbed = designer.Scene().SelectedObjectItems().front();
    // The press lands on the centre of a selected object, so dragging moves the whole selection.
    const QPoint start = view.mapFromScene(grabbed->sceneBoundingRect().center());
    // sendEvent delivers each synthetic event synchronously, so every move is handled inside its
    // timed frame.
    auto mouse = [viewport](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    std::vector<double> frames;
    // Each step moves 3 px right and 2 px down from the press point. The release at (180, 120) is
    // step 60's offset, so the drop point matches the last move.
    for (int step = 1; step <= 60; ++step) {
        frames.push_back(TimeMs([&] {
            mouse(QEvent::MouseMove, start + QPoint(step * 3, step * 2), Qt::LeftButton);
            viewport->repaint();
        }));
    }
    mouse(QEvent::MouseButtonRelease, start + QPoint(180, 120), Qt::NoButton);
    Report("drag 50 selected objects, per frame", frames, 16);
    QUndoStack& undo = designer.UndoStack();
    // Undo and redo are timed on the undo stack's top command after the drag.
    const double undone = TimeMs([&] { undo.undo(); });
    const double redone = TimeMs([&] { undo.redo(); });
    std::printf("  undo / redo of the 50-object move: %.1f / %.1f ms (target < 10 ms)\n", undone, redone);
    return 0;
}

int Preview(const QString& folder)
{
    const QString data = folder + QStringLiteral("/labels.tav");
    WriteLabelFile(data, 10000, false);
    auto window = ShowWindow();
    TTavkaWorkspace& workspace = window->Workspace();
    workspace.OpenDataFile(data);
    const double before = RssMb();
    layout::TPreparedReport report;
    // The sheets are prepared into report before the preview window exists, so this time is
    // separate from the first-sheet figure.
    const double check = TimeMs([&] { workspace.ViewFinalReport(report); });
    std::printf("preview of %d sheets (data check and layout %.0f ms):\n", report.PageCount(), check);
    std::unique_ptr<TPreviewWindow> preview;
    const double first = TimeMs([&] {
        preview = std::make_unique<TPreviewWindow>(report, workspace, window.get());
        preview->resize(1200, 800);
        preview->show();
        Settle();
        preview->Canvas().viewport()->repaint();
    });
    std::printf("  first sheet shown: %.0f ms (target < 1000 ms)\n", first);
    TPreviewCanvas& canvas = preview->Canvas();
    std::vector<double> pages;
    // A fixed seed gives the same sequence of sheets in every run.
    QRandomGenerator random(7);
    for (int i = 0; i < 40; ++i) {
        const int page = random.bounded(canvas.PageCount());
        pages.push_back(TimeMs([&] {
            canvas.GoToPage(page);
            canvas.viewport()->repaint();
        }));
    }
    Report("go to any sheet", pages, 50);
    // The thumbnail panel is found by object name. If either widget is missing, this measurement
    // is skipped.
    auto* panels = preview->findChild<QTabWidget*>(QStringLiteral("PreviewPanels"));
    auto* thumbnails = preview->findChild<QListView*>(QStringLiteral("PreviewThumbnails"));
    if (panels && thumbnails) {
        panels->setCurrentWidget(thumbnails);
        Settle();
        thumbnails->viewport()->repaint();
        std::vector<double> steps;
        QScrollBar* bar = thumbnails->verticalScrollBar();
        for (int i = 0; i < 40; ++i) {
            steps.push_back(TimeMs([&] {
                // Each step scrolls three single steps.
                bar->setValue(bar->value() + bar->singleStep() * 3);
                thumbnails->viewport()->repaint();
            }));
        }
        std::printf("  (the thumbnail panel scrolled to %d of %d)\n", bar->value(), bar->maximum());
        Report("thumbnail panel scroll step", steps, 16);
    }
    std::printf("  memory: %.0f MB, %.0f MB more than before the preview (target < 300 MB)\n", RssMb(), RssMb() - before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "startup";
    // The offscreen platform is chosen only if neither DISPLAY nor QT_QPA_PLATFORM is set. It must
    // be set before QApplication is constructed, because the platform is picked then.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // TAVKA_BIN_DIR is a compile-time macro naming the folder of the built programs.
    TProgramPaths::SetExePath(QStringLiteral(TAVKA_BIN_DIR));
    TProgramPaths::SetAppDataPath(folder.path() + QStringLiteral("/appdata"));
    if (what == "startup")
        return Startup();
    if (what == "grid")
        return Grid(folder.path());
    if (what == "designer")
        return Designer();
    if (what == "preview")
        return Preview(folder.path());
    // Any other argument prints the usage and exits with code 2.
    std::fprintf(stderr, "usage: tavka_ui_bench startup|grid|designer|preview\n");
    return 2;
}
