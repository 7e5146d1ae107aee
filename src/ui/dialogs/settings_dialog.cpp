/*
 * Edits the program options held by the workspace: display mode, start window, print data folder,
 * and the print journal's place and retention. The constructor builds the controls and fills them
 * through SetupParam. accept checks a server address and only then writes the controls back into
 * the options, reopening the journal when its place changed. Load replaces the options from a
 * chosen file and refills the controls, and Save copies the settings file as it is on disk.
 */
#include "settings_dialog.h"

#include "journal/print_journal.h"

#include "dialog_buttons.h"
#include "file_dialogs.h"
#include "message_service.h"
#include "domain/common/atomic_file.h"
#include "domain/files/localization.h"
#include "domain/files/program_options.h"
#include "workspace/tavka_workspace.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFormLayout>
#include <QSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Each radio button's id is its index in items, so button(i) and checkedId map straight to list
// positions; object names are the group name plus that index.
QButtonGroup* RadioGroup(QWidget* parent, QVBoxLayout* layout, const QString& caption, const QString& name,
                         const QStringList& items)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        radio->setObjectName(name + QString::number(i));
        group->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    layout->addWidget(box);
    return group;
}

// Loading and saving the settings file use the same XML filter and default extension.
TFileDialogRequest SettingsFileRequest()
{
    TFileDialogRequest request;
    request.DefaultExt = QStringLiteral("xml");
    request.Filter = _("Параметры программы|*.xml");
    return request;
}

} // namespace

TfrmSetting::TfrmSetting(TTavkaWorkspace& workspace, QWidget* parent)
    : QDialog(parent)
    , FWorkspace(workspace)
{
    setObjectName(QStringLiteral("frmSetting"));
    setWindowTitle(_("Параметры программы"));
    auto* layout = new QVBoxLayout(this);
    FDisplayMode = RadioGroup(this, layout, _("Режим отображения"), QStringLiteral("rgDisplayMode"),
                              {_("Нормальный"), _("Встраиваемая система")});
    FStartWindow = RadioGroup(this, layout, _("Активное окно после старта программы"), QStringLiteral("rgStartWindow"),
                              {_("Редактор шаблона"), _("Данные для печати")});

    auto* folderBox = new QGroupBox(_("Папка для хранения данных для печати"), this);
    folderBox->setObjectName(QStringLiteral("gbPrintDataFolder"));
    auto* folderLayout = new QHBoxLayout(folderBox);
    FFolder = new QLineEdit(folderBox);
    FFolder->setObjectName(QStringLiteral("edPrintDataFolder"));
    FFolder->setAccessibleName(_("Папка для хранения данных для печати"));
    FFolder->setReadOnly(true);
    FFolder->setMinimumWidth(320);
    auto* choose = new QToolButton(folderBox);
    choose->setObjectName(QStringLiteral("btnSelectPrintDataFolder"));
    choose->setText(QStringLiteral("..."));
    choose->setAccessibleName(_("Укажите папку для хранения данных для печати"));
    folderLayout->addWidget(FFolder, 1);
    folderLayout->addWidget(choose);
    layout->addWidget(folderBox);

    auto* journalBox = new QGroupBox(_("Журнал печати"), this);
    journalBox->setObjectName(QStringLiteral("gbPrintJournal"));
    auto* journalLayout = new QFormLayout(journalBox);
    FJournalPlace = new QLineEdit(journalBox);
    FJournalPlace->setObjectName(QStringLiteral("edJournalDatabase"));
    // The placeholder shows the options' journal file while the field is empty.
    FJournalPlace->setPlaceholderText(workspace.OptionProgram().GetJournalFile());
    // Rich text: the tooltip wraps instead of running off the screen.
    FJournalPlace->setToolTip(QStringLiteral("<p>") +
        _("Пусто: файл PrintJournal.sqlite в папке настроек. Общий журнал цеха: postgresql://пользователь@сервер/база (пароль — в ~/.pgpass). off: журнал не вести.").toHtmlEscaped() +
        QStringLiteral("</p>"));
    FJournalPlace->setAccessibleName(_("Где хранить журнал печати"));
    journalLayout->addRow(_("Где хранить:"), FJournalPlace);
    FJournalDays = new QSpinBox(journalBox);
    FJournalDays->setObjectName(QStringLiteral("edJournalDays"));
    // Retention runs from 1 to 36500 days; SetupParam puts 730 here when the stored value is zero
    // or negative.
    FJournalDays->setRange(1, 36500);
    FJournalDays->setAccessibleName(_("Сколько дней хранить запуски печати"));
    FJournalDays->setToolTip(_("Сколько дней хранить запуски печати"));
    journalLayout->addRow(_("Хранить дней:"), FJournalDays);
    layout->addWidget(journalBox);

    auto* buttons = new QHBoxLayout;
    auto* load = new QPushButton(_("Загрузить"), this);
    load->setObjectName(QStringLiteral("btnLoadParam"));
    auto* save = new QPushButton(_("Сохранить"), this);
    save->setObjectName(QStringLiteral("btnSaveParam"));
    buttons->addWidget(load);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    AddDialogButtons(this, layout, QString(), buttons);
    // The dialog takes exactly the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(choose, &QToolButton::clicked, this, &TfrmSetting::btnSelectPrintDataFolderClick);
    connect(load, &QPushButton::clicked, this, &TfrmSetting::btnLoadParamClick);
    connect(save, &QPushButton::clicked, this, &TfrmSetting::btnSaveParamClick);
    // The controls are filled last, once every group and field that SetupParam touches exists.
    SetupParam();
}

bool TfrmSetting::EditParam(TTavkaWorkspace& workspace, QWidget* parent)
{
    TfrmSetting dialog(workspace, parent);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmSetting::SetupParam()
{
    const TOprionProgram& options = FWorkspace.OptionProgram();
    // Id 1 is the second caption, so embedded mode checks the second button, and any
    // FActiveTabWindow other than 1 falls back to the first window.
    FDisplayMode->button(options.FEmbeddedMode ? 1 : 0)->setChecked(true);
    QAbstractButton* start = FStartWindow->button(options.FActiveTabWindow == 1 ? 1 : 0);
    start->setChecked(true);
    FFolder->setText(options.FPrintDataDefaultFolder);
    FJournalPlace->setText(options.FJournalDatabase);
    FJournalDays->setValue(options.FJournalDays > 0 ? options.FJournalDays : 730);
}

void TfrmSetting::accept()
{
    // A server's address is checked here, where it can be put right.
    const QString place = FJournalPlace->text().trimmed();
    // Only a place starting with "postgres", in any case, is parsed as a server address; any other
    // text is stored trimmed without a check.
    if (place.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive)) {
        TPostgresAddress address;
        QString reason;
        if (!ParsePostgresUri(place, address, &reason)) {
            // The reason names an option libpq does not know.
            TDialogs::ErrBox(QUrl(place).password().isEmpty()
                                 ? _("Адрес журнала печати не подходит (%s): нужен вид postgresql://пользователь@сервер/база", {reason})
                                 : _("Пароль в адрес журнала печати не пишут: он хранился бы открытым текстом. Храните его в ~/.pgpass."));
            FJournalPlace->setFocus();
            return;
        }
    }
    TOprionProgram& options = FWorkspace.OptionProgram();
    // The new place is stored before ReopenJournal runs, and only when it differs, so OK with the
    // same place leaves the open journal alone.
    if (options.FJournalDatabase != place) {
        options.FJournalDatabase = place;
        FWorkspace.ReopenJournal();
    }
    options.FJournalDays = FJournalDays->value();
    options.FEmbeddedMode = FDisplayMode->checkedId() == 1;
    // This is the same index mapping as in SetupParam; any id other than 1 gives 0.
    options.FActiveTabWindow = FStartWindow->checkedId() == 1 ? 1 : 0;
    options.FPrintDataDefaultFolder = FFolder->text();
    QDialog::accept();
}

void TfrmSetting::btnSelectPrintDataFolderClick()
{
    // Qt's own folder dialog starts at the current folder; cancelling returns an empty string and
    // keeps the field as it was.
    const QString folder = QFileDialog::getExistingDirectory(this, _("Укажите папку для хранения данных для печати"),
                                                             FFolder->text(), QFileDialog::DontUseNativeDialog);
    if (!folder.isEmpty())
        FFolder->setText(folder);
}

void TfrmSetting::btnLoadParamClick()
{
    const QString file = ChooseFileName(SettingsFileRequest(), false, this);
    if (file.isEmpty())
        return;
    // After loading through the workspace, every control is refilled from the options, so anything
    // changed in the dialog before is replaced.
    FWorkspace.RunPersonsAction([&] { FWorkspace.LoadSettingsFile(file); });
    SetupParam();
}

void TfrmSetting::btnSaveParamClick()
{
    const QString target = ChooseFileName(SettingsFileRequest(), true, this, QStringLiteral("TavkaSettings.xml"));
    if (target.isEmpty())
        return;
    // The settings file as it is on disk (options changed in this run are
    // written when the program ends).
    const QString source = FWorkspace.OptionProgram().GetTavkaFileSettings();
    QByteArray bytes;
    QString error;
    // Checking for the file first gives this specific message instead of a generic read error.
    if (!QFileInfo(source).isFile()) {
        TDialogs::ErrBox(_("Файл настроек %s ещё не записан: он появится после первого закрытия программы", {source}));
        return;
    }
    // The file is read whole and written to the target with WriteFileAtomically; one message
    // covers a failure at either step, using that step's error text.
    if (!ReadWholeFile(source, bytes, &error) || !WriteFileAtomically(target, bytes, &error))
        TDialogs::ErrBox(_("Не удалось сохранить файл настроек %s: %s", {target, error}));
}
