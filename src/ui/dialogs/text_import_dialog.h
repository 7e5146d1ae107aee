#pragma once

#include "domain/files/csv_reader.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;

// "Загрузка файла": a CSV or text file the person loads. The code page
// and the delimiter found in it are chosen, with its first rows as the
// table will take them; changing either shows the rows anew.
class TTextImportDialog : public QDialog
{
    Q_OBJECT

public:
    TTextImportDialog(const QString& fileName, const QByteArray& bytes, const TCsvFormat& found, QWidget* parent = nullptr);
    TCsvFormat Format() const;

    // Shows the dialog; false when cancelled (format unchanged).
    static bool Choose(const QString& fileName, const QByteArray& bytes, TCsvFormat& format, QWidget* parent);

    // The records the preview shows below the header.
    static constexpr int kPreviewRecords = 10;

private:
    void RefreshPreview();

    const QByteArray& FBytes;
    TCsvFormat FFound;
    QComboBox* FCodePage = nullptr;
    QComboBox* FDelimiter = nullptr;
    QLabel* FFoundText = nullptr;
    QTableWidget* FPreview = nullptr;
};
