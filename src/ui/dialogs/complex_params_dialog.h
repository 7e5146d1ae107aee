#pragma once

// The list opens the editor; its callers reach both through this header.
#include "complex_param_editor.h"

#include <QDialog>

#include <memory>

class QTreeWidget;
class TComplexParamList;
class TTavkaWorkspace;

// "Составные параметры": the complex parameters with the members of the
// focused one, edited on copies; OK puts the copies in place of the
// program's ones and rebuilds their columns, Cancel changes nothing.
class TfrmComplexParams : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmComplexParams(TTavkaWorkspace& workspace, QWidget* parent = nullptr);
    ~TfrmComplexParams() override;

    static bool ShowComplexParams(TTavkaWorkspace& workspace, QWidget* parent = nullptr);

    void AddParam();
    void EditParam();
    void DeleteParam();
    void LoadFromFile();
    void SaveToFile();
    void accept() override;

    QTreeWidget* Grid() const { return FGrid; }
    QTreeWidget* Members() const { return FMembers; }
    TComplexParamList& Working() { return *FWorking; }

private:
    void Refill();
    void ShowRow(int row);
    void ShowMembers();
    bool NameInUse(const QString& name) const;

    TTavkaWorkspace& FWorkspace;
    std::unique_ptr<TComplexParamList> FWorking;
    QTreeWidget* FGrid = nullptr;
    QTreeWidget* FMembers = nullptr;
};
