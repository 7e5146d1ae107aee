#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QTreeWidget;
class TTavkaWorkspace;

// "Постоянные параметры": the constant parameters as a name/value list,
// edited on a copy of their text; OK hands the new text back.
class TfrmConstantParams : public QDialog
{
    Q_OBJECT

public:
    TfrmConstantParams(TTavkaWorkspace& workspace, const QString& text, QWidget* parent = nullptr);
    ~TfrmConstantParams() override;

    // True on OK; the text is then the edited one.
    static bool ShowConstantParams(TTavkaWorkspace& workspace, QString& text, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QTreeWidget* List() const { return FList; }

    void AddParam();
    void EditCurrent();
    void DeleteCurrent();

private:
    void LoadFromFile();
    void SaveToFile();
    // Names are kept unique: a second row of a name replaces the first.
    void PutRow(const QString& name, const QString& value, int row = -1);
    // The names of every row but one (-1: all).
    QStringList NamesBesides(int row) const;

    TTavkaWorkspace& FWorkspace;
    QTreeWidget* FList = nullptr;
    int FFileEncoding = 0;
};

// "Постоянный параметр": a name and a value.
class TfrmEditPostParam : public QDialog
{
    Q_OBJECT

public:
    // takenNames: the names of the other rows, which the entry may not
    // take (compared without letter case).
    TfrmEditPostParam(const QString& name, const QString& value, bool isNewRecord, const QStringList& takenNames = {},
                      QWidget* parent = nullptr);

    static bool EditParam(QString& name, QString& value, bool isNewRecord, const QStringList& takenNames = {},
                          QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return FName; }
    QLineEdit* ValueEdit() const { return FValue; }
    void accept() override;

private:
    QLineEdit* FName = nullptr;
    QLineEdit* FValue = nullptr;
    bool FNew = false;
    QStringList FTakenNames;
};
