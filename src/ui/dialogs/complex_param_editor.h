#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class QTreeWidget;
class TComplexParam;
class TTavkaWorkspace;

// The grid of a complex parameter's members (name and length), as the list
// and the editor show it.
QTreeWidget* ComplexMemberGrid(QWidget* parent, const char* name);

// "Редактирование составного параметра": members picked from all
// parameters, ordered and given lengths, with the fill and replacement
// characters; shows the composed code of the focused record as it changes.
class TfrmEditComplParam : public QDialog
{
    Q_OBJECT

public:
    using TNameCheck = std::function<bool(const QString&)>;

    // param: the parameter edited, or nullptr for a new one.
    TfrmEditComplParam(TTavkaWorkspace& workspace, const TComplexParam* param, TNameCheck nameInUse,
                       QWidget* parent = nullptr);
    ~TfrmEditComplParam() override;

    // A new parameter (param empty) is created after OK; an existing one is
    // changed itself. True on OK.
    static bool EditParam(TTavkaWorkspace& workspace, std::unique_ptr<TComplexParam>& param, bool isNew,
                          TNameCheck nameInUse, QWidget* parent = nullptr);

    void accept() override;
    // Fills a parameter from the fields (the defaults for empty characters).
    void FillParam(TComplexParam& param) const;

    void MoveRight(); // the selected parameters become the first members
    void MoveLeft();  // the current member goes back to "Все параметры"
    void MoveUp();
    void MoveDown();
    // A new member's length: the longest value of the parameter in the table.
    int LongestValue(const QString& name) const;

    QListWidget* AllParams() const { return FAll; }
    QTreeWidget* MemberList() const { return FMembers; }
    QLineEdit* NameEdit() const { return FName; }
    QLineEdit* AddCharEdit() const { return FAddChar; }
    QLineEdit* ReplaceCharEdit() const { return FReplaceChar; }
    QCheckBox* ReplaceBadCharBox() const { return FReplaceBad; }
    QCheckBox* ChangedSizeBox() const { return FChangedSize; }
    QString PreviewText() const;
    bool CanMoveLeft() const;
    bool CanMoveUp() const;
    bool CanMoveDown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddMemberLine(int at, const QString& name, const QString& length);
    QStringList MemberLines() const;
    void RefreshState();

    TTavkaWorkspace& FWorkspace;
    bool FIsNew = false;
    TNameCheck FNameInUse;
    QListWidget* FAll = nullptr;
    QTreeWidget* FMembers = nullptr;
    QLineEdit* FName = nullptr;
    QLineEdit* FAddChar = nullptr;
    QLineEdit* FReplaceChar = nullptr;
    QCheckBox* FReplaceBad = nullptr;
    QCheckBox* FChangedSize = nullptr;
    QToolButton* FRight = nullptr;
    QToolButton* FLeft = nullptr;
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
    QLabel* FPreview = nullptr;
};
