/*
 * Drives a TTavkaWorkspace over a scripted user interface to check copying, pasting, deleting and
 * clearing of records, and how the PasteRecord and DeleteRecord action flags follow the copy
 * buffer and the table. Each test builds its own fixture holding three records, so every count
 * starts at three.
 */
#include "domain/params/param_list.h"
#include "domain/table/data_table.h"
#include "domain/table/param_panel.h"
#include "domain/table/table_status.h"
#include "support/scripted_user_interface.h"
#include "workspace/tavka_workspace.h"

#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace {

// Holds a workspace whose table has the fixed columns and parameters plus a "Деталь" parameter,
// and three records each naming a different part in that column.
struct TWorkspaceFixture
{
    // UI is declared before Workspace so it is built first, as members are built in declaration
    // order and the workspace is given a reference to it.
    TScriptedUserInterface UI;
    TTavkaWorkspace Workspace{UI};

    TWorkspaceFixture()
    {
        Workspace.Table().AddFixedColumns();
        Workspace.Table().AddFixedParams();
        // The loop below finds the "Деталь" column by name, so this parameter has to be added
        // before any record is filled.
        Workspace.Table().AddParam(QStringLiteral("Деталь"));
        for (const char* part : {"Бок", "Полка", "Дверь"}) {
            // NewRecord returns the index of the added record, which is used directly as the row
            // for SetCellText.
            const int record = Workspace.NewRecord();
            Workspace.Table().SetCellText(record, Workspace.Table().FindColumnByName(QStringLiteral("Деталь")),
                                          QString::fromUtf8(part));
        }
    }
};

} // namespace

TEST(RecordActions, CopyingThreeRowsAndPastingEmptiesTheBuffer)
{
    TWorkspaceFixture f;
    EXPECT_FALSE(f.Workspace.TableActions().PasteRecord);
    // The buffer holds one entry per copied row, and only a non-empty buffer enables paste.
    f.Workspace.CopyRecords({0, 1, 2});
    EXPECT_EQ(f.Workspace.BufferRecord().size(), 3);
    EXPECT_TRUE(f.Workspace.TableActions().PasteRecord);

    // Pasting the three buffered rows at row 0 gives 3 + 3 = 6 records and consumes the buffer,
    // which disables paste again.
    f.Workspace.PasteRecords(0);
    EXPECT_EQ(f.Workspace.Table().RecordCount(), 6);
    EXPECT_TRUE(f.Workspace.BufferRecord().isEmpty());
    EXPECT_FALSE(f.Workspace.TableActions().PasteRecord);

    // Copying nothing leaves the buffer empty, so paste stays disabled.
    f.Workspace.CopyRecords({});
    EXPECT_FALSE(f.Workspace.TableActions().PasteRecord);
}

TEST(RecordActions, DeletingAsksFirstAndNoLeavesTheTable)
{
    TWorkspaceFixture f;
    // Answers are taken in order: the first call gets "no" and keeps all three records, the second
    // gets "yes" and removes rows 0 and 2, leaving 1.
    f.UI.YesNoAnswers = {false, true};
    EXPECT_FALSE(f.Workspace.DeleteRecords({0, 2}));
    EXPECT_EQ(f.Workspace.Table().RecordCount(), 3);
    EXPECT_TRUE(f.Workspace.DeleteRecords({0, 2}));
    EXPECT_EQ(f.Workspace.Table().RecordCount(), 1);
    // Each DeleteRecords call asks the same question once, so two calls leave two identical
    // question texts.
    EXPECT_EQ(f.UI.Texts(TScriptedUserInterface::TMessage::Question),
              QStringList(2, QStringLiteral("Вы действительно хотите удалить выделенные записи?")));
}

TEST(RecordActions, ClearAllAsksAndKeepsTheComputedEntries)
{
    TWorkspaceFixture f;
    // One record is copied first so the test can show that clearing also empties the buffer.
    f.Workspace.CopyRecords({1});
    f.UI.YesNoAnswers = {false};
    EXPECT_FALSE(f.Workspace.ClearAllData());
    EXPECT_EQ(f.Workspace.Table().RecordCount(), 3);

    f.UI.YesNoAnswers = {true};
    EXPECT_TRUE(f.Workspace.ClearAllData());
    EXPECT_EQ(f.UI.Texts(TScriptedUserInterface::TMessage::Question).last(),
              QStringLiteral("Вы действительно хотите удалить все записи ?"));
    EXPECT_EQ(f.Workspace.Table().RecordCount(), 0);
    EXPECT_TRUE(f.Workspace.BufferRecord().isEmpty());
    // Removing every record leaves the parameter panel with its two entries.
    EXPECT_EQ(f.Workspace.Table().Panel().Count(), 2);
    // Footer(-1) asks for the footer with no current record, which reads as record 0 of 0 once the
    // table is empty.
    EXPECT_EQ(f.Workspace.Footer(-1).Sum, QStringLiteral("Запись: 0 из 0"));
    EXPECT_FALSE(f.Workspace.TableActions().DeleteRecord);
}
