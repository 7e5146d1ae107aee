/*
 * Exports the rows of the workspace table to a CSV file. A TDataView over the table feeds the
 * grid, and its column filters and sorting decide which records go out and in what order. The grid
 * header's visual order and hidden sections decide the columns. Request gathers these together
 * with the file, the delimiter and the checkboxes, and ExportData hands them to ExportCsv. Column
 * layout, delimiter and file can be saved to and loaded from an XML settings file. The last file
 * saved is remembered in the program options and loaded when the dialog opens, and
 * FIsSettingChange tracks edits since then so that accept can offer to save them.
 */
#include "csv_export_dialog.h"

#include "dialog_buttons.h"
#include "field_position_editor.h"
#include "file_dialogs.h"
#include "form_placement.h"
#include "message_service.h"
#include "universal_selector.h"
#include "domain/files/code_pages.h"
#include "domain/files/csv_export_settings.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "domain/params/param_list.h"
#include "domain/table/csv_export.h"
#include "domain/table/data_column.h"
#include "domain/table/data_table.h"
#include "domain/table/data_view.h"
#include "workspace/tavka_workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// Settings files and CSV files use separate requests, so each file dialog filters its own kind.
TFileDialogRequest SettingsRequest()
{
    TFileDialogRequest request;
    request.DefaultExt = QStringLiteral("xml");
    request.Filter = _("Файл настроек CSV экспорта|*.xml");
    return request;
}

TFileDialogRequest CsvRequest()
{
    TFileDialogRequest request;
    request.DefaultExt = QStringLiteral("csv");
    request.Filter = QStringLiteral("CSV file|*.csv");
    return request;
}

} // namespace

TfrmExportToCSV::TfrmExportToCSV(TTavkaWorkspace& workspace, QWidget* parent)
    : QDialog(parent)
    , FWorkspace(workspace)
    , FRows(std::make_unique<TDataView>(workspace.Table()))
{
    setObjectName(QStringLiteral("frmExportToCSV"));
    setWindowTitle(_("Экспорт данных в CSV"));
    auto* layout = new QVBoxLayout(this);

    auto* fileBox = new QGroupBox(_("Файл для экспорта"), this);
    auto* fileLayout = new QHBoxLayout(fileBox);
    FFile = new QLineEdit(fileBox);
    FFile->setObjectName(QStringLiteral("edExportFile"));
    FFile->setAccessibleName(_("Файл для экспорта"));
    // Typed or chosen with the button.
    connect(FFile, &QLineEdit::textEdited, this, [this] { FIsSettingChange = true; });
    auto* browse = new QToolButton(fileBox);
    browse->setObjectName(QStringLiteral("btnExportFile"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(_("Выбрать файл для экспорта"));
    browse->setAccessibleName(_("Выбрать файл для экспорта"));
    fileLayout->addWidget(FFile, 1);
    fileLayout->addWidget(browse);
    layout->addWidget(fileBox);
    connect(browse, &QToolButton::clicked, this, &TfrmExportToCSV::ChooseExportFile);

    auto* options = new QHBoxLayout;
    auto* delimiterLabel = new QLabel(_("Разделитель столбцов"), this);
    FDelimiter = new QLineEdit(QStringLiteral(";"), this);
    FDelimiter->setObjectName(QStringLiteral("edExportDelimeter"));
    // At most one character is allowed. Request uses only the first character, with ';' when the
    // field is empty.
    FDelimiter->setMaxLength(1);
    FDelimiter->setMaximumWidth(40);
    delimiterLabel->setBuddy(FDelimiter);
    FTitle = new QCheckBox(_("Экспортировать заголовки столбцов"), this);
    FTitle->setObjectName(QStringLiteral("chExportTitle"));
    FTranslate = new QCheckBox(_("Транслитерировать данные"), this);
    FTranslate->setObjectName(QStringLiteral("chbTranslateData"));
    options->addWidget(delimiterLabel);
    options->addWidget(FDelimiter);
    options->addSpacing(16);
    options->addWidget(FTitle);
    options->addSpacing(16);
    options->addWidget(FTranslate);
    options->addStretch(1);
    layout->addLayout(options);
    connect(FDelimiter, &QLineEdit::textEdited, this, [this] { FIsSettingChange = true; });

    auto* settings = new QHBoxLayout;
    auto pushButton = [this, settings](const QString& caption, const char* name) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        // Turned off so these buttons never take over as the dialog's default button when focused.
        button->setAutoDefault(false);
        settings->addWidget(button);
        return button;
    };
    connect(pushButton(_("Настроить таблицу"), "btnSettingField"), &QPushButton::clicked, this,
            &TfrmExportToCSV::SettingField);
    settings->addStretch(1);
    connect(pushButton(_("Загрузить настройки"), "btnLoadSettings"), &QPushButton::clicked, this,
            &TfrmExportToCSV::LoadSettings);
    connect(pushButton(_("Сохранить настройки"), "btnSaveSettings"), &QPushButton::clicked, this,
            [this] { SaveSettings(); });
    layout->addLayout(settings);

    auto* dataBox = new QGroupBox(_("Данные для экспорта"), this);
    auto* dataLayout = new QVBoxLayout(dataBox);
    FGrid = new QTreeView(dataBox);
    FGrid->setObjectName(QStringLiteral("DataView"));
    FGrid->setAccessibleName(_("Данные для экспорта"));
    FGrid->setModel(FRows.get());
    FGrid->setRootIsDecorated(false);
    FGrid->setUniformRowHeights(true);
    FGrid->setAlternatingRowColors(true);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSortingEnabled(true);
    // Column -1 selects no sort column to start with.
    FGrid->sortByColumn(-1, Qt::AscendingOrder);
    FGrid->header()->setSectionsMovable(true);
    FGrid->header()->setStretchLastSection(false);
    FGrid->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    dataLayout->addWidget(FGrid, 1);
    FCount = new QLabel(dataBox);
    FCount->setObjectName(QStringLiteral("lblCount"));
    dataLayout->addWidget(FCount);
    layout->addWidget(dataBox, 1);
    connect(FGrid->header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ShowColumnMenu(FGrid->header()->mapToGlobal(pos), FGrid->header()->logicalIndexAt(pos));
    });
    // Moving a column counts as a change of settings to be offered for saving.
    connect(FGrid->header(), &QHeaderView::sectionMoved, this, [this] { FIsSettingChange = true; });
    // The count follows each filter change of the view.
    connect(FRows.get(), &TDataView::FilterChanged, this, &TfrmExportToCSV::RefreshCount);

    AddDialogButtons(this, layout, _("Экспорт"));

    // The grid starts with the data window's columns as they are.
    const TDataTable& table = workspace.Table();
    // Header sections are addressed by the table's column index. A width of 0 or less keeps the
    // header's default.
    for (int c = 0; c < table.ColumnCount(); ++c) {
        const TDataColumn* column = table.Column(c);
        FGrid->header()->setSectionHidden(c, !column->Visible);
        if (column->Width > 0)
            FGrid->header()->resizeSection(c, column->Width);
    }
    resize(900, 600);
    RefreshCount();
    LoadFormPlacement(this, {}, workspace.OptionProgram().GetFormFileSettings());
    const QString remembered = workspace.OptionProgram().FExportSettingCSV;
    // The remembered settings file is loaded only if it still exists as a file; a missing one is
    // skipped without a message.
    if (!remembered.isEmpty() && QFileInfo(remembered).isFile())
        LoadSettingExport(remembered);
    // Cleared last, so the setup and the loaded settings do not count as user changes.
    FIsSettingChange = false;
}

TfrmExportToCSV::~TfrmExportToCSV()
{
    SaveFormPlacement(this, {}, FWorkspace.OptionProgram().GetFormFileSettings());
    // The rows' view goes before the grid that shows it.
    FGrid->setModel(nullptr);
}

void TfrmExportToCSV::Execute(TTavkaWorkspace& workspace, QWidget* parent)
{
    TfrmExportToCSV dialog(workspace, parent);
    // The export result is not passed to the caller.
    dialog.exec();
}

QHeaderView& TfrmExportToCSV::Header() const
{
    return *FGrid->header();
}

void TfrmExportToCSV::RefreshCount()
{
    // Shows the view's rows left after filtering against all records of the table.
    FCount->setText(_("Записей для экспорта: %d из %d", {FRows->rowCount(), FWorkspace.Table().RecordCount()}));
}

void TfrmExportToCSV::ChooseExportFile()
{
    const QString file = ChooseFileName(CsvRequest(), true, this, FFile->text());
    if (!file.isEmpty())
        FFile->setText(file);
}

void TfrmExportToCSV::SettingField()
{
    const TDataTable& table = FWorkspace.Table();
    QList<TfrmFieldPositionEditor::TColumn> columns;
    // Columns are listed in their current visual order. Those without a caption, or beyond the
    // table's columns, are not offered.
    for (int visual = 0; visual < Header().count(); ++visual) {
        const int logical = Header().logicalIndex(visual);
        if (logical < table.ColumnCount() && !table.Column(logical)->Caption.isEmpty())
            columns.append({table.Column(logical)->Caption, logical});
    }
    // The editor receives the header itself, and a true result only marks the settings as changed.
    if (TfrmFieldPositionEditor::Execute(Header(), columns, this))
        FIsSettingChange = true;
}

bool TfrmExportToCSV::SaveSettings()
{
    const QString file = ChooseFileName(SettingsRequest(), true, this, QStringLiteral("CSVExportSetting"));
    if (file.isEmpty())
        return false;
    const TDataTable& table = FWorkspace.Table();
    TCsvExportSettings settings;
    settings.Delimiter = FDelimiter->text();
    settings.ExportFile = FFile->text();
    // Every column is written in visual order with its caption, visibility and visual position,
    // hidden ones included, so loading can restore the whole layout.
    for (int visual = 0; visual < Header().count(); ++visual) {
        const int logical = Header().logicalIndex(visual);
        if (logical < table.ColumnCount())
            settings.Fields.push_back({table.Column(logical)->Caption, !Header().isSectionHidden(logical), visual});
    }
    QString error;
    if (!SaveCsvExportSettings(file, settings, &error)) {
        TDialogs::ErrBox(_("Не удалось сохранить файл %s: %s", {file, error}));
        return false;
    }
    // Only a successful save becomes the remembered file and clears the change mark.
    FWorkspace.OptionProgram().FExportSettingCSV = file;
    FIsSettingChange = false;
    return true;
}

void TfrmExportToCSV::LoadSettings()
{
    const QString file = ChooseFileName(SettingsRequest(), false, this);
    if (!file.isEmpty())
        LoadSettingExport(file);
}

bool TfrmExportToCSV::LoadSettingExport(const QString& fileName)
{
    TCsvExportSettings settings;
    QString error;
    // Any failure is reported and returns before the grid is touched, leaving the current layout
    // as it was.
    switch (LoadCsvExportSettings(fileName, settings, &error)) {
    case csrNotSettings:
        TDialogs::ErrBox(_("Данный файл не содержит настроек экспорта в CSV"));
        return false;
    case csrUnreadable:
        TDialogs::ErrBox(_("Не удалось прочитать файл %s: %s", {fileName, error}));
        return false;
    case csrRead:
        break;
    }
    const TDataTable& table = FWorkspace.Table();
    // All columns are hidden first, so a column the file does not name stays hidden.
    for (int c = 0; c < Header().count(); ++c)
        Header().setSectionHidden(c, true);
    FDelimiter->setText(settings.Delimiter);
    // The export file is replaced only when the settings carry one, while the delimiter is always
    // replaced.
    if (settings.ExportFile)
        FFile->setText(*settings.ExportFile);
    // Places are applied from the first to the last, so each lands where
    // the file says whatever the order before.
    std::vector<std::pair<int, int>> places; // place, logical column
    std::set<int> named;
    for (const TCsvExportSettings::TField& field : settings.Fields) {
        const TDataColumn* column = table.FindColumnByName(field.Name);
        const int logical = column ? table.IndexOfColumn(column) : -1;
        // Unknown names are skipped, and a column named twice keeps its first entry.
        if (logical < 0 || !named.insert(logical).second)
            continue;
        // A missing visibility hides the column, and a missing position keeps the column where it
        // is.
        Header().setSectionHidden(logical, !field.Visible.value_or(false));
        places.emplace_back(field.Index.value_or(Header().visualIndex(logical)), logical);
    }
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [place, logical] : places)
        Header().moveSection(Header().visualIndex(logical), std::clamp(place, 0, Header().count() - 1));
    // Loaded settings count as unchanged.
    FIsSettingChange = false;
    return true;
}

QString TfrmExportToCSV::ExportPath() const
{
    // A typed name: in the home folder when it names no folder, ".csv"
    // when it has no extension.
    QString path = FFile->text().trimmed();
    if (path.isEmpty())
        return path;
    // E.g. "out" becomes "out.csv" in the home folder, and "data/a.txt" becomes that path under
    // home with its extension kept. cleanPath then removes redundant separators and dots.
    if (QFileInfo(path).isRelative())
        path = QDir::home().filePath(path);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    return QDir::cleanPath(path);
}

TCsvExportRequest TfrmExportToCSV::Request() const
{
    const TDataTable& table = FWorkspace.Table();
    TCsvExportRequest request;
    request.Path = ExportPath();
    request.Delimiter = FDelimiter->text().isEmpty() ? QChar(u';') : FDelimiter->text().at(0);
    request.Header = FTitle->isChecked();
    request.Transliterate = FTranslate->isChecked();
    // Only visible columns are exported, in visual order, named by caption.
    for (int visual = 0; visual < Header().count(); ++visual) {
        const int logical = Header().logicalIndex(visual);
        if (logical < table.ColumnCount() && !Header().isSectionHidden(logical))
            request.Captions.append(table.Column(logical)->Caption);
    }
    request.Records.reserve(static_cast<size_t>(FRows->rowCount()));
    // Each view row is mapped to its table row, so records go out filtered and in the view's
    // current sort order.
    for (int row = 0; row < FRows->rowCount(); ++row)
        request.Records.push_back(FRows->mapToSource(FRows->index(row, 0)).row());
    return request;
}

bool TfrmExportToCSV::ExportData()
{
    // The wait cursor is restored before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TCsvExportResult result = ExportCsv(FWorkspace.Table(), FWorkspace.Params(), Request());
    QApplication::restoreOverrideCursor();
    if (!result.Ok) {
        TDialogs::ErrBox(_("Не удалось записать файл %s: %s", {ExportPath(), result.Error}));
        return false;
    }
    QString message = _("Данные экспортированы в файл %s", {ExportPath()});
    // Values with characters missing from the code page named by TCodePages::AnsiName are still
    // exported, written with '?', and are only reported here.
    if (result.AlteredValues > 0)
        message += QStringLiteral("\n\n") +
                   _("В %d значениях есть знаки, которых нет в кодовой странице %s: они записаны как «?».",
                     {result.AlteredValues, QString::fromLatin1(TCodePages::AnsiName())});
    TDialogs::MsgBox(message);
    return true;
}

void TfrmExportToCSV::accept()
{
    if (FFile->text().trimmed().isEmpty()) {
        TDialogs::ErrBox(_("Выберите файл для экспорта"));
        return;
    }
    // The completed path is written back into the field, so the user sees where the file goes and
    // ExportData reports the same path.
    FFile->setText(ExportPath());
    if (FDelimiter->text().isEmpty()) {
        TDialogs::ErrBox(_("Введите разделитель столбцов"));
        return;
    }
    // Saving is offered when no settings file is remembered yet or the settings have changed. A
    // declined or failed save does not stop the export.
    if ((FWorkspace.OptionProgram().FExportSettingCSV.isEmpty() || FIsSettingChange) &&
        TDialogs::MsgDlgYesNo(_("Сохранить настройки экспорта в файл?")))
        SaveSettings();
    // The dialog closes only after a successful export. On failure it stays open for another try.
    if (ExportData())
        QDialog::accept();
}

void TfrmExportToCSV::ShowColumnMenu(const QPoint& globalPos, int column)
{
    TDataTable& table = FWorkspace.Table();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ExportColumnMenu"));
    // The column is -1 when the click falls outside any section, so only the table-wide entry is
    // offered then.
    if (column >= 0 && column < table.ColumnCount()) {
        const QString caption = table.Column(column)->Caption;
        connect(menu.addAction(_("Фильтр по значениям...")), &QAction::triggered, this,
                [this, column] { ChooseColumnFilter(column); });
        QAction* clear = menu.addAction(_("Снять фильтр колонки"));
        // Filters are keyed by caption. Clearing is enabled only when this column has a filter,
        // and it sets an empty value list.
        clear->setEnabled(FRows->ColumnFilterCaptions().contains(caption));
        connect(clear, &QAction::triggered, this, [this, caption] { FRows->SetColumnFilter(caption, {}); });
        menu.addSeparator();
    }
    connect(menu.addAction(_("Настроить таблицу")), &QAction::triggered, this, &TfrmExportToCSV::SettingField);
    menu.exec(globalPos);
}

void TfrmExportToCSV::ChooseColumnFilter(int column)
{
    const TDataTable& table = FWorkspace.Table();
    const TDataColumn* dataColumn = table.Column(column);
    QStringList values;
    // The current values are preselected, and the filter is replaced only when the choice is
    // confirmed.
    if (ChooseColumnFilterValues(table, dataColumn, FRows->ColumnFilterValues(dataColumn->Caption), values, this))
        FRows->SetColumnFilter(dataColumn->Caption, values);
}
