/*
 * Lets the person confirm or change the code page and the delimiter a CSV or text file is read
 * with, while a table shows its first rows read with that pair. The constructor fills two combo
 * boxes, each item carrying its raw value as data, and connects both of them to RefreshPreview.
 * RefreshPreview rebuilds the table from Format(), which joins the combos' current data with the
 * found quoting flag through CsvFormatOf. Choose runs the dialog modally and writes the format
 * back only on acceptance. The dialog keeps a reference to the caller's bytes, so they must
 * outlive it.
 */
#include "text_import_dialog.h"

#include "dialog_buttons.h"
#include "domain/files/code_pages.h"
#include "domain/files/localization.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A code page as a person knows it.
QString CodePageCaption(const QByteArray& name)
{
    // Each known name is paired with a kind text, which is passed through _ only when a caption is
    // built. For example "UTF-8" becomes "UTF-8 (kind)" in the current language.
    struct TKnown { const char* Name; const char* Kind; };
    static const TKnown known[] = {
        {"UTF-8", N_("Юникод")},
        {"UTF-16LE", N_("Юникод")},
        {"UTF-16BE", N_("Юникод")},
        {"windows-1251", N_("кириллица, Windows")},
        {"IBM866", N_("кириллица, DOS")},
        {"KOI8-R", N_("кириллица, KOI8")},
        {"windows-1252", N_("западноевропейская")},
        {"windows-1250", N_("центральноевропейская")},
        {"windows-1257", N_("балтийская")},
        {"windows-1258", N_("вьетнамская")},
    };
    // This is a linear, exact, case-sensitive byte comparison, so "utf-8" does not match "UTF-8"
    // and is shown as a bare name.
    for (const TKnown& entry : known) {
        if (name == entry.Name)
            return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(name), _(QString::fromUtf8(entry.Kind)));
    }
    // Any name outside the table is shown as it stands, with no kind.
    return QString::fromLatin1(name);
}

QString DelimiterCaption(char delimiter)
{
    switch (delimiter) {
    case ';': return _("точка с запятой «;»");
    case ',': return _("запятая «,»");
    case '\t': return _("табуляция");
    case '|': return _("вертикальная черта «|»");
    // Any other delimiter is shown as its own single character.
    default: return QString(QLatin1Char(delimiter));
    }
}

} // namespace

TTextImportDialog::TTextImportDialog(const QString& fileName, const QByteArray& bytes, const TCsvFormat& found, QWidget* parent)
    : QDialog(parent)
    , FBytes(bytes)
    , FFound(found)
{
    setObjectName(QStringLiteral("frmTextImport"));
    setWindowTitle(_("Загрузка файла %s", {fileName}));
    auto* layout = new QVBoxLayout(this);

    FFoundText = new QLabel(_("Найдено в файле: кодировка %s, разделитель — %s. Если текст ниже читается неверно, выберите другие.",
                              {CodePageCaption(found.CodePage), DelimiterCaption(found.Delimiter)}),
                            this);
    FFoundText->setObjectName(QStringLiteral("lblFound"));
    FFoundText->setWordWrap(true);
    layout->addWidget(FFoundText);

    auto* form = new QFormLayout;
    FCodePage = new QComboBox(this);
    FCodePage->setObjectName(QStringLiteral("cbCodePage"));
    QList<QByteArray> codePages = TCodePages::ChoosableCodePages();
    // The found code page is put first when it is not among the choosable ones, so the findData
    // below finds it and the combo opens on the file's own code page.
    if (!codePages.contains(found.CodePage))
        codePages.prepend(found.CodePage);
    for (const QByteArray& name : codePages)
        FCodePage->addItem(CodePageCaption(name), name);
    FCodePage->setCurrentIndex(FCodePage->findData(found.CodePage));
    form->addRow(_("&Кодировка:"), FCodePage);

    FDelimiter = new QComboBox(this);
    FDelimiter->setObjectName(QStringLiteral("cbDelimiter"));
    // Each delimiter is stored as an int inside the QVariant, so findData below and the toInt in
    // Format compare and restore the same char.
    for (char delimiter : kCsvDelimiters)
        FDelimiter->addItem(DelimiterCaption(delimiter), QVariant(static_cast<int>(delimiter)));
    FDelimiter->setCurrentIndex(FDelimiter->findData(QVariant(static_cast<int>(found.Delimiter))));
    form->addRow(_("&Разделитель:"), FDelimiter);
    layout->addLayout(form);

    auto* caption = new QLabel(_("&Первые строки:"), this);
    layout->addWidget(caption);
    FPreview = new QTableWidget(this);
    FPreview->setObjectName(QStringLiteral("tblPreview"));
    FPreview->setAccessibleName(_("Первые строки"));
    FPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FPreview->setSelectionMode(QAbstractItemView::NoSelection);
    FPreview->verticalHeader()->setVisible(false);
    caption->setBuddy(FPreview);
    layout->addWidget(FPreview, 1);

    const TDialogButtons buttons = AddDialogButtons(this, layout, _("Загрузить"));
    (void)buttons;
    // These connections are made after both current indexes are set, so filling the combos does
    // not trigger a preview; the explicit call below does the first fill.
    connect(FCodePage, &QComboBox::currentIndexChanged, this, &TTextImportDialog::RefreshPreview);
    connect(FDelimiter, &QComboBox::currentIndexChanged, this, &TTextImportDialog::RefreshPreview);
    RefreshPreview();
    resize(720, 420);
    FCodePage->setFocus();
}

TCsvFormat TTextImportDialog::Format() const
{
    // The format is rebuilt from the bytes on every call. Quoted always comes from the found
    // format, since the dialog offers no choice for it.
    return CsvFormatOf(FBytes, FCodePage->currentData().toByteArray(), static_cast<char>(FDelimiter->currentData().toInt()),
                       FFound.Quoted);
}

void TTextImportDialog::RefreshPreview()
{
    // The first row becomes the column header and the rows after it are the records, at most
    // kPreviewRecords of them.
    const std::vector<QStringList> rows = CsvPreviewRows(FBytes, Format(), kPreviewRecords);
    FPreview->clear();
    // A file of thousands of columns shows its first ones.
    constexpr int kColumns = 100;
    // For example, a file with 250 columns shows its first 100, and record cells beyond the
    // header's width are skipped by the loop below.
    const QStringList header = rows.empty() ? QStringList() : rows.front().mid(0, kColumns);
    FPreview->setColumnCount(static_cast<int>(header.size()));
    FPreview->setHorizontalHeaderLabels(header);
    // The header row is not a table row, so 11 rows read give 10 table rows, and no rows at all
    // give none.
    FPreview->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        // A record shorter than the header leaves its last cells empty, and a longer one is cut
        // off at the header's width.
        for (int c = 0; c < rows[r].size() && c < header.size(); ++c)
            FPreview->setItem(static_cast<int>(r) - 1, c, new QTableWidgetItem(rows[r][c]));
    }
    FPreview->resizeColumnsToContents();
}

bool TTextImportDialog::Choose(const QString& fileName, const QByteArray& bytes, TCsvFormat& format, QWidget* parent)
{
    TTextImportDialog dialog(fileName, bytes, format, parent);
    // When the dialog is cancelled, format is left as the caller passed it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    format = dialog.Format();
    return true;
}
