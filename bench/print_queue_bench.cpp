// Print queue figures: filling the queue for 10,000 labels of 74 data
// parameters plus constant, complex and calculated ones.

#include "furniture_data.h"
#include "quiet_user_interface.h"

#include "domain/files/program_paths.h"
#include "domain/params/calc_param.h"
#include "domain/params/complex_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "workspace/tavka_workspace.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The folder lives until main returns, and both program paths point into it, so the data file
    // and settings are written there and removed at exit.
    QTemporaryDir folder;
    TProgramPaths::SetAppDataPath(folder.path());
    TProgramPaths::SetExePath(folder.path() + QStringLiteral("/program"));

    constexpr int kLabels = 10000;
    const QString dataPath = folder.path() + QStringLiteral("/orders.tav");
    // Writes 10,000 records for the workspace to open further down.
    WriteFurnitureLabelFile(dataPath, kLabels);

    TQuietUserInterface ui;
    TTavkaWorkspace workspace(ui);
    workspace.LoadParamTavka();
    // Two constants, given as name=value lines each ending in \r\n.
    workspace.Table().RefreshConstatntParamList(QStringLiteral("Цех=Цех №2\r\nКлиент=ООО Мебель\r\n"), false);
    TParamList& params = workspace.Params();
    for (int i = 0; i < 3; ++i) {
        auto* code = params.Add<TComplexParam>(QStringLiteral("Штрихкод %1").arg(i));
        // The parts have widths 6, 6 and 2.
        code->ParamList() = QStringList{QStringLiteral("Номер заказа=6"), QStringLiteral("N п/п=6"),
                                        QStringLiteral("Толщина=2")};
        code->AddChar = u'0';
        code->ReplaceChar = u'_';
        auto* calc = params.Add<TCalcParam>(QStringLiteral("Картинка %1").arg(i));
        calc->SetCondition(QStringLiteral("([Толщина] >= 18) and ([Кромка L1 наим.] <> '') or ([Кол-во] > 2)"));
        calc->SetTrueValue(QStringLiteral("thick.png"));
        calc->SetFalseValue(QStringLiteral("thin.png"));
    }
    // The table's complex and calculated lists are refreshed after all six parameters exist and
    // before the data file is opened.
    workspace.Table().RefreshComplexParamList(false);
    workspace.Table().RefreshCalcParamList(false);
    if (!workspace.OpenDataFile(dataPath))
        return 1;

    // Only filling the queue is timed; writing and opening the data come before the clock starts.
    const auto start = std::chrono::steady_clock::now();
    workspace.LoadPrintQueue();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("print queue: %d labels x %d columns (74 data, 2 constant, 3 complex, 3 calculated, fixed) in %.3f s "
                "(target < 1 s)\n",
                workspace.FPrintQueue.LabelCount(), workspace.FPrintQueue.Item(0)->ColumnCount(), seconds);
    return 0;
}
