// Parameter figures: a three-term calculated parameter and an 11-character
// complex parameter over 100,000 records; reading and writing a settings
// file with 500 stored parameters.

#include "furniture_data.h"

#include "domain/files/program_options.h"
#include "domain/files/program_paths.h"
#include "domain/params/calc_param.h"
#include "domain/params/complex_param.h"
#include "domain/params/data_param.h"
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "workspace/tavka_workspace.h"
#include "quiet_user_interface.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

// Times a single call of f on the steady clock and returns milliseconds.
template <typename F>
double Milliseconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void ValuesOverRecords()
{
    constexpr int kRecords = 100000;
    TParamList params;
    TDataTable table(params);
    // The fixed columns and parameters come first, then one parameter for each furniture data
    // column, in ColumnNames order.
    table.AddFixedColumns();
    table.AddFixedParams();
    for (const QString& name : TFurnitureData::ColumnNames())
        table.AddParam(name);
    TFurnitureData data;
    table.BeginDataUpdate();
    // All records are appended before any cell is set, so every row index in the loop below
    // exists.
    table.AppendRecords(kRecords);
    for (int r = 0; r < kRecords; ++r) {
        const QStringList values = data.NextRecord();
        // Cell c of a record goes to the column of the c-th data parameter, so NextRecord must
        // yield its values in that order and at least as many values as there are data parameters.
        for (size_t c = 0; c < params.DataList().size(); ++c)
            table.SetCellText(r, static_cast<TDataColumn*>(static_cast<TDataParam*>(params.DataList()[c])->Column()),
                              values[static_cast<int>(c)]);
    }
    table.EndDataUpdate();

    auto* calc = params.Add<TCalcParam>(QStringLiteral("Картинка"));
    calc->SetTrueValue(QStringLiteral("thick.png"));
    calc->SetFalseValue(QStringLiteral("thin.png"));
    calc->SetCondition(QStringLiteral("substring([Материал], 'ЛДСП')"));
    calc->SetCondition(QStringLiteral("([Толщина] >= 18) and ([Кромка L1 наим.] <> '') or ([Кол-во] > 2)"));
    auto* code = params.Add<TComplexParam>(QStringLiteral("Штрихкод"));
    code->AddChar = u'0';
    code->ReplaceChar = u'_';
    // The part widths 4 + 4 + 3 make the 11 characters the report line names.
    code->ParamList() = QStringList{QStringLiteral("Номер заказа=4"), QStringLiteral("Длина=4"),
                                    QStringLiteral("Ширина=3")};

    // The size of every result is added to sink and one digit of it is printed, so the loops have
    // an effect the compiler must keep.
    qint64 sink = 0;
    const double calcMs = Milliseconds([&] {
        for (int r = 0; r < kRecords; ++r)
            sink += calc->GetValues(r).size();
    });
    const double complexMs = Milliseconds([&] {
        for (int r = 0; r < kRecords; ++r)
            sink += code->GetValues(r).size();
    });
    const double translatedMs = Milliseconds([&] {
        for (int r = 0; r < kRecords; ++r)
            sink += code->GetValuesTranstale(r).size();
    });
    std::printf("100,000 records (target < 100 ms each): three-term calculated %.1f ms, 11-character complex %.1f ms, "
                "its transliterated form %.1f ms (%lld)\n",
                calcMs, complexMs, translatedMs, static_cast<long long>(sink % 10));
}

void SettingsFile()
{
    QTemporaryDir folder;
    // Both program paths point into the temporary folder, so the settings are written and read
    // there and removed at exit.
    TProgramPaths::SetAppDataPath(folder.path());
    TProgramPaths::SetExePath(folder.path() + QStringLiteral("/program"));
    TQuietUserInterface ui;
    TTavkaWorkspace workspace(ui);
    workspace.LoadParamTavka();
    QString constants;
    // These 200 constants, with the 150 complex and 150 calculated parameters below, make up the
    // 500 stored parameters.
    for (int i = 0; i < 200; ++i)
        constants += QStringLiteral("Постоянный %1=Значение %1\r\n").arg(i);
    workspace.Params().SetConstantParamAsText(constants);
    for (int i = 0; i < 150; ++i) {
        auto* code = workspace.Params().Add<TComplexParam>(QStringLiteral("Код %1").arg(i));
        code->ParamList() = QStringList{QStringLiteral("Постоянный 1=4"), QStringLiteral("Постоянный 2=6")};
        code->AddChar = u'0';
        code->ReplaceChar = u'_';
        auto* calc = workspace.Params().Add<TCalcParam>(QStringLiteral("Расчёт %1").arg(i));
        calc->SetOwner(&workspace.Params());
        // Each condition names the complex parameter made in the same pass, [Код %1] with the same
        // i.
        calc->SetCondition(QStringLiteral("([Постоянный 3] = Значение 3) or ([Код %1] <> '')").arg(i));
        calc->SetTrueValue(QStringLiteral("a.png"));
    }
    const QString file = workspace.OptionProgram().GetTavkaFileSettings();
    // Only the save is timed; the file name is fetched before the clock starts.
    const double writeMs = Milliseconds([&] { workspace.SaveParamTavka(file); });
    double readMs = 0;
    {
        // A second workspace loads the file just saved, so the timed read starts in a workspace
        // that has not held these parameters.
        TTavkaWorkspace again(ui);
        readMs = Milliseconds([&] { again.LoadParamTavka(); });
        std::printf("settings file with %d stored parameters (target < 50 ms): write %.1f ms, read %.1f ms\n",
                    again.Params().Count() - 1, writeMs, readMs);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ValuesOverRecords();
    SettingsFile();
    return 0;
}
