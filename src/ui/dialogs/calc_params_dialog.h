#pragma once

#include "condition_completion.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;
class TCalcParam;
class TCalcParamList;
class TTavkaWorkspace;

// "Вычисляемые параметры": the calculated parameters, edited on copies; OK
// puts the copies in place of the program's ones and rebuilds their
// columns, Cancel changes nothing.
class TfrmCalcParams : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCalcParams(TTavkaWorkspace& workspace, QWidget* parent = nullptr);
    ~TfrmCalcParams() override;

    // True when the dialog was closed with OK.
    static bool ShowCalcParamReference(TTavkaWorkspace& workspace, QWidget* parent = nullptr);

    void AddParam();
    void EditParam();
    void DeleteParam();
    void LoadParams();
    void SaveParams();
    void accept() override;

    QTreeWidget* Grid() const { return FGrid; }
    TCalcParamList& Working() { return *FWorking; }

private:
    void Refill(int current);
    void ShowRow(int row);
    // The name would clash after OK: another kind's parameter or another
    // working parameter already has it.
    bool NameInUse(const QString& name, const TCalcParam* except) const;

    TTavkaWorkspace& FWorkspace;
    std::unique_ptr<TCalcParamList> FWorking;
    QTreeWidget* FGrid = nullptr;
};

// "Редактирование вычисляемого параметра": name, condition (with a typing
// aid on Ctrl+Space and the way the text was understood), and the texts
// for true and false.
class TfrmEditCalcparam : public QDialog
{
    Q_OBJECT

public:
    using TNameCheck = std::function<bool(const QString&)>;

    TfrmEditCalcparam(TTavkaWorkspace& workspace, const TCalcParam& param, bool isNew, TNameCheck nameInUse,
                      QWidget* parent = nullptr);
    ~TfrmEditCalcparam() override;

    // Fills the editor from the parameter; after OK the parameter takes the
    // fields (the condition parsed at once). True on OK.
    static bool EditParam(TTavkaWorkspace& workspace, TCalcParam& param, bool isNew, TNameCheck nameInUse,
                          QWidget* parent = nullptr);

    void accept() override;

    // The typing aid: fills and shows the list for the text typed so far.
    void ShowCompletion();
    void TakeCompletion();
    void HideCompletion();
    TTypeExpand CompletionMode() const { return FMode; }
    QListWidget* CompletionList() const { return FParams; }
    QLineEdit* NameEdit() const { return FName; }
    QLineEdit* ConditionEdit() const { return FCondition; }
    QLineEdit* TrueEdit() const { return FTrue; }
    QLineEdit* FalseEdit() const { return FFalse; }
    QString HintText() const;
    QString UnderstoodText() const;
    QString RecordText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseFile(QLineEdit* field);
    void RefreshUnderstanding();

    TTavkaWorkspace& FWorkspace;
    bool FIsNew = false;
    TNameCheck FNameInUse;
    TTypeExpand FMode = teParam;
    QLineEdit* FName = nullptr;
    QLineEdit* FCondition = nullptr;
    QLineEdit* FTrue = nullptr;
    QLineEdit* FFalse = nullptr;
    QLabel* FUnderstood = nullptr;
    QLabel* FRecord = nullptr;
    QLabel* FHint = nullptr;
    QListWidget* FParams = nullptr;
};
