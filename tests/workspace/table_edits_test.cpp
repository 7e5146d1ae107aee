// The person's edits of the table are never dropped without a question.

#include "domain/table/data_table.h"
#include "domain/table/data_view.h"
#include "support/qt_print.h"
#include "support/tools.h"
#include "support/workspace_fixture.h"

#include <functional>

namespace {

class TableEditsTest : public TWorkspaceTest
{
protected:
    QString Write(const QString& name, const char* text)
    {
        const QString path = Path(name);
        WriteTestFile(path, QByteArray("\xEF\xBB\xBF") + text);
        return path;
    }
    TDataTable& Table() { return Workspace->Table(); }
    TDataColumn* Part() { return Table().FindColumnByName(QStringLiteral("Деталь")); }
    QStringList Parts()
    {
        QStringList parts;
        for (int r = 0; r < Table().RecordCount(); ++r)
            parts.append(Table().CellText(r, Part()));
        return parts;
    }
    // The person types into a cell of the grid.
    void Type(int record, const QString& text)
    {
        Table().SetEditMode(true);
        ASSERT_TRUE(Table().setData(Table().index(record, Table().IndexOfColumn(Part())), text));
        Table().SetEditMode(false);
    }
};

} // namespace

TEST_F(TableEditsTest, EveryEditOfThePersonMarksTheTable)
{
    const QString data = Write(QStringLiteral("parts.tav"), "Деталь\r\nБок\r\nБок\r\nДно\r\n");
    struct TCase
    {
        const char* Name;
        std::function<void(TTavkaWorkspace&)> Action;
        bool Edits;
    };
    const TCase cases[] = {
        {"a typed cell", [this](TTavkaWorkspace&) { Type(0, QStringLiteral("Полка")); }, true},
        {"a new record", [](TTavkaWorkspace& w) { w.NewRecord(); }, true},
        {"pasted records", [](TTavkaWorkspace& w) { w.CopyRecords({0}); w.PasteRecords(-1); }, true},
        {"deleted records", [this](TTavkaWorkspace& w) { UI.YesNoAnswers = {true}; w.DeleteRecords({2}); }, true},
        {"duplicates deleted", [](TTavkaWorkspace& w) { w.DeleteDuplicates(); }, true},
        {"a new column", [](TTavkaWorkspace& w) { w.AddDataParam(QStringLiteral("Кант")); }, true},
        {"a renamed column", [](TTavkaWorkspace& w) { w.RenameDataParam(QStringLiteral("Деталь"), QStringLiteral("Часть")); }, true},
        {"a deleted column", [this](TTavkaWorkspace& w) { UI.YesNoAnswers = {true}; w.ActionDelParamExecute(QStringLiteral("Деталь")); }, true},
        {"copied records", [](TTavkaWorkspace& w) { w.CopyRecords({0, 1}); }, false},
        {"deleting refused", [this](TTavkaWorkspace& w) { UI.YesNoAnswers = {false}; w.DeleteRecords({2}); }, false},
        {"a data check", [](TTavkaWorkspace& w) { w.ActionShowErrorDataExecute(); }, false},
        {"a sort", [this](TTavkaWorkspace&) { Table().View().sort(Table().IndexOfColumn(Part()), Qt::DescendingOrder); }, false},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(Workspace->ReloadDataFile(data)) << c.Name;
        Table().View().sort(-1);
        ASSERT_FALSE(Table().Modified()) << c.Name;
        c.Action(*Workspace);
        EXPECT_EQ(Table().Modified(), c.Edits) << c.Name;
        // Saved whole, the edits are kept.
        if (c.Edits) {
            ASSERT_TRUE(Workspace->SaveTavkaDataToFile(Path(QStringLiteral("kept.tav"))));
            EXPECT_FALSE(Table().Modified()) << c.Name;
        }
        UI.YesNoCancelAnswers = {TUserInterface::ynNo};
    }
    EXPECT_TRUE(UI.Texts(TScriptedUserInterface::TMessage::Question).filter(QStringLiteral("Данные изменены")).isEmpty())
        << "saved edits are not asked about";
}

// Before another file replaces the table: "Да" saves every record (those a
// filter hides too) to the current file when it is a label data file, else
// to a name asked for; "Нет" drops the edits; "Отмена" keeps them and the
// file is not loaded.
TEST_F(TableEditsTest, UnsavedEditsAreAskedAboutBeforeAnotherFileLoads)
{
    const QString other = Write(QStringLiteral("other.tav"), "Деталь\r\nФасад\r\n");
    struct TCase
    {
        const char* Current;  // the file the table came from
        TUserInterface::TYesNoCancel Answer;
        const char* SaveName; // the name given when asked (empty: cancelled); none when not asked
        bool Loaded;
        const char* Written;  // what the current file holds afterwards
    };
    const TCase cases[] = {
        {"current.tav", TUserInterface::ynCancel, nullptr, false, "Деталь\tTAVCopies\t\r\nБок\t1\t\r\nДно\t1\t\r\n"},
        {"current.tav", TUserInterface::ynNo, nullptr, true, "Деталь\tTAVCopies\t\r\nБок\t1\t\r\nДно\t1\t\r\n"},
        {"current.tav", TUserInterface::ynYes, nullptr, true, "Деталь\tTAVCopies\t\r\nПолка\t1\t\r\nДно\t1\t\r\n"},
        {"current.csv", TUserInterface::ynYes, "saved.tav", true, "Деталь;TAVCopies\r\nБок;1\r\nДно;1\r\n"},
        {"current.csv", TUserInterface::ynYes, "", false, "Деталь;TAVCopies\r\nБок;1\r\nДно;1\r\n"},
    };
    for (const TCase& c : cases) {
        const bool csv = QString::fromLatin1(c.Current).endsWith(QLatin1String(".csv"));
        const QString current = Write(QString::fromLatin1(c.Current), csv ? "Деталь;TAVCopies\r\nБок;1\r\nДно;1\r\n"
                                                                          : "Деталь\tTAVCopies\t\r\nБок\t1\t\r\nДно\t1\t\r\n");
        QFile::remove(Path(QStringLiteral("saved.tav")));
        UI.YesNoCancelAnswers = {TUserInterface::ynNo}; // the edits of the case before
        ASSERT_TRUE(Workspace->ReloadDataFile(current)) << c.Current;
        Type(0, QStringLiteral("Полка"));
        // A filter hides the second record: it is saved all the same.
        Table().View().SetRecordFilter([](int record) { return record == 0; });
        UI.Messages.clear();
        UI.YesNoCancelAnswers = {c.Answer};
        UI.FileAnswers = c.SaveName ? QStringList{QString::fromUtf8(c.SaveName).isEmpty() ? QString() : Path(QString::fromUtf8(c.SaveName))}
                                    : QStringList();
        EXPECT_EQ(Workspace->ReloadDataFile(other), c.Loaded) << c.Current << c.Answer;
        EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Question), QStringList({"Данные изменены. Сохранить в файл?"}));
        EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::SaveFile).size(), c.SaveName ? 1 : 0) << c.Current << c.Answer;
        // The name proposed: a label data file beside the one read.
        if (c.SaveName) {
            EXPECT_EQ(UI.ProposedFiles.value(UI.ProposedFiles.size() - 1), Path(QStringLiteral("current.tav")))
                << c.Current << c.Answer;
        }
        EXPECT_EQ(ReadTestFile(current), QByteArray("\xEF\xBB\xBF") + c.Written) << c.Current << c.Answer;
        Table().View().SetRecordFilter({});
        EXPECT_EQ(Parts(), c.Loaded ? QStringList({"Фасад"}) : QStringList({"Полка", "Дно"})) << c.Current << c.Answer;
        EXPECT_EQ(Table().Modified(), !c.Loaded) << c.Current << c.Answer;
        if (c.SaveName && *c.SaveName) {
            EXPECT_EQ(ReadTestFile(Path(QStringLiteral("saved.tav"))),
                      QByteArray("\xEF\xBB\xBF") + "Деталь\tTAVCopies\t\r\nПолка\t1\t\r\nДно\t1\t\r\n");
        }
    }
}

// A host's data file asks too while a person is there; without one
// (batch, a template edited for a host) nothing is asked. "Новый шаблон"
// with the standard parameters asks before they replace the table.
TEST_F(TableEditsTest, HostsAndTheStandardParametersAsk)
{
    const QString current = Write(QStringLiteral("current.tav"), "Деталь\r\nБок\r\n");
    const QString other = Write(QStringLiteral("other.tav"), "Деталь\r\nФасад\r\n");
    ASSERT_TRUE(Workspace->OpenDataFile(current));
    Type(0, QStringLiteral("Полка"));
    UI.YesNoCancelAnswers = {TUserInterface::ynCancel};
    const TTavkaWorkspace::TCommandResult result = Workspace->ReadParamExecuting(QStringLiteral("/DATAFILE=") + other);
    EXPECT_TRUE(result.FileProblems);
    EXPECT_EQ(Parts(), QStringList({"Полка"}));

    UI.Messages.clear();
    UI.YesNoAnswers = {true};
    UI.YesNoCancelAnswers = {TUserInterface::ynCancel};
    Workspace->AskStandartCuttingParam();
    EXPECT_EQ(UI.Texts(TScriptedUserInterface::TMessage::Question).last(), QStringLiteral("Данные изменены. Сохранить в файл?"));
    EXPECT_EQ(Parts(), QStringList({"Полка"})) << "cancelled: the standard parameters did not come";
    UI.YesNoAnswers = {true};
    UI.YesNoCancelAnswers = {TUserInterface::ynNo};
    Workspace->AskStandartCuttingParam();
    EXPECT_EQ(Part(), nullptr);
    EXPECT_FALSE(Table().Modified());

    ASSERT_TRUE(Workspace->OpenDataFile(current));
    Type(0, QStringLiteral("Полка"));
    Workspace->SetInteractive(false);
    UI.Messages.clear();
    ASSERT_TRUE(Workspace->OpenDataFile(other));
    EXPECT_TRUE(UI.Messages.isEmpty()) << "nobody to ask";
    EXPECT_EQ(Parts(), QStringList({"Фасад"}));
}
