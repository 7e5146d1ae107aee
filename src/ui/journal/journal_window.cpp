/*
 * Shows the print journal: the newest runs in a tree, and below it the labels of the current run
 * or of a search, drawn through TJournalLabelModel. Picking a run shows its labels only while the
 * search field is empty, so search results stay until the field is cleared. Print, Print to and
 * Export to PDF reprint the selected labels through Reprint, which prepares a report through the
 * workspace, runs the output with a progress window, records it in the journal, and then calls
 * ShowAgain to reload while keeping the search text and the selection. Each journal read goes
 * through FWorkspace.Journal, and any failure is shown in the status line.
 */
#include "journal_window.h"

#include "journal_label_model.h"
#include "domain/common/system_locale.h"
#include "domain/files/localization.h"
#include "journal/print_journal.h"
#include "layout/printer_service.h"
#include "layout/report_output.h"
#include "ui/dialogs/message_service.h"
#include "ui/preview/output_progress.h"
#include "workspace/journal_reprint.h"
#include "workspace/output_messages.h"
#include "workspace/tavka_workspace.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The newest runs the list shows, and the labels a search or a run shows
// at most.
constexpr int kRunsShown = 1000;
constexpr int kLabelsShown = 5000;

// A PDF output shows only its file name; an unknown kind shows the raw target.
QString OutputText(const TJournalRun& run)
{
    if (run.OutputKind == QLatin1String("printer"))
        return _("принтер %s", {run.OutputTarget});
    if (run.OutputKind == QLatin1String("pdf"))
        return _("PDF %s", {QFileInfo(run.OutputTarget).fileName()});
    if (run.OutputKind == QLatin1String("images"))
        return _("рисунки в %s", {run.OutputTarget});
    return run.OutputTarget;
}

} // namespace

TJournalWindow::TJournalWindow(TTavkaWorkspace& workspace, QWidget* parent)
    : QDialog(parent)
    , FWorkspace(workspace)
{
    setObjectName(QStringLiteral("frmPrintJournal"));
    setWindowTitle(_("Журнал печати"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);

    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(_("&Найти:"), this);
    FSearch = new QLineEdit(this);
    FSearch->setObjectName(QStringLiteral("JournalSearch"));
    FSearch->setPlaceholderText(_("код детали, заказ, материал... или отсканируйте штрихкод"));
    FSearch->setAccessibleName(_("Найти тавку в журнале"));
    FSearch->setClearButtonEnabled(true);
    searchLabel->setBuddy(FSearch);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(FSearch, 1);
    layout->addLayout(searchRow);

    // Typing searches after a short pause; a scanner's Enter at once.
    FSearchDelay = new QTimer(this);
    FSearchDelay->setSingleShot(true);
    FSearchDelay->setInterval(300);
    connect(FSearchDelay, &QTimer::timeout, this, [this] { Search(FSearch->text()); });
    // Each keystroke restarts the single-shot timer, so the search runs 300 ms after the last key.
    connect(FSearch, &QLineEdit::textChanged, FSearchDelay, qOverload<>(&QTimer::start));
    connect(FSearch, &QLineEdit::returnPressed, this, [this] {
        // The pending timer is stopped so that Enter does not cause a second search when it fires.
        FSearchDelay->stop();
        Search(FSearch->text());
    });

    auto* splitter = new QSplitter(Qt::Vertical, this);
    FRuns = new QTreeWidget(splitter);
    FRuns->setObjectName(QStringLiteral("JournalRuns"));
    FRuns->setAccessibleName(_("Запуски печати"));
    FRuns->setRootIsDecorated(false);
    FRuns->setUniformRowHeights(true);
    FRuns->setHeaderLabels({_("Время"), _("Кто"), _("Куда"), _("Шаблон"), _("Тавок")});
    connect(FRuns, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // While a search is shown, moving through the runs does not replace its results.
        if (item && FSearch->text().trimmed().isEmpty())
            ShowRun(item->data(0, Qt::UserRole).toLongLong());
    });
    auto* labelsPane = new QWidget(splitter);
    auto* labelsLayout = new QVBoxLayout(labelsPane);
    labelsLayout->setContentsMargins(0, 0, 0, 0);
    FShown = new QLabel(labelsPane);
    FShown->setObjectName(QStringLiteral("JournalShown"));
    labelsLayout->addWidget(FShown);
    FModel = new TJournalLabelModel(this);
    FLabels = new QListView(labelsPane);
    FLabels->setObjectName(QStringLiteral("JournalLabels"));
    FLabels->setAccessibleName(_("Тавки"));
    FLabels->setModel(FModel);
    FLabels->setViewMode(QListView::IconMode);
    FLabels->setIconSize(QSize(TJournalLabelModel::kPictureWidth, TJournalLabelModel::kPictureWidth));
    FLabels->setResizeMode(QListView::Adjust);
    FLabels->setMovement(QListView::Static);
    FLabels->setWordWrap(true);
    FLabels->setSpacing(6);
    FLabels->setUniformItemSizes(true);
    FLabels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    labelsLayout->addWidget(FLabels, 1);
    splitter->addWidget(FRuns);
    splitter->addWidget(labelsPane);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);
    // The reprint buttons follow the selection, which a model reset clears.
    connect(FLabels->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TJournalWindow::UpdateButtons);

    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("JournalStatus"));
    FStatus->setWordWrap(true);
    FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(FStatus);

    auto* buttons = new QDialogButtonBox(this);
    FPrint = buttons->addButton(_("Печать"), QDialogButtonBox::ActionRole);
    FPrint->setObjectName(QStringLiteral("JournalPrint"));
    FPrint->setToolTip(_("Напечатать выбранные тавки ещё раз на принтере их шаблона"));
    FPrintTo = buttons->addButton(_("Печать на..."), QDialogButtonBox::ActionRole);
    FPrintTo->setObjectName(QStringLiteral("JournalPrintTo"));
    FExportPdf = buttons->addButton(_("Экспорт в PDF"), QDialogButtonBox::ActionRole);
    FExportPdf->setObjectName(QStringLiteral("JournalExportPdf"));
    // Other stations and host runs write into the journal while the
    // window is open: F5 reads it again, the search and choice kept.
    QPushButton* refresh = buttons->addButton(_("Обновить"), QDialogButtonBox::ResetRole);
    refresh->setObjectName(QStringLiteral("JournalRefresh"));
    refresh->setShortcut(QKeySequence::Refresh);
    refresh->setToolTip(_("Прочитать журнал печати заново (F5): запуски других рабочих мест и программ"));
    // Buttons that are not auto-default cannot be pressed by the Enter a scanner sends into the
    // search field, so Enter only runs the search.
    refresh->setAutoDefault(false);
    connect(refresh, &QPushButton::clicked, this, &TJournalWindow::ShowAgain);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(_("Закрыть"));
    close->setAutoDefault(false);
    for (QPushButton* button : {FPrint, FPrintTo, FExportPdf})
        button->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FPrint, &QPushButton::clicked, this,
            [this] { PrintTo(QString(), layout::TPrintChoices()); });
    connect(FPrintTo, &QPushButton::clicked, this, &TJournalWindow::PrintWithDialog);
    connect(FExportPdf, &QPushButton::clicked, this, &TJournalWindow::ExportPdf);
    layout->addWidget(buttons);

    resize(1040, 720);
    // Reload selects the first run, which fills the label list through the tree's
    // currentItemChanged handler.
    Reload();
    UpdateButtons();
    FSearch->setFocus();
}

TJournalWindow::~TJournalWindow() = default;

void TJournalWindow::SetStatus(const QString& text)
{
    FStatus->setText(text);
}

QString TJournalWindow::StatusText() const
{
    return FStatus->text();
}

bool TJournalWindow::Reload()
{
    // Both views are emptied first, so a failed read leaves nothing stale on screen.
    FRuns->clear();
    FModel->Clear();
    QString error;
    TPrintJournal* journal = FWorkspace.Journal(&error);
    std::vector<TJournalRun> runs;
    // A null journal and a failed read are reported the same way, and searching is disabled until
    // a read succeeds.
    if (!journal || !journal->Runs(kRunsShown, runs, &error)) {
        SetStatus(_("Журнал печати не читается: %s", {error}));
        FSearch->setEnabled(false);
        return false;
    }
    FSearch->setEnabled(true);
    QSet<qint64> reprints;
    for (const TJournalRun& run : runs) {
        // The ids of reprint runs are passed to the model so it can mark their labels as repeats.
        if (!run.ReprintOf.isEmpty())
            reprints.insert(run.Id);
        QString time = TSystemLocale::DateTime(run.PrintedAt.toLocalTime());
        if (!run.ReprintOf.isEmpty())
            time += u' ' + _("(повтор)");
        // A run of several templates names each, one a line.
        QStringList templates;
        // TemplateFile holds one path per line, and an empty line stands for an unsaved template.
        // For example, "a/x.tpl\n\nb/y.tpl" is listed as x.tpl, the unsaved text, and y.tpl.
        for (const QString& file : run.TemplateFile.split(u'\n'))
            templates.append(file.isEmpty() ? _("новый, не сохранён") : QFileInfo(file).fileName());
        auto* item = new QTreeWidgetItem(FRuns, {time, run.User, OutputText(run), templates.join(QStringLiteral(", ")),
                                                  QString::number(run.LabelCount)});
        // Column 0 keeps the run id, which the currentItemChanged handler and Search read back.
        item->setData(0, Qt::UserRole, run.Id);
        item->setToolTip(2, run.OutputTarget);
        item->setToolTip(3, run.TemplateFile);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    FModel->SetReprintRuns(reprints);
    for (int c = 0; c < FRuns->columnCount(); ++c)
        FRuns->resizeColumnToContents(c);
    if (runs.empty()) {
        FShown->setText(_("В журнале печати пока нет ни одного запуска печати."));
    } else {
        // Making the first run current fires currentItemChanged, which shows that run's labels
        // when the search is empty.
        FRuns->setCurrentItem(FRuns->topLevelItem(0));
    }
    // This status replaces any error text that ShowRun may have set during the selection above.
    SetStatus(_("Запусков печати: %d", {static_cast<int>(runs.size())}));
    return true;
}

void TJournalWindow::ShowLabels(std::vector<TJournalLabel> labels, const QString& what)
{
    layout::TPreparedReport report;
    QString error;
    TPrintJournal* journal = FWorkspace.Journal(&error);
    // The report is built from the labels before they are moved into the model; when it cannot be
    // built, the list is emptied.
    if (!journal || !BuildJournalReport(*journal, labels, report, nullptr, &error)) {
        FModel->Clear();
        SetStatus(_("Журнал печати не читается: %s", {error}));
        return;
    }
    FModel->SetLabels(std::move(labels), std::move(report));
    FShown->setText(what);
    // The model reset has cleared the selection, so this disables the reprint buttons.
    UpdateButtons();
}

void TJournalWindow::ShowRun(qint64 runId)
{
    QString error;
    TPrintJournal* journal = FWorkspace.Journal(&error);
    std::vector<TJournalLabel> labels;
    if (!journal || !journal->LabelsOfRun(runId, labels, &error)) {
        SetStatus(_("Журнал печати не читается: %s", {error}));
        return;
    }
    // The total is counted before the list is cut. For example, 7,200 labels show the first 5,000,
    // and the text gives 7,200 with a note that only the first 5,000 are shown.
    const int all = static_cast<int>(labels.size());
    if (labels.size() > static_cast<size_t>(kLabelsShown))
        labels.resize(kLabelsShown);
    QString what = _("Тавки запуска печати: %d", {all});
    if (all > kLabelsShown)
        what += u' ' + _("(показаны первые %d)", {kLabelsShown});
    ShowLabels(std::move(labels), what);
}

int TJournalWindow::Search(const QString& text)
{
    // Clearing the search goes back to the current run's labels, and the count shown is returned.
    if (text.trimmed().isEmpty()) {
        if (QTreeWidgetItem* run = FRuns->currentItem())
            ShowRun(run->data(0, Qt::UserRole).toLongLong());
        return FModel->Count();
    }
    QString error;
    TPrintJournal* journal = FWorkspace.Journal(&error);
    std::vector<TJournalLabel> labels;
    if (!journal || !journal->Search(text, kLabelsShown, labels, &error)) {
        SetStatus(_("Журнал печати не читается: %s", {error}));
        return 0;
    }
    const int found = static_cast<int>(labels.size());
    QString what = found == 0 ? _("Тавок со значением «%s» в журнале нет", {text.trimmed()})
                              : _("Найдено тавок со значением «%s»: %d, новые первыми", {text.trimmed(), found});
    // The search asks for at most kLabelsShown labels, so reaching the limit may mean there are
    // more; exactly 5,000 also gets the note.
    if (found >= kLabelsShown)
        what += u' ' + _("(показаны первые %d)", {kLabelsShown});
    ShowLabels(std::move(labels), what);
    // One found (a scanned part): it is the one to print.
    if (found == 1)
        FLabels->selectionModel()->select(FModel->index(0), QItemSelectionModel::ClearAndSelect);
    return found;
}

std::vector<qint64> TJournalWindow::ShownLabels() const
{
    std::vector<qint64> ids;
    // The ids are returned in row order, for every label shown, selected or not.
    for (int row = 0; row < FModel->Count(); ++row)
        ids.push_back(FModel->Label(row).Id);
    return ids;
}

std::vector<qint64> TJournalWindow::SelectedLabels() const
{
    // The selected indexes are sorted by row, so labels are reprinted in list order and not in the
    // order they were clicked.
    QModelIndexList rows = FLabels->selectionModel()->selectedIndexes();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<qint64> ids;
    for (const QModelIndex& index : rows)
        ids.push_back(FModel->Label(index.row()).Id);
    return ids;
}

void TJournalWindow::SelectLabels(const std::vector<qint64>& ids)
{
    QItemSelection selection;
    // Each row is tested against the whole id list. Ids that are no longer shown are dropped, and
    // an empty list clears the selection.
    for (int row = 0; row < FModel->Count(); ++row) {
        if (std::find(ids.begin(), ids.end(), FModel->Label(row).Id) != ids.end())
            selection.select(FModel->index(row), FModel->index(row));
    }
    FLabels->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TJournalWindow::UpdateButtons()
{
    const bool any = FLabels->selectionModel()->hasSelection();
    for (QPushButton* button : {FPrint, FPrintTo, FExportPdf})
        button->setEnabled(any);
    // With nothing selected, the status line keeps its earlier text.
    if (any)
        SetStatus(_("Выбрано тавок: %d", {static_cast<int>(SelectedLabels().size())}));
}

bool TJournalWindow::Reprint(const QString& title,
                             const std::function<TReprintOutput(const layout::TPreparedReport&,
                                                                const TTavkaWorkspace::TJournalRunSource&,
                                                                const layout::TProgress&)>& output)
{
    layout::TPreparedReport report;
    TTavkaWorkspace::TJournalRunSource source;
    std::vector<qint64> missing;
    QString error;
    // A report with no pages is also refused, through the same error box.
    if (!FWorkspace.PrepareReprint(SelectedLabels(), report, source, missing, &error) || report.PageCount() == 0) {
        TDialogs::ErrBox(_("Повторная печать невозможна: %s", {error}));
        return false;
    }
    TReprintOutput done;
    // The callback runs inside the progress window with the page count as its range; done carries
    // the journal entry and the success text out of it.
    const layout::TOutputResult result = RunOutputWithProgress(this, title, report.PageCount(), [&](const layout::TProgress& progress) {
        done = output(report, source, progress);
        return done.Result;
    });
    // Only an output that neither failed nor was cancelled is written to the journal.
    if (!result.Ok) {
        TDialogs::ErrBox(_("Ошибка при печати: %s", {OutputFailureText(result)}));
        return false;
    }
    if (result.Cancelled) {
        SetStatus(_("Прервано пользователем"));
        return false;
    }
    // The output is recorded first so that ShowAgain finds the new run, and the status is set last
    // because the reload overwrites it.
    FWorkspace.JournalOutput(report, source, done.Journal);
    ShowAgain();
    SetStatus(done.Done);
    return true;
}

bool TJournalWindow::PrintTo(const QString& chosen, const layout::TPrintChoices& choices)
{
    // The lambda runs inside Reprint before this call returns, so the chosen and choices it
    // captures by reference are still live.
    return Reprint(_("Печать"), [&](const layout::TPreparedReport& report, const TTavkaWorkspace::TJournalRunSource& source,
                                    const layout::TProgress& progress) {
        // Where the labels' template prints (a thermal label on its label
        // printer), in the printer's own language and calibration, as the
        // first print had.
        const QString printer = chosen.isEmpty() ? FWorkspace.ReprintPrinter(source) : chosen;
        QStringList how{FWorkspace.PrinterLanguageText(printer), PrintChoicesText(choices)};
        // Empty parts are removed so the joined text has no stray commas.
        how.removeAll(QString());
        // The result pairs the printer's outcome with the journal's kind, target and settings
        // text, followed by the status message.
        return TReprintOutput{FWorkspace.PrintOnPrinter(report, printer, choices, progress),
                              {QStringLiteral("printer"), printer, how.join(QStringLiteral(", "))},
                              _("Тавки отправлены на принтер %s", {printer})};
    });
}

bool TJournalWindow::ExportPdfTo(const QString& path)
{
    if (!Reprint(_("Экспорт в PDF"), [&](const layout::TPreparedReport& report, const TTavkaWorkspace::TJournalRunSource&,
                                         const layout::TProgress& progress) {
            // The journal records the absolute path, so the entry points to the file whatever
            // folder was current.
            return TReprintOutput{layout::ExportPdf(report, path, QStringLiteral("labels"), progress),
                                  {QStringLiteral("pdf"), QFileInfo(path).absoluteFilePath(), QString()},
                                  _("Записан файл %s", {path})};
        }))
        return false;
    // The folder is remembered only after a successful export, and it becomes the start of the
    // next proposal.
    FLastFolder = QFileInfo(path).absolutePath();
    return true;
}

void TJournalWindow::ShowAgain()
{
    // The reprint is a run of its own: the list shows it, and the search
    // shown finds its labels too.
    const QString text = FSearch->text();
    // The search text and the selection are read before Reload, which clears the model and its
    // selection.
    const std::vector<qint64> selected = SelectedLabels();
    Reload();
    // Reload shows the current run's labels, and a non-empty search then replaces them with fresh
    // results.
    if (!text.trimmed().isEmpty())
        Search(text);
    SelectLabels(selected);
}

void TJournalWindow::PrintWithDialog()
{
    // The dialog opens on the current printer of TPrinterService.
    QPrinter printer(QPrinterInfo::printerInfo(layout::TPrinterService::CurrentPrinter()), QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(_("Печать на..."));
    if (dialog.exec() != QDialog::Accepted)
        return;
    layout::TPrintChoices choices;
    // Only copies, collation and duplex are taken from the dialog into the reprint choices.
    choices.Copies = printer.copyCount();
    choices.Collate = printer.collateCopies();
    choices.Duplex = static_cast<int>(printer.duplex());
    // The printer picked in the dialog is used in place of the template's own printer.
    PrintTo(printer.printerName(), choices);
}

void TJournalWindow::ExportPdf()
{
    const std::vector<qint64> ids = SelectedLabels();
    // A single label proposes a file named after its id, while several share one name. The
    // proposal is placed in the last export folder, or in the home folder before the first export.
    const QString proposed = QDir(FLastFolder.isEmpty() ? QDir::homePath() : FLastFolder).filePath(ids.size() == 1 ? _("тавка-%d.pdf", {static_cast<int>(ids.front())})
                                                                   : _("тавки.pdf"));
    QString path = QFileDialog::getSaveFileName(this, _("Экспорт в PDF"), proposed, _("Документ PDF (*.pdf)"), nullptr,
                                                QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    // A name without the extension gets ".pdf" appended, while ".PDF" in any case is kept as it
    // is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    ExportPdfTo(path);
}
