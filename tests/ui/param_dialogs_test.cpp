/*
 * Drives the dialogs for calculated and complex parameters, and the condition typing aid, against
 * the example workspace loaded in SetUp. Most tests nest Answer handlers. The outer one runs in
 * the list dialog, an inner one queued before an add or edit action handles the editor that opens,
 * and another presses a button on each message box, whose text ends up in Seen. Changes stay in
 * the list dialog's working copy until OK. The tests check that Cancel leaves the program's lists
 * alone and that OK rebuilds the table's cells and the printed labels.
 */
#include "ui_fixture.h"

#include "support/tools.h"
#include "ui/dialogs/calc_params_dialog.h"
#include "ui/dialogs/complex_params_dialog.h"
#include "ui/dialogs/condition_completion.h"
#include "domain/params/calc_param.h"
#include "domain/params/complex_param.h"
#include "domain/params/param_list.h"
#include "domain/params/param_list_files.h"
#include "domain/table/data_table.h"
#include "layout/layout_objects.h"
#include "layout/print_layout.h"
#include "layout/report_output.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

namespace {

// The example table loaded here gives the values checked below, chiefly those of record 0 and
// record 11.
class TParamDialogsTest : public TUiTest
{
protected:
    void SetUp() override
    {
        TUiTest::SetUp();
        LoadExample();
    }

    TParamList& Params() const { return Workspace().Params(); }
    QStringList CalcNames() const { return Names(Params().CalculateList()); }
    QStringList ComplexNames() const { return Names(Params().ComplexList()); }
    // The names come back in list order, so each comparison also checks the order.
    static QStringList Names(const std::vector<TParamTag*>& params)
    {
        QStringList names;
        for (const TParamTag* param : params)
            names.append(param->Name());
        return names;
    }
    // The cell is read by column name, so columns added after SetUp by calculated or complex
    // parameters are found the same way.
    QString CellOf(int record, const QString& column) const
    {
        return Workspace().Table().DisplayText(record, Workspace().Table().FindColumnByName(column));
    }
    // A calculated parameter in the program's list, as the dialog would put it.
    void AddCalc(const QString& name, const QString& condition, const QString& yes, const QString& no)
    {
        // ApplyCalcParams is given a whole list, so the existing parameters are copied in first.
        // This is why two AddCalc calls leave both parameters in place.
        std::vector<std::unique_ptr<TCalcParam>> list;
        for (TParamTag* param : Params().CalculateList()) {
            list.push_back(std::make_unique<TCalcParam>());
            list.back()->CopyProperty(*static_cast<TCalcParam*>(param));
        }
        list.push_back(std::make_unique<TCalcParam>(name));
        list.back()->SetOwner(&Params());
        list.back()->SetCondition(condition);
        list.back()->SetTrueValue(yes);
        list.back()->SetFalseValue(no);
        Workspace().ApplyCalcParams(list);
    }
    // Fills the calculated-parameter editor and presses OK.
    static std::function<void(QWidget*)> FillCalc(QString name, QString condition, QString yes, QString no)
    {
        // The lambda captures copies because the handler runs later, when the editor opens, and
        // the caller's arguments may be gone by then.
        return [=](QWidget* dialog) {
            // A null cast means some other dialog opened first. The ASSERT then ends only this
            // handler.
            auto* editor = qobject_cast<TfrmEditCalcparam*>(dialog);
            ASSERT_NE(editor, nullptr);
            editor->NameEdit()->setText(name);
            editor->ConditionEdit()->setText(condition);
            editor->TrueEdit()->setText(yes);
            editor->FalseEdit()->setText(no);
            Press(dialog, "btnOk");
        };
    }
};

QStringList Entries(const QListWidget* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->item(i)->text());
    return entries;
}

// Each member comes out as 'name=length', the same form as the TComplexParam::ParamList entries,
// so the two compare directly.
QStringList Lines(const QTreeWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        lines.append(list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(1));
    return lines;
}

} // namespace

// ---- the typing aid of conditions ------------------------------------------------

TEST_F(TParamDialogsTest, TheTypingAidOffersNamesValuesOrNothing)
{
    // Values differing only in case are offered once.
    Workspace().Table().SetCellText(1, Workspace().Table().FindColumnByName(QStringLiteral("Материал")),
                                    QStringLiteral("хдф БЕЛЫЙ"));
    // These are the example's distinct materials. The 'хдф БЕЛЫЙ' set on record 1 matches 'ХДФ
    // белый' without regard to case, so it adds no entry.
    const QStringList materials{QStringLiteral("ЛДСП Egger H1145 Дуб Бардолино"), QStringLiteral("ЛДСП Kronospan 0110 Белый"),
                                QStringLiteral("МДФ крашеный RAL 9003"), QStringLiteral("Стекло зеркальное"),
                                QStringLiteral("Столешница Egger F186 Бетон Чикаго"), QStringLiteral("ХДФ белый")};
    // An Entries of just "-" marks a case where nothing may be offered. An empty Entries means
    // every parameter name is expected.
    struct TCase
    {
        QString Text;
        TTypeExpand Mode;
        QStringList Entries; // empty: all parameter names
        QString Taken;       // the text after taking the first entry
    };
    const QString all;
    const std::vector<TCase> cases{
        {QString(), teParam, {}, QStringLiteral("[№]")},
        {QStringLiteral("([Длина детали] > 700) and ( "), teParam, {}, QStringLiteral("([Длина детали] > 700) and ([№]")},
        {QStringLiteral("([Длина детали] > 700)"), teParam, {QStringLiteral("-")}, QString()},
        {QStringLiteral("([Материал] = "), teValue, materials, QStringLiteral("([Материал] = ЛДСП Egger H1145 Дуб Бардолино")},
        {QStringLiteral("([Материал] = хдф"), teValue, {QStringLiteral("ХДФ белый")}, QStringLiteral("([Материал] = ХДФ белый")},
        {QStringLiteral("([Нет такого] = "), teValue, {QStringLiteral("-")}, QString()},
        {QStringLiteral("and (Мат"), teFindParam, {QStringLiteral("Материал")}, QStringLiteral("and ([Материал]")},
        {QStringLiteral("([кромка w"), teFindParam,
         {QStringLiteral("Кромка W1 обозн."), QStringLiteral("Кромка W2 обозн."), QStringLiteral("Кромка W1 толщ."),
          QStringLiteral("Кромка W2 толщ.")},
         QStringLiteral("([Кромка W1 обозн.]")},
        {QStringLiteral("Толщ"), teFindParam,
         {QStringLiteral("Толщина"), QStringLiteral("Кромка L1 толщ."), QStringLiteral("Кромка L2 толщ."),
          QStringLiteral("Кромка W1 толщ."), QStringLiteral("Кромка W2 толщ.")},
         QStringLiteral("[Толщина]")},
    };
    // After 'and ( ' the trailing space is dropped and '[№]' follows the bracket. After a closed
    // bracket nothing is offered. 'Толщ' also brings 'Кромка L1 толщ.', so a match need not start
    // the name.
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Text.toStdString());
        const TConditionCompletion offer = CompleteCondition(item.Text, Params());
        EXPECT_EQ(offer.Mode, item.Mode);
        // Only emptiness is checked here, because with nothing offered there is nothing to take.
        if (item.Entries == QStringList{QStringLiteral("-")}) {
            EXPECT_TRUE(offer.Entries.isEmpty()) << offer.Entries.join(u'|').toStdString();
            continue;
        }
        // All names means as many entries as the list has parameters. Their order is not checked
        // in that case.
        if (item.Entries.isEmpty())
            EXPECT_EQ(offer.Entries.size(), Params().Count());
        else
            EXPECT_EQ(offer.Entries, item.Entries);
        ASSERT_FALSE(offer.Entries.isEmpty());
        // Taking an entry puts the name in square brackets in place of the typed word, so 'and
        // (Мат' becomes 'and ([Материал]'.
        EXPECT_EQ(TakeCompletion(item.Text, offer.Mode, offer.Entries.first()), item.Taken);
    }
    // An '&' in the entry is dropped, so '&Цех' goes in as '[Цех]'.
    EXPECT_EQ(TakeCompletion(QStringLiteral("("), teParam, QStringLiteral("&Цех")), QStringLiteral("([Цех]"));
}

TEST_F(TParamDialogsTest, TheTypingAidIsDrivenFromTheKeyboard)
{
    TCalcParam param;
    param.SetOwner(&Params());
    TfrmEditCalcparam editor(Workspace(), param, true, {});
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QLineEdit* condition = editor.ConditionEdit();
    condition->setFocus();
    // processEvents lets the focus change reach the editor before its hint is read.
    QApplication::processEvents();
    EXPECT_EQ(editor.HintText(), QStringLiteral("Ctrl + Пробел - Выбор параметра"));

    condition->insert(QStringLiteral("(Длина")); // (key clicks carry Latin letters only)
    // Ctrl+Space opens the list and moves the focus into it without typing a space. The
    // unbracketed word gives teFindParam.
    QTest::keyClick(condition, Qt::Key_Space, Qt::ControlModifier);
    QListWidget* list = editor.CompletionList();
    ASSERT_TRUE(list->isVisible());
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(condition->text(), QStringLiteral("(Длина")) << "Ctrl+Space types nothing";
    EXPECT_EQ(editor.CompletionMode(), teFindParam);
    EXPECT_EQ(list->currentRow(), 0);
    // Return takes row 0, hides the list and gives the focus back to the field, with the cursor at
    // the end so typing can go on.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(condition->text(), QStringLiteral("([Длина детали]"));
    EXPECT_TRUE(condition->hasFocus());
    EXPECT_EQ(condition->cursorPosition(), condition->text().size());

    // After a bracketed name and an operator, the aid offers that parameter's values instead of
    // names.
    QTest::keyClicks(condition, QStringLiteral(" >= "));
    QTest::keyClick(condition, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(editor.CompletionMode(), teValue);
    EXPECT_EQ(Entries(list).first(), QStringLiteral("176")) << "numbers in numeric order";
    // Escape is taken by the list, so the editor stays open and the text is unchanged.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(editor.isVisible()) << "Escape closes the list, not the editor";
    EXPECT_EQ(condition->text(), QStringLiteral("([Длина детали] >= "));

    // How the text was understood, at once.
    condition->setText(QStringLiteral("([Нет такого] = 1) or ([Длина детали] > 700)"));
    EXPECT_TRUE(editor.UnderstoodText().contains(QStringLiteral("такого параметра нет")));
    EXPECT_TRUE(editor.UnderstoodText().contains(QStringLiteral("ИЛИ")));
    EXPECT_TRUE(editor.UnderstoodText().contains(QStringLiteral("число 700")));
}

// ---- calculated parameters ----------------------------------------------------------

TEST_F(TParamDialogsTest, ACalculatedParameterReachesTheTableAndThePrintedLabels)
{
    // Record 0 is focused so that the list's value column shows its value for the new parameter.
    Workspace().SetFocusedRecord(0);
    // The editor handler is queued inside the list handler, before ActionAddParam, because the
    // editor opens from that trigger.
    Answer([&](QWidget* dialog) {
        auto* list = qobject_cast<TfrmCalcParams*>(dialog);
        ASSERT_NE(list, nullptr);
        Answer(FillCalc(QStringLiteral("Длинная"), QStringLiteral("([Длина детали] > 700)"), QStringLiteral("Длинная"),
                        QStringLiteral("Короткая")));
        list->findChild<QAction*>(QStringLiteral("ActionAddParam"))->trigger();
        ASSERT_EQ(list->Grid()->topLevelItemCount(), 1);
        EXPECT_EQ(list->Grid()->topLevelItem(0)->text(4), QStringLiteral("Длинная")) << "the focused record's value";
        EXPECT_TRUE(CalcNames().isEmpty()) << "nothing changes before OK";
        Press(dialog, "btnOk");
    });
    // The trigger opens the list dialog modally, and the handler above answers it. OK then applies
    // the working list to the table.
    Window->Action(QStringLiteral("ActionCalcparams"))->trigger();
    EXPECT_EQ(CalcNames(), QStringList{QStringLiteral("Длинная")});
    EXPECT_EQ(CellOf(0, QStringLiteral("Длинная")), QStringLiteral("Длинная")); // 2380 mm
    EXPECT_EQ(CellOf(11, QStringLiteral("Длинная")), QStringLiteral("Короткая")); // 450 mm

    // A complex code of three members, and both on a printed sheet.
    std::vector<std::unique_ptr<TComplexParam>> complexes;
    // Members are given as 'name=length', and each value is padded on the left with AddChar up to
    // its length.
    complexes.push_back(std::make_unique<TComplexParam>(QStringLiteral("Код")));
    complexes.back()->AddChar = u'0';
    complexes.back()->ReplaceChar = u'_';
    complexes.back()->ParamList() = {QStringLiteral("Номер заказа=6"), QStringLiteral("Длина детали=5"),
                                     QStringLiteral("Ширина детали=5")};
    Workspace().ApplyComplexParams(complexes);
    // The code traces as follows: order 'З-102' padded to 6 is '0З-102', length 2380 padded to 5
    // is '02380', and width 600 padded to 5 is '00600'. The three are joined with nothing between
    // them.
    EXPECT_EQ(CellOf(0, QStringLiteral("Код")), QStringLiteral("0З-1020238000600"));
    // The PartName memo gets both names in brackets, and the report fills them in for each record.
    auto* memo = static_cast<layout::TMemoView*>(Workspace().Shablon().FindObject(QStringLiteral("PartName")));
    ASSERT_NE(memo, nullptr);
    memo->Text = QStringLiteral("[Длинная] [Код]");
    layout::TPreparedReport report;
    // The prepared report is exported to PDF and read back with pdftotext, so the check is made on
    // the printed text itself.
    ASSERT_TRUE(Workspace().ViewFinalReport(report));
    const QString pdf = Path(QStringLiteral("labels.pdf"));
    ASSERT_TRUE(layout::ExportPdf(report, pdf).Ok);
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_EQ(text.count(QStringLiteral("Длинная 0З-1020238000600")), 5) << "both sides: 3 + 2 copies";
}

TEST_F(TParamDialogsTest, TheCalculatedEditorRefusesBadInputInOrder)
{
    // Edge is in the program's list before the dialog opens, so its name counts as taken.
    AddCalc(QStringLiteral("Edge"), QStringLiteral("([Длина детали] > 700)"), QStringLiteral("да"), QStringLiteral("нет"));
    struct TCase
    {
        QString Name;
        QString Condition;
        QString Message;
    };
    // Names are compared without regard to case against table parameters, the program's calculated
    // parameters and those added in this dialog session. The first case shows that an empty name
    // is reported before an empty condition.
    const std::vector<TCase> cases{
        {QStringLiteral("  "), QString(), QStringLiteral("Введите наименование параметра")},
        {QStringLiteral("Новый"), QStringLiteral("  "), QStringLiteral("Введите условие")},
        {QStringLiteral("Материал"), QStringLiteral("([Толщина] = 16)"), QStringLiteral("Параметр с таким именем уже существует")},
        {QStringLiteral("EDGE"), QStringLiteral("([Толщина] = 16)"), QStringLiteral("Параметр с таким именем уже существует")},
        // Added in this session of the list dialog only, not yet in the program.
        {QStringLiteral("Тонкая"), QStringLiteral("([Толщина] < 10)"), QStringLiteral("Параметр с таким именем уже существует")},
    };
    Answer([&](QWidget* dialog) {
        auto* list = qobject_cast<TfrmCalcParams*>(dialog);
        ASSERT_NE(list, nullptr);
        QAction* add = list->findChild<QAction*>(QStringLiteral("ActionAddParam"));
        // Тонкая is added through the editor first, so the last case has a name that is taken only
        // inside the dialog.
        Answer(FillCalc(QStringLiteral("Тонкая"), QStringLiteral("([Толщина] < 10)"), QStringLiteral("да"), QString()));
        add->trigger();
        for (const TCase& item : cases) {
            SCOPED_TRACE(item.Message.toStdString());
            // Each refused editor shows a message box, which the queued handler answers with 1.
            // The editor stays open and is cancelled here.
            Answer([&](QWidget* editor) {
                Answer([](QWidget* box) { Press(box, 1); });
                FillCalc(item.Name, item.Condition, QString(), QString())(editor);
                EXPECT_TRUE(editor->isVisible()) << "refused";
                Press(editor, "btnCancel");
            });
            add->trigger();
            // Seen keeps the message texts in order, so its last entry is the refusal just shown.
            EXPECT_EQ(Seen.last(), item.Message);
        }
        // An edited parameter may take any name.
        list->Grid()->setCurrentItem(list->Grid()->topLevelItem(0));
        Answer(FillCalc(QStringLiteral("Тонкая"), QStringLiteral("([Толщина] < 10)"), QString(), QString()));
        list->findChild<QAction*>(QStringLiteral("ActionEditParam"))->trigger();
        EXPECT_EQ(list->Grid()->topLevelItem(0)->text(0), QStringLiteral("Тонкая"));
        // Cancel drops the working copy, together with Тонкая and the rename.
        Press(dialog, "btnCancel");
    });
    Window->Action(QStringLiteral("ActionCalcparams"))->trigger();
    EXPECT_EQ(CalcNames(), QStringList{QStringLiteral("Edge")}) << "Cancel keeps the program's list";
}

TEST_F(TParamDialogsTest, CalculatedListsCancelLoadSaveAndTheFileButton)
{
    AddCalc(QStringLiteral("Длинная"), QStringLiteral("([Длина детали] > 700)"), QStringLiteral("да"), QStringLiteral("нет"));
    AddCalc(QStringLiteral("Стекло"), QStringLiteral("substring([Материал] = стекло)"), QStringLiteral("стекло.png"), QString());
    const QString saved = Path(QStringLiteral("calc.xml"));
    // A saved complex-parameter list serves as a file of the wrong kind.
    const QString notAList = Path(QStringLiteral("complex.xml"));
    TComplexParamList other;
    ASSERT_TRUE(other.SaveToFile(notAList));
    // The picture sits in a subfolder, to show that only the file name is kept.
    const QString picture = Path(QStringLiteral("картинки/бук.png"));
    WriteTestFile(picture, "png");

    Answer([&](QWidget* dialog) {
        auto* list = qobject_cast<TfrmCalcParams*>(dialog);
        ASSERT_NE(list, nullptr);
        // ChooseFile answers the save dialog with this path, so both parameters are saved before
        // any change.
        Answer(ChooseFile(saved));
        list->SaveParams();
        // Delete one, add one: Cancel undoes both.
        list->Grid()->setCurrentItem(list->Grid()->topLevelItem(0));
        // The id 6 answers Yes to the delete question.
        Answer([](QWidget* box) { Press(box, 6); }); // Yes
        list->DeleteParam();
        EXPECT_EQ(Seen.last(), QStringLiteral("Вы действительно хотите удалить параметр Длинная?"));
        Answer([&](QWidget* editor) {
            // "..." takes the file's name without its folder.
            Answer(ChooseFile(picture));
            // The '...' button opens a file dialog, which is answered with the picture. The field
            // then holds only 'бук.png'.
            editor->findChild<QAbstractButton*>(QStringLiteral("btnTrueFile"))->click();
            EXPECT_EQ(static_cast<TfrmEditCalcparam*>(editor)->TrueEdit()->text(), QStringLiteral("бук.png"));
            FillCalc(QStringLiteral("Бук"), QStringLiteral("([Материал] = бук)"), QStringLiteral("бук.png"), QString())(editor);
        });
        list->AddParam();
        // One row deleted and one added leave two rows.
        EXPECT_EQ(list->Grid()->topLevelItemCount(), 2);
        // A file of another kind of list is said and changes nothing.
        Answer(ChooseFile(notAList));
        // The box that reports the wrong kind of file is answered with 1.
        Answer([](QWidget* box) { Press(box, 1); });
        list->LoadParams();
        EXPECT_TRUE(Seen.last().contains(QStringLiteral("не содержит вычисляемых параметров"))) << Seen.join(u"|").toStdString();
        EXPECT_EQ(list->Grid()->topLevelItemCount(), 2);
        // The saved file brings back both.
        Answer(ChooseFile(saved));
        list->LoadParams();
        EXPECT_EQ(list->Grid()->topLevelItem(0)->text(0), QStringLiteral("Длинная"));
        EXPECT_EQ(list->Grid()->topLevelItem(1)->text(0), QStringLiteral("Стекло"));
        EXPECT_EQ(list->Grid()->currentItem(), list->Grid()->topLevelItem(0));
        Press(dialog, "btnCancel");
    });
    Window->Action(QStringLiteral("ActionCalcparams"))->trigger();
    EXPECT_EQ(CalcNames(), (QStringList{QStringLiteral("Длинная"), QStringLiteral("Стекло")}));
    // Cancel kept the program's two parameters, so record 0, at 2380 mm, still reads 'да'.
    EXPECT_EQ(CellOf(0, QStringLiteral("Длинная")), QStringLiteral("да"));
}

// ---- complex parameters -------------------------------------------------------------

TEST_F(TParamDialogsTest, TheComplexEditorPicksOrdersAndMeasuresMembers)
{
    // A constant 'Разделитель' with the value '-' is made available to add as a member.
    Workspace().ApplyConstantParams(QStringLiteral("Разделитель=-\r\n"));
    Workspace().SetFocusedRecord(0);
    TfrmEditComplParam editor(Workspace(), nullptr, {});
    editor.show();
    // A new complex parameter starts with '0' as its pad character and '_' as its replace
    // character.
    EXPECT_EQ(editor.AddCharEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(editor.ReplaceCharEdit()->text(), QStringLiteral("_"));
    QListWidget* all = editor.AllParams();
    EXPECT_EQ(all->item(all->count() - 1)->text(), QStringLiteral("Дата печати"));
    auto select = [all](std::initializer_list<const char*> names) {
        all->clearSelection();
        for (const char* name : names)
            all->findItems(QString::fromUtf8(name), Qt::MatchExactly).first()->setSelected(true);
    };
    // Both members move at once. Each gets the length of its longest value in the table, for
    // example 5 for order numbers like 'З-102'.
    select({"Номер заказа", "Ширина детали"});
    editor.MoveRight();
    EXPECT_EQ(Lines(editor.MemberList()), (QStringList{QStringLiteral("Номер заказа=5"), QStringLiteral("Ширина детали=4")}))
        << "each as long as its longest value in the table: nothing is cut unasked";
    // A table parameter that has been moved leaves the left list.
    EXPECT_TRUE(all->findItems(QStringLiteral("Номер заказа"), Qt::MatchExactly).isEmpty());
    // A constant stays to be added again.
    select({"Разделитель"});
    // The constant, moved twice, appears twice among the members at length 1 and still once on the
    // left.
    editor.MoveRight();
    select({"Разделитель"});
    editor.MoveRight();
    EXPECT_EQ(editor.MemberList()->topLevelItemCount(), 4);
    EXPECT_EQ(all->findItems(QStringLiteral("Разделитель"), Qt::MatchExactly).size(), 1);

    // Ctrl+Down / Ctrl+Delete in the member list; a removed member goes
    // back to the end of "Все параметры".
    QTreeWidget* members = editor.MemberList();
    // Two Ctrl+Down steps carry the current member from row 0 to row 2, and the current item moves
    // with it.
    members->setCurrentItem(members->topLevelItem(0), 1);
    QTest::keyClick(members, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(members, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Lines(members), (QStringList{QStringLiteral("Разделитель=1"), QStringLiteral("Номер заказа=5"),
                                           QStringLiteral("Разделитель=1"), QStringLiteral("Ширина детали=4")}));
    EXPECT_EQ(members->currentItem(), members->topLevelItem(2));
    // Ctrl+Delete removes the current member. The removed Ширина детали reappears last on the left
    // list.
    QTest::keyClick(members, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(members->topLevelItemCount(), 3);
    members->setCurrentItem(members->topLevelItem(2), 1);
    QTest::keyClick(members, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(all->item(all->count() - 1)->text(), QStringLiteral("Ширина детали"));
    EXPECT_FALSE(editor.CanMoveDown());

    // Lengths: only digits go in; the code and its length show at once.
    members->topLevelItem(1)->setText(1, QStringLiteral("6"));
    EXPECT_TRUE(editor.PreviewText().contains(QStringLiteral("Длина кода: 7")));
    EXPECT_TRUE(editor.PreviewText().contains(QStringLiteral("«-0З-102»"))) << editor.PreviewText().toStdString();
    members->setCurrentItem(members->topLevelItem(1), 1);
    members->editItem(members->topLevelItem(1), 1);
    // The length cell is edited in a QLineEdit. Typing '1x2' loses the 'x', so only digits reach
    // the length.
    auto* lengthEdit = members->findChild<QLineEdit*>();
    ASSERT_NE(lengthEdit, nullptr);
    lengthEdit->selectAll();
    QTest::keyClicks(lengthEdit, QStringLiteral("1x2"));
    EXPECT_EQ(lengthEdit->text(), QStringLiteral("12"));
}

TEST_F(TParamDialogsTest, TheComplexEditorRefusesBadInputInOrder)
{
    // Код exists in the program before the dialog opens.
    std::vector<std::unique_ptr<TComplexParam>> existing;
    existing.push_back(std::make_unique<TComplexParam>(QStringLiteral("Код")));
    existing.back()->ParamList() = {QStringLiteral("Номер заказа=6")};
    Workspace().ApplyComplexParams(existing);
    struct TCase
    {
        QString Name;
        QStringList Members;
        QString Message;
    };
    // Each case breaks one rule. The rules are: a name taken without regard to case (a table
    // parameter, the program's Код, or Новый2 added in this session), a blank name, no members, or
    // a member with an empty length outside the range 0 to 10000.
    const std::vector<TCase> cases{
        {QStringLiteral("материал"), {QStringLiteral("Толщина=2")}, QStringLiteral("Параметр с таким именем уже существует")},
        {QStringLiteral("КОД"), {QStringLiteral("Толщина=2")}, QStringLiteral("Параметр с таким именем уже существует")},
        {QStringLiteral("Новый2"), {QStringLiteral("Толщина=2")}, QStringLiteral("Параметр с таким именем уже существует")},
        {QStringLiteral(" "), {QStringLiteral("Толщина=2")}, QStringLiteral("Введите название составного параметра")},
        {QStringLiteral("Новый"), {}, QStringLiteral("Выберите составляющие параметры")},
        {QStringLiteral("Новый"), {QStringLiteral("Толщина=")},
         QStringLiteral("Укажите длину параметра Толщина: целое число от 0 до 10000")},
    };
    // fill moves each member right and sets its length on row 0, where the member just moved
    // appears. An empty member list leaves the members as they are.
    auto fill = [](QWidget* dialog, const QString& name, const QStringList& members) {
        auto* editor = qobject_cast<TfrmEditComplParam*>(dialog);
        ASSERT_NE(editor, nullptr);
        editor->NameEdit()->setText(name);
        for (const QString& line : members) {
            editor->AllParams()->clearSelection();
            // ComplexMemberName and ComplexMemberLength split a 'name=length' line into its two
            // parts.
            editor->AllParams()->findItems(ComplexMemberName(line), Qt::MatchExactly).first()->setSelected(true);
            editor->MoveRight();
            editor->MemberList()->topLevelItem(0)->setText(1, ComplexMemberLength(line));
        }
        Press(dialog, "btnOk");
    };
    Answer([&](QWidget* dialog) {
        auto* list = qobject_cast<TfrmComplexParams*>(dialog);
        ASSERT_NE(list, nullptr);
        // The members pane shows the current grid row, which here is Код.
        EXPECT_EQ(Lines(list->Members()), QStringList{QStringLiteral("Номер заказа=6")});
        Answer([&](QWidget* editor) { fill(editor, QStringLiteral("Новый2"), {QStringLiteral("Толщина=2")}); });
        list->AddParam();
        ASSERT_EQ(list->Grid()->topLevelItemCount(), 2);
        // The new parameter becomes the current row, so its members show.
        EXPECT_EQ(Lines(list->Members()), QStringList{QStringLiteral("Толщина=2")});
        for (const TCase& item : cases) {
            SCOPED_TRACE(item.Message.toStdString());
            Answer([&](QWidget* editor) {
                Answer([](QWidget* box) { Press(box, 1); });
                fill(editor, item.Name, item.Members);
                EXPECT_TRUE(editor->isVisible()) << "refused";
                Press(editor, "btnCancel");
            });
            list->AddParam();
            EXPECT_EQ(Seen.last(), item.Message);
        }
        // Renaming an existing one to any name is accepted.
        list->Grid()->setCurrentItem(list->Grid()->topLevelItem(0));
        // Renaming Код to Материал, a table parameter's name, passes because it is an edit, and
        // Код's members stay.
        Answer([&](QWidget* editor) { fill(editor, QStringLiteral("Материал"), {}); });
        list->EditParam();
        EXPECT_EQ(list->Grid()->topLevelItem(0)->text(0), QStringLiteral("Материал"));
        // Deleting asks.
        Answer([](QWidget* box) { Press(box, 6); });
        list->DeleteParam();
        EXPECT_EQ(Seen.last(), QStringLiteral("Удалить составной параметр Материал?"));
        EXPECT_EQ(list->Members()->topLevelItemCount(), 0);
        Press(dialog, "btnCancel");
    });
    Window->Action(QStringLiteral("ActionComplexParam"))->trigger();
    EXPECT_EQ(ComplexNames(), QStringList{QStringLiteral("Код")}) << "Cancel keeps the program's list";
    // Код keeps its one member: 'З-102' padded to 6 gives '0З-102'.
    EXPECT_EQ(CellOf(0, QStringLiteral("Код")), QStringLiteral("0З-102"));

    // OK puts the working list in place and rebuilds the columns.
    Answer([&](QWidget* dialog) {
        auto* list = qobject_cast<TfrmComplexParams*>(dialog);
        Answer([&](QWidget* editor) {
            static_cast<TfrmEditComplParam*>(editor)->AddCharEdit()->clear();
            static_cast<TfrmEditComplParam*>(editor)->ReplaceCharEdit()->clear();
            fill(editor, QStringLiteral("Размер"), {QStringLiteral("Ширина детали=4"), QStringLiteral("Длина детали=5")});
        });
        list->AddParam();
        // OK applies the working list, so Размер gets a column.
        Press(dialog, "btnOk");
    });
    Window->Action(QStringLiteral("ActionComplexParam"))->trigger();
    EXPECT_EQ(ComplexNames(), (QStringList{QStringLiteral("Код"), QStringLiteral("Размер")}));
    // Длина детали, moved last, lands on row 0 and comes first: 2380 padded to 5 is '02380', then
    // 600 padded to 4 is '0600'.
    EXPECT_EQ(CellOf(0, QStringLiteral("Размер")), QStringLiteral("023800600")) << "empty characters take 0 and _";
}
