#pragma once

#include <QString>

#include <optional>
#include <vector>

// The CSV export settings file: which columns are exported and in which
// order, the delimiter and the target file. Root "Document", "FileFormat"
// "CSV Export Settings", "FieldDelimeter", "ExportFile" and "FiledSettings"
// with one "Field" (Name, Visible, Index) per column.
struct TCsvExportSettings
{
    struct TField
    {
        QString Name;
        std::optional<bool> Visible; // nothing: keeps the column's own
        std::optional<int> Index;    // the column's place; nothing: keeps its own
    };

    QString Delimiter = QStringLiteral(",");
    std::optional<QString> ExportFile; // nothing: keeps the current one
    std::vector<TField> Fields;
};

enum TCsvSettingsRead { csrRead, csrNotSettings, csrUnreadable };

// csrNotSettings when the file is XML but not export settings.
TCsvSettingsRead LoadCsvExportSettings(const QString& fileName, TCsvExportSettings& settings, QString* error = nullptr);
bool SaveCsvExportSettings(const QString& fileName, const TCsvExportSettings& settings, QString* error = nullptr);
