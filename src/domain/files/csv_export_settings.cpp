/*
 * Reads and writes the CSV export settings XML file. Loading builds a fresh TCsvExportSettings and
 * hands it over only once the whole file was read, so an unreadable or foreign file leaves the
 * caller's settings as they were. Saving writes every field with concrete values.
 */
#include "csv_export_settings.h"

#include "xml_values.h"
#include "../common/atomic_file.h"

namespace {

const QString kFileFormat = QStringLiteral("CSV Export Settings");

} // namespace

TCsvSettingsRead LoadCsvExportSettings(const QString& fileName, TCsvExportSettings& settings, QString* error)
{
    QByteArray bytes;
    pugi::xml_document document;
    if (!ReadWholeFile(fileName, bytes, error) || !ParseXml(document, bytes, error))
        return csrUnreadable;
    const pugi::xml_node root = document.document_element();
    // A well-formed XML file with another FileFormat is told apart from an unreadable one.
    if (XmlText(root, "FileFormat") != kFileFormat)
        return csrNotSettings;
    TCsvExportSettings read;
    read.Delimiter = XmlText(root, "FieldDelimeter", QStringLiteral(","));
    if (root.child("ExportFile"))
        read.ExportFile = XmlText(root, "ExportFile");
    for (pugi::xml_node field = root.child("FiledSettings").child("Field"); field; field = field.next_sibling("Field")) {
        TCsvExportSettings::TField item;
        item.Name = XmlText(field, "Name");
        if (field.child("Visible")) {
            // T/Y or F/N; anything else keeps the column's own visibility.
            const QString text = XmlText(field, "Visible");
            // The text is read with both defaults; they agree only when the text itself decides
            // the value, so an unknown word leaves Visible empty.
            if (const bool value = ReadXmlBool(text, true); value == ReadXmlBool(text, false))
                item.Visible = value;
        }
        if (field.child("Index")) {
            bool number = false;
            const int index = XmlText(field, "Index").trimmed().toInt(&number);
            // Text that is not a whole number leaves Index empty.
            if (number)
                item.Index = index;
        }
        read.Fields.push_back(std::move(item));
    }
    settings = std::move(read);
    return csrRead;
}

bool SaveCsvExportSettings(const QString& fileName, const TCsvExportSettings& settings, QString* error)
{
    pugi::xml_document document;
    pugi::xml_node root = NewXmlDocument(document, "Document");
    WriteXmlText(root, "FileFormat", kFileFormat);
    WriteXmlText(root, "FieldDelimeter", settings.Delimiter);
    // An absent ExportFile is written as empty text; the element is then present, so loading this
    // file sets ExportFile to that empty text.
    WriteXmlText(root, "ExportFile", settings.ExportFile.value_or(QString()));
    pugi::xml_node fields = root.append_child("FiledSettings");
    for (const TCsvExportSettings::TField& item : settings.Fields) {
        pugi::xml_node field = fields.append_child("Field");
        WriteXmlText(field, "Name", item.Name);
        // Absent values become true and 0, so a reloaded file gives every field a set Visible and
        // Index.
        WriteXmlBool(field, "Visible", item.Visible.value_or(true));
        WriteXmlInt(field, "Index", item.Index.value_or(0));
    }
    return WriteFileAtomically(fileName, XmlDocumentBytes(document), error);
}
