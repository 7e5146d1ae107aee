// The data window and the designer built alone, with a stand-in for the window that holds them.

#include "support/workspace_fixture.h"
#include "ui/common/page_host.h"
#include "ui/data_page/data_page.h"
#include "ui/designer/designer_scene.h"
#include "ui/designer/designer_window.h"
#include "domain/table/data_table.h"
#include "domain/table/param_panel.h"
#include "layout/units.h"

#include <QAction>
#include <QHash>
#include <QListView>
#include <QToolBar>

#include <memory>
#include <optional>

namespace {

// Stands in for the main window: counts the actions run through its guard
// (and runs them only when told to) and the refreshes asked of it, and
// makes the program's actions as a page asks for them.
class TStandInHost : public TPageHost
{
public:
    bool Guarded(const std::function<void()>& action) override
    {
        ++GuardedRuns;
        if (Withhold)
            return false;
        action();
        return true;
    }
    void RefreshAction() override
    {
        ++Refreshes;
        if (SeeRefresh)
            SeeRefresh();
    }
    QAction* Action(const QString& name) const override
    {
        QAction*& action = FActions[name];
        if (!action) {
            action = new QAction(name, &FOwner);
            action->setObjectName(name);
        }
        return action;
    }

    int GuardedRuns = 0;
    bool Withhold = false;
    int Refreshes = 0;
    std::function<void()> SeeRefresh;

private:
    mutable QObject FOwner;
    mutable QHash<QString, QAction*> FActions;
};

class TDataPageAlone : public TWorkspaceTest
{
protected:
    void SetUp() override
    {
        TWorkspaceTest::SetUp();
        TDataTable& table = Workspace->Table();
        table.AddFixedColumns();
        table.AddFixedParams();
        table.AddParam(QStringLiteral("Деталь"));
        for (int i = 0; i < 3; ++i)
            Workspace->NewRecord();
        Page = std::make_unique<TDataPage>(*Workspace, Host);
    }
    void TearDown() override { Page.reset(); }

    TStandInHost Host;
    std::unique_ptr<TDataPage> Page;
};

class TDesignerAlone : public TWorkspaceTest
{
protected:
    void SetUp() override
    {
        TWorkspaceTest::SetUp();
        Designer = std::make_unique<TDesignerWindow>(*Workspace, Host);
    }
    void TearDown() override { Designer.reset(); }

    TStandInHost Host;
    std::unique_ptr<TDesignerWindow> Designer;
};

} // namespace

// Every action the data window handles itself runs through its host's
// guard: withheld there, the table stays as it was.
TEST_F(TDataPageAlone, ItsActionsRunThroughTheHostsGuard)
{
    const char* const actions[] = {"ActionNewRecord",     "ActionCopyRecord",     "ActionPasteRecord",
                                   "ActionDeleteRecord",  "ActionClearAllData",   "ActionDeleteDuplicate",
                                   "ActionShowAllColumn", "ActionHideAllColumn"};
    Host.Withhold = true;
    for (const char* name : actions) {
        SCOPED_TRACE(name);
        const int before = Host.GuardedRuns;
        Host.Action(QString::fromLatin1(name))->trigger();
        EXPECT_EQ(Host.GuardedRuns, before + 1);
    }
    EXPECT_EQ(Workspace->Table().RecordCount(), 3);
    EXPECT_TRUE(UI.Messages.isEmpty());
}

TEST_F(TDataPageAlone, ANewRecordIsAddedByTheGuardedRunAndFocused)
{
    Host.Action(QStringLiteral("ActionNewRecord"))->trigger();
    EXPECT_EQ(Host.GuardedRuns, 1);
    EXPECT_EQ(Workspace->Table().RecordCount(), 4);
    EXPECT_EQ(Page->FocusedRecord(), 3);
}

// A parameter chosen in the panel asks the host to refresh the actions,
// and the host then sees the new choice (renaming and deleting depend on
// it).
TEST_F(TDataPageAlone, ChoosingAParameterAsksTheHostToRefreshTheActions)
{
    std::optional<int> seen;
    Host.SeeRefresh = [&] { seen = Page->SelectedPanelTag(); };
    QListView* params = Page->ParamsList();
    const int row = params->model()->rowCount() - 1;
    ASSERT_GE(row, 0);
    const QModelIndex entry = params->model()->index(row, 0);
    params->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(Host.Refreshes, 1);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen, entry.data(TParamPanel::TagRole).toInt());
}

// The designer's own actions (here "select all") run through the host's
// guard too.
TEST_F(TDesignerAlone, ItsActionsRunThroughTheHostsGuard)
{
    Designer->InsertObject(TInsertTool::Memo, QRectF(layout::MmToUnits(5), layout::MmToUnits(5), 0, 0));
    const QStringList inserted = Designer->Scene().SelectedNames();
    ASSERT_EQ(inserted.size(), 1);
    Designer->Scene().SelectNames({});
    QAction* selectAll = Designer->Action(QStringLiteral("DesignerSelectAll"));
    ASSERT_NE(selectAll, nullptr);

    Host.Withhold = true;
    selectAll->trigger();
    EXPECT_EQ(Host.GuardedRuns, 1);
    EXPECT_TRUE(Designer->Scene().SelectedNames().isEmpty());

    Host.Withhold = false;
    selectAll->trigger();
    EXPECT_EQ(Host.GuardedRuns, 2);
    EXPECT_EQ(Designer->Scene().SelectedNames(), inserted);
}

// The template actions on the designer's standard toolbar are the host's.
TEST_F(TDesignerAlone, ItsStandardToolbarCarriesTheHostsTemplateActions)
{
    auto* bar = Designer->findChild<QToolBar*>(QStringLiteral("StandardToolbar"));
    ASSERT_NE(bar, nullptr);
    const QList<QAction*> shown = bar->actions();
    for (const char* name : {"ActionNewShablon", "ActionOpenShablon", "ActionSaveShablon", "ActionShowPreview"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(shown.contains(Host.Action(QString::fromLatin1(name))));
    }
}
