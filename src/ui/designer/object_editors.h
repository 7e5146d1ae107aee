#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace layout {
class TBarcodeView;
class TMemoView;
class TPictureView;
}

// The editors a double-click opens. They edit copies of the values; the
// designer turns what they hand back into one undoable command.

// The text of a text object, with the parameter list beside it
// (double-click or drag inserts "[Name]"); Ctrl+Enter confirms.
class TMemoEditor : public QDialog
{
    Q_OBJECT

public:
    TMemoEditor(const QString& text, const QStringList& parameters, QWidget* parent = nullptr);
    QString Text() const;
    QPlainTextEdit* Edit() const { return FEdit; }
    QListWidget* Parameters() const { return FParameters; }
    void InsertParameter(const QString& name);

private:
    QPlainTextEdit* FEdit = nullptr;
    QListWidget* FParameters = nullptr;
};

// A barcode: its kind, the parameter it encodes (or a fixed code), check
// digit, human-readable text, rotation, module zoom and automatic size.
// It warns when the parameter's values hold characters the kind cannot
// encode and offers the transliterated form.
class TBarcodeEditor : public QDialog
{
    Q_OBJECT

public:
    // What is wrong with the data for a kind, expression and check digit:
    // the warning (empty: nothing) and the expression that would encode.
    using TDataCheck = std::function<std::pair<QString, QString>(const QString& kind, const QString& expression,
                                                                 bool calcCheckSum)>;
    TBarcodeEditor(const layout::TBarcodeView& barcode, const QStringList& parameters, QWidget* parent = nullptr,
                   TDataCheck dataCheck = {});
    // The attributes the editor sets, as the serializer reads them.
    QList<std::pair<QString, QString>> Attributes() const;

    QComboBox* Kind() const { return FKind; }
    QComboBox* Expression() const { return FExpression; }
    QLabel* DataWarning() const { return FWarning; }
    QPushButton* UseTransliteration() const { return FUseTransliterated; }

private:
    void CheckData();

    bool FTwoDimensional;
    TDataCheck FDataCheck;
    QLabel* FWarning = nullptr;
    QPushButton* FUseTransliterated = nullptr;
    QString FTransliterated;
    QComboBox* FKind = nullptr;
    QComboBox* FExpression = nullptr;
    QLineEdit* FText = nullptr;
    QCheckBox* FCheckSum = nullptr;
    QCheckBox* FShowText = nullptr;
    QComboBox* FRotation = nullptr;
    QDoubleSpinBox* FZoom = nullptr;
    QCheckBox* FAutoSize = nullptr;
};

// A picture: a file embedded in the template, a file linked by name, or a
// parameter naming the file.
class TPictureEditor : public QDialog
{
    Q_OBJECT

public:
    TPictureEditor(const layout::TPictureView& picture, const QStringList& parameters, QWidget* parent = nullptr);
    QList<std::pair<QString, QString>> Attributes() const;
    // The picture file to embed (empty: none chosen).
    const QByteArray& EmbeddedBytes() const { return FBytes; }
    const QString& EmbeddedClass() const { return FClass; }

private:
    QLineEdit* FFileLink = nullptr;
    QComboBox* FExpression = nullptr;
    QByteArray FBytes;
    QString FClass;
};
