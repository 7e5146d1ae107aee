/*
 * A dialog that edits one printer's label output setup. Choosing a printer loads the setup the
 * workspace keeps for it into the fields. The language combo enables the printer-language rows
 * only when the language is not the system driver. Setup reads the fields back into a
 * layout::TLabelPrinterSetup. Refusal checks the address before both the test print and Save, and
 * Save hands the setup to the workspace under the chosen printer's name.
 */
#include "label_printer_dialog.h"

#include "domain/files/localization.h"
#include "layout/printer_service.h"
#include "layout/raw_transport.h"
#include "ui/dialogs/decimal_spin_box.h"
#include "ui/dialogs/wrapped_text_room.h"
#include "ui/dialogs/message_service.h"
#include "workspace/output_messages.h"
#include "workspace/tavka_workspace.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

// The label size is kept only to pass to the test print. Every widget is parented to the dialog or
// to one of its row containers, so Qt deletes them with it.
TLabelPrinterDialog::TLabelPrinterDialog(TTavkaWorkspace& workspace, const QString& printer, double labelWidthMm,
                                         double labelHeightMm, QWidget* parent)
    : QDialog(parent)
    , FWorkspace(workspace)
    , FLabelWidthMm(labelWidthMm)
    , FLabelHeightMm(labelHeightMm)
{
    setObjectName(QStringLiteral("frmLabelPrinter"));
    setWindowTitle(_("Принтер этикеток"));
    auto* layout = new QVBoxLayout(this);
    auto* how = new QLabel(_("Принтеру этикеток можно отправлять тавку на его собственном языке: каждая тавка рисуется точками его головки, штрихкоды ложатся на целые точки, кириллица печатается как в конструкторе."), this);
    how->setWordWrap(true);
    layout->addWidget(how);

    auto* form = new QFormLayout;
    FPrinters = new QComboBox(this);
    FPrinters->setObjectName(QStringLiteral("cbLabelPrinter"));
    FPrinters->setAccessibleName(_("Принтер"));
    FPrinters->addItems(layout::TPrinterService::Printers());
    // An empty printer argument falls back to the system's current printer. A name that is not in
    // the list gives -1 from findText, and the first entry is chosen instead.
    const int current = FPrinters->findText(printer.isEmpty() ? layout::TPrinterService::CurrentPrinter() : printer);
    FPrinters->setCurrentIndex(current >= 0 ? current : 0);
    form->addRow(_("Принтер:"), FPrinters);

    FLanguage = new QComboBox(this);
    FLanguage->setObjectName(QStringLiteral("cbPrinterLanguage"));
    FLanguage->setAccessibleName(_("Язык принтера"));
    // Each item's data holds the enum as an int. Setup casts it back, and ShowPrinter finds the
    // row for a stored language through findData.
    FLanguage->addItem(_("Драйвер системы печати"), static_cast<int>(layout::TPrinterLanguage::SystemDriver));
    FLanguage->addItem(QStringLiteral("ZPL"), static_cast<int>(layout::TPrinterLanguage::Zpl));
    // The tooltip indexes 1 and 2 depend on the order of the addItem calls around them.
    FLanguage->setItemData(1, _("Zebra и совместимые"), Qt::ToolTipRole);
    FLanguage->addItem(QStringLiteral("TSPL"), static_cast<int>(layout::TPrinterLanguage::Tspl));
    FLanguage->setItemData(2, _("TSC и совместимые"), Qt::ToolTipRole);
    form->addRow(_("Язык:"), FLanguage);

    FDpi = new QComboBox(this);
    FDpi->setObjectName(QStringLiteral("cbPrinterDpi"));
    FDpi->setAccessibleName(_("Разрешение"));
    for (int dpi : layout::kDpiChoices)
        FDpi->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
    form->addRow(_("Разрешение:"), FDpi);

    FDarkness = new QSpinBox(this);
    FDarkness->setObjectName(QStringLiteral("edDarkness"));
    FDarkness->setAccessibleName(_("Плотность печати"));
    // The minimum of -1 shows the special text and stands for the printer's own darkness. The
    // maximum is set per language in LanguageChanged.
    FDarkness->setMinimum(-1);
    FDarkness->setSpecialValueText(_("как настроен принтер"));
    form->addRow(_("Плотность печати:"), FDarkness);

    FSpeed = new QSpinBox(this);
    FSpeed->setObjectName(QStringLiteral("edSpeed"));
    FSpeed->setAccessibleName(_("Скорость"));
    // Zero is the bottom of the range, so zero shows the special text and leaves the printer's
    // configured speed.
    FSpeed->setRange(0, layout::kMaxSpeed);
    FSpeed->setSpecialValueText(_("как настроен принтер"));
    FSpeed->setSuffix(_(" дюйм/с"));
    form->addRow(_("Скорость:"), FSpeed);

    auto* media = new QWidget(this);
    auto* mediaLayout = new QHBoxLayout(media);
    mediaLayout->setContentsMargins(0, 0, 0, 0);
    FMedia = new QComboBox(media);
    FMedia->setObjectName(QStringLiteral("cbMedia"));
    FMedia->setAccessibleName(_("Носитель"));
    FMedia->addItem(_("этикетки с зазором"), static_cast<int>(layout::TLabelMedia::Gap));
    FMedia->addItem(_("чёрная метка"), static_cast<int>(layout::TLabelMedia::BlackMark));
    FMedia->addItem(_("непрерывная лента"), static_cast<int>(layout::TLabelMedia::Continuous));
    FGap = new TDecimalSpinBox(media);
    FGap->setObjectName(QStringLiteral("edGap"));
    FGap->setAccessibleName(_("Зазор или метка, мм"));
    FGap->setRange(0, layout::kMaxGapMm);
    FGap->setDecimals(1);
    FGap->setSingleStep(0.5);
    FGap->setSuffix(_(" мм"));
    mediaLayout->addWidget(FMedia, 1);
    mediaLayout->addWidget(FGap);
    form->addRow(_("Носитель:"), media);

    auto* after = new QWidget(this);
    auto* afterLayout = new QHBoxLayout(after);
    afterLayout->setContentsMargins(0, 0, 0, 0);
    FAfter = new QComboBox(after);
    FAfter->setObjectName(QStringLiteral("cbAfterLabel"));
    FAfter->setAccessibleName(_("После этикетки"));
    FAfter->addItem(_("отрыв"), static_cast<int>(layout::TAfterLabel::TearOff));
    FAfter->addItem(_("отделение подложки"), static_cast<int>(layout::TAfterLabel::Peel));
    FAfter->addItem(_("отрезать"), static_cast<int>(layout::TAfterLabel::Cut));
    FCutEvery = new QSpinBox(after);
    FCutEvery->setObjectName(QStringLiteral("edCutEvery"));
    FCutEvery->setAccessibleName(_("Отрезать каждые N этикеток"));
    // The range starts at 1, so a cut can never be asked for every zero labels.
    FCutEvery->setRange(1, layout::kMaxCutEvery);
    FCutEvery->setPrefix(_("каждые "));
    afterLayout->addWidget(FAfter, 1);
    afterLayout->addWidget(FCutEvery);
    form->addRow(_("После этикетки:"), after);

    FAddress = new QLineEdit(this);
    FAddress->setObjectName(QStringLiteral("edPrinterAddress"));
    FAddress->setAccessibleName(_("Адрес принтера"));
    FAddress->setPlaceholderText(_("через очередь системы печати, или socket://адрес:9100"));
    form->addRow(_("Адрес:"), FAddress);
    layout->addLayout(form);
    // The media and after-label entries are the row containers, so their inner combo and spin box
    // follow the container's enabled state together.
    FLanguageFields = {FDpi, FDarkness, FSpeed, media, after, FAddress};

    auto* print = new QPushButton(_("Печать тестовой этикетки"), this);
    print->setObjectName(QStringLiteral("btnPrintTestLabel"));
    // With autoDefault off, this button does not become the default when it takes the focus, so
    // Enter does not start a test print.
    print->setAutoDefault(false);
    layout->addWidget(print, 0, Qt::AlignLeft);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("LabelPrinterStatus"));
    FStatus->setWordWrap(true);
    layout->addWidget(FStatus);
    layout->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(_("Сохранить"));
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setText(_("Отмена"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);

    // Switching printers reloads every field from that printer's stored setup, so unsaved edits
    // made for the previous printer are dropped.
    connect(FPrinters, &QComboBox::currentIndexChanged, this, &TLabelPrinterDialog::ShowPrinter);
    connect(FLanguage, &QComboBox::currentIndexChanged, this, &TLabelPrinterDialog::LanguageChanged);
    // A gap or mark length means nothing on continuous tape, so the field is disabled for it.
    connect(FMedia, &QComboBox::currentIndexChanged, this, [this] {
        FGap->setEnabled(FMedia->currentData().toInt() != static_cast<int>(layout::TLabelMedia::Continuous));
    });
    connect(FAfter, &QComboBox::currentIndexChanged, this, [this] {
        FCutEvery->setEnabled(FAfter->currentData().toInt() == static_cast<int>(layout::TAfterLabel::Cut));
    });
    connect(print, &QPushButton::clicked, this, &TLabelPrinterDialog::PrintTestLabel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    KeepWrappedTextRoom(this);
    // The first fill has to be done here: the printer's index was set before the connections
    // existed, so no signal delivered it.
    ShowPrinter();
    // With no printers installed, the test print and Save are both disabled and only Cancel
    // remains.
    if (FPrinters->count() == 0) {
        FStatus->setText(_("Ни одного принтера не установлено"));
        print->setEnabled(false);
        buttons->button(QDialogButtonBox::Save)->setEnabled(false);
    }
}

QString TLabelPrinterDialog::Printer() const
{
    return FPrinters->currentText();
}

layout::TLabelPrinterSetup TLabelPrinterDialog::Setup() const
{
    layout::TLabelPrinterSetup setup;
    setup.Language = static_cast<layout::TPrinterLanguage>(FLanguage->currentData().toInt());
    // Under the system driver, the remaining fields are not read, and the setup keeps its
    // default-constructed values for them.
    if (!setup.SpeaksLanguage())
        return setup;
    setup.Dpi = FDpi->currentData().toInt();
    setup.Darkness = FDarkness->value();
    setup.Speed = FSpeed->value();
    setup.Media = static_cast<layout::TLabelMedia>(FMedia->currentData().toInt());
    setup.GapMm = FGap->value();
    setup.After = static_cast<layout::TAfterLabel>(FAfter->currentData().toInt());
    setup.CutEvery = FCutEvery->value();
    setup.Address = FAddress->text().trimmed();
    return layout::Bounded(setup);
}

void TLabelPrinterDialog::ShowPrinter()
{
    const layout::TLabelPrinterSetup known = FWorkspace.LabelPrinterSetup(Printer());
    // The blocker keeps the language change from reaching LanguageChanged through the signal while
    // the fields load. LanguageChanged is then called once directly, and the blocker lasts to the
    // end of the method.
    const QSignalBlocker quiet(FLanguage);
    FLanguage->setCurrentIndex(FLanguage->findData(static_cast<int>(known.Language)));
    LanguageChanged();
    FDpi->setCurrentIndex(FDpi->findData(known.Dpi));
    FDarkness->setValue(known.Darkness);
    FSpeed->setValue(known.Speed);
    FMedia->setCurrentIndex(FMedia->findData(static_cast<int>(known.Media)));
    FGap->setValue(known.GapMm);
    FAfter->setCurrentIndex(FAfter->findData(static_cast<int>(known.After)));
    FCutEvery->setValue(known.CutEvery);
    FAddress->setText(known.Address);
    // By the media and what follows a label alone: the language switches
    // the rows they sit in, so that choosing one later finds them as the
    // media says.
    FGap->setEnabled(known.Media != layout::TLabelMedia::Continuous);
    FCutEvery->setEnabled(known.After == layout::TAfterLabel::Cut);
}

void TLabelPrinterDialog::LanguageChanged()
{
    const auto language = static_cast<layout::TPrinterLanguage>(FLanguage->currentData().toInt());
    // Only ZPL and TSPL count as the printer's own language. The DPI, darkness, speed, media,
    // after-label and address rows are editable only for those two.
    const bool own = language != layout::TPrinterLanguage::SystemDriver;
    for (QWidget* field : FLanguageFields)
        field->setEnabled(own);
    // Each language has its own scale of darkness.
    FDarkness->setMaximum(layout::MaxDarkness(language));
    // The tooltip quotes the same per-language maximum that the spin box has just been given.
    FDarkness->setToolTip(_("от 0 до %d; «как настроен принтер» оставляет его настройку", {layout::MaxDarkness(language)}));
}

QString TLabelPrinterDialog::Refusal() const
{
    const QString address = FAddress->text().trimmed();
    QString host;
    quint16 port = 0;
    // The address is checked only when a printer language is chosen and the field is not empty. An
    // empty address means the system's print queue, as the placeholder text says.
    if (Setup().SpeaksLanguage() && !address.isEmpty() && !layout::ParseSocketAddress(address, host, port))
        return _("Адрес принтера пишется socket://адрес:порт, например socket://192.168.1.50:9100");
    return QString();
}

bool TLabelPrinterDialog::PrintTestLabel()
{
    // The line says this attempt, never an earlier one.
    FStatus->clear();
    // A bad address stops the test print before anything is sent, puts the focus on the address
    // field and reports the message in a box rather than in the status line.
    if (const QString refusal = Refusal(); !refusal.isEmpty()) {
        FAddress->setFocus();
        TDialogs::ErrBox(refusal);
        return false;
    }
    // The test uses the fields as they stand now, not the stored setup, together with the label
    // size given to the constructor.
    const layout::TOutputResult result = FWorkspace.PrintTestLabel(Printer(), Setup(), FLabelWidthMm, FLabelHeightMm);
    // A failure is shown both in the status line, where it stays after the box closes, and in an
    // error box.
    if (!result.Ok) {
        const QString failure = _("Ошибка при печати: %s", {OutputFailureText(result)});
        FStatus->setText(failure);
        TDialogs::ErrBox(failure);
        return false;
    }
    FStatus->setText(_("Тестовая этикетка отправлена на принтер %s", {Printer()}));
    return true;
}

void TLabelPrinterDialog::accept()
{
    // The same address check as the test print keeps the dialog open, so an address that cannot be
    // parsed is never saved.
    if (const QString refusal = Refusal(); !refusal.isEmpty()) {
        FAddress->setFocus();
        TDialogs::ErrBox(refusal);
        return;
    }
    // Into the settings file at once (a failure is said there); the set-up
    // holds for this session either way.
    FWorkspace.SaveLabelPrinterSetup(Printer(), Setup());
    // The dialog closes only after the setup has been handed to the workspace, so the caller
    // reading Printer and Setup afterwards sees what was stored.
    QDialog::accept();
}
