/*
 * Three modal dialogs each edit one layout object: its text, its barcode or its picture. Each is
 * built from a view of the object and the list of parameter names, and it shows copies of the
 * object's values. After the dialog is accepted, the caller reads the results back: Text(), or
 * Attributes() as name and value strings, plus the embedded bytes and class for a picture. The
 * barcode dialog calls its optional data check each time the kind, expression or check-digit
 * setting changes. It shows the returned warning and a button that swaps in the transliterated
 * expression.
 */
#include "object_editors.h"

#include "ui/dialogs/decimal_spin_box.h"
#include "ui/dialogs/message_service.h"
#include "domain/files/localization.h"
#include "layout/barcodes.h"
#include "layout/layout_objects.h"
#include "layout/layout_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

using namespace layout;

namespace {

// The buttons are parented to the dialog and wired to accept and reject, so the dialog's exec
// result tells the caller whether to read the values back. Their captions go through _ so they
// follow the program's localization and not Qt's own.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(_("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(_("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The box is editable, and its first item is empty for "no parameter"; each parameter follows in
// brackets, so "Price" is offered as "[Price]". Because the box is editable, setCurrentText shows
// the current expression even when it matches no item, so a free expression survives.
QComboBox* ParameterChoice(const QString& current, const QStringList& parameters, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItem(QString());
    for (const QString& name : parameters)
        box->addItem(u'[' + name + u']');
    box->setCurrentText(current);
    return box;
}

} // namespace

// ---- text ---------------------------------------------------------------------

TMemoEditor::TMemoEditor(const QString& text, const QStringList& parameters, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMemoEditor"));
    setWindowTitle(_("Текст"));
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    FEdit = new QPlainTextEdit(splitter);
    FEdit->setObjectName(QStringLiteral("edMemoText"));
    FEdit->setAccessibleName(_("Текст"));
    // Line ends are shown as single LF breaks; Text() turns them back into CR LF, so "A\r\nB"
    // opens as two lines and comes back as "A\r\nB".
    FEdit->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    FParameters = new QListWidget(splitter);
    FParameters->setObjectName(QStringLiteral("lstMemoParameters"));
    FParameters->setAccessibleName(_("Параметры"));
    FParameters->addItems(parameters);
    FParameters->setToolTip(_("Двойной щелчок вставляет параметр в текст"));
    // When the dialog is resized, the text gets three parts of the extra width for each one part
    // the list gets.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(new QLabel(_("Текст; параметры пишутся в квадратных скобках: [Наименование]"), this));
    layout->addWidget(splitter, 1);
    layout->addWidget(OkCancel(this));
    connect(FParameters, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { InsertParameter(item->text()); });
    // Ctrl+Return confirms, because a plain Return in the text inserts a line break.
    auto* confirm = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(confirm, &QShortcut::activated, this, &QDialog::accept);
    resize(560, 320);
}

void TMemoEditor::InsertParameter(const QString& name)
{
    // The bracketed name goes in at the text cursor. Focus then returns to the text, so typing can
    // go on after a double-click in the list.
    FEdit->insertPlainText(u'[' + name + u']');
    FEdit->setFocus();
}

QString TMemoEditor::Text() const
{
    // Lines as the layout keeps them: CR LF.
    return FEdit->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

// ---- barcode ---------------------------------------------------------------------

TBarcodeEditor::TBarcodeEditor(const TBarcodeView& barcode, const QStringList& parameters, QWidget* parent,
                               TDataCheck dataCheck)
    : QDialog(parent)
    , FTwoDimensional(barcode.TwoDimensional())
    , FDataCheck(std::move(dataCheck))
{
    setObjectName(QStringLiteral("frmBarcodeEditor"));
    setWindowTitle(_("Штрихкод"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FKind = new QComboBox(this);
    FKind->setObjectName(QStringLiteral("cbBarType"));
    // The kinds by the names people know; the stored name rides along.
    for (const TBarcodeKind& kind : BarcodeKinds()) {
        // Only kinds with the same dimensionality as the edited barcode are offered, so a linear
        // barcode cannot be turned into a two-dimensional one here, or the reverse.
        if (kind.TwoDimensional == FTwoDimensional)
            FKind->addItem(QString::fromLatin1(kind.Caption), QString::fromLatin1(kind.Name));
    }
    // A stored kind that is not in the list is added with its own name as the caption. The next
    // line then always finds an index, and an unknown kind is saved back unchanged.
    if (FKind->findData(barcode.BarType) < 0)
        FKind->addItem(barcode.BarType, barcode.BarType);
    FKind->setCurrentIndex(FKind->findData(barcode.BarType));
    form->addRow(_("Тип штрихкода"), FKind);
    FExpression = ParameterChoice(barcode.Expression, parameters, this);
    FExpression->setObjectName(QStringLiteral("cbExpression"));
    form->addRow(_("Параметр (выражение)"), FExpression);
    FText = new QLineEdit(barcode.Text, this);
    FText->setObjectName(QStringLiteral("edCode"));
    form->addRow(_("Постоянный код"), FText);
    FCheckSum = new QCheckBox(_("Вычислять контрольную цифру"), this);
    FCheckSum->setChecked(barcode.CalcCheckSum);
    form->addRow(QString(), FCheckSum);
    FShowText = new QCheckBox(_("Показывать текст под штрихами"), this);
    FShowText->setChecked(barcode.ShowText);
    // The text under the bars does not apply to two-dimensional kinds; the box is only disabled,
    // so its stored value is still written back.
    FShowText->setEnabled(!FTwoDimensional);
    form->addRow(QString(), FShowText);
    FRotation = new QComboBox(this);
    FRotation->addItems({QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});
    // The angle is brought into 0..359: -90 gives ((-90 % 360) + 360) % 360 = 270, and 450 gives
    // 90. An angle that matches no item leaves the first item, "0", selected.
    FRotation->setCurrentText(QString::number(((barcode.Rotation % 360) + 360) % 360));
    form->addRow(_("Поворот"), FRotation);
    FZoom = new TDecimalSpinBox(this);
    // A stored zoom outside 0.1..100 is clamped by the spin box, and the clamped value is what
    // Attributes() returns.
    FZoom->setRange(0.1, 100);
    FZoom->setDecimals(2);
    FZoom->setValue(barcode.Zoom);
    form->addRow(_("Масштаб модуля"), FZoom);
    FAutoSize = new QCheckBox(_("Ширина модуля по масштабу (иначе штрихкод заполняет рамку)"), this);
    FAutoSize->setChecked(barcode.AutoSize);
    form->addRow(QString(), FAutoSize);
    layout->addLayout(form);

    FWarning = new QLabel(this);
    FWarning->setObjectName(QStringLiteral("lblDataWarning"));
    FWarning->setWordWrap(true);
    FWarning->setStyleSheet(QStringLiteral("color: #b00000"));
    FWarning->setVisible(false);
    layout->addWidget(FWarning);
    FUseTransliterated = new QPushButton(this);
    FUseTransliterated->setObjectName(QStringLiteral("btnUseTransliteration"));
    // Without auto-default, Enter in the dialog still presses OK and not this button.
    FUseTransliterated->setAutoDefault(false);
    FUseTransliterated->setVisible(false);
    layout->addWidget(FUseTransliterated, 0, Qt::AlignLeft);
    // Replacing the expression fires currentTextChanged, which runs CheckData again for the
    // transliterated text.
    connect(FUseTransliterated, &QPushButton::clicked, this, [this] { FExpression->setCurrentText(FTransliterated); });
    connect(FKind, &QComboBox::currentIndexChanged, this, &TBarcodeEditor::CheckData);
    connect(FExpression, &QComboBox::currentTextChanged, this, &TBarcodeEditor::CheckData);
    connect(FCheckSum, &QCheckBox::toggled, this, &TBarcodeEditor::CheckData);

    layout->addWidget(OkCancel(this));
    // The dialog resizes itself to fit as the warning and the button are shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The check runs once on opening, so a problem with the stored data shows at once; the signals
    // above do not fire while the constructor fills the boxes.
    CheckData();
}

void TBarcodeEditor::CheckData()
{
    // The check gets the kind's stored name (the item data), not its caption. Without a check
    // function, both strings are empty, so the warning and the button stay hidden.
    const auto [warning, transliterated] = FDataCheck
        ? FDataCheck(FKind->currentData().toString(), FExpression->currentText(), FCheckSum->isChecked())
        : std::pair<QString, QString>();
    FWarning->setText(warning);
    FWarning->setVisible(!warning.isEmpty());
    FTransliterated = transliterated;
    FUseTransliterated->setText(_("Кодировать транслитерацию: %s", {transliterated}));
    FUseTransliterated->setVisible(!transliterated.isEmpty());
}

QList<std::pair<QString, QString>> TBarcodeEditor::Attributes() const
{
    // Every value is a string as the serializer reads it; for example, a 270° rotation is written
    // as "270".
    return {
        {QStringLiteral("BarType"), FKind->currentData().toString()},
        {QStringLiteral("Expression"), FExpression->currentText()},
        {QStringLiteral("Text"), FText->text()},
        {QStringLiteral("CalcCheckSum"), FormatBool(FCheckSum->isChecked())},
        {QStringLiteral("ShowText"), FormatBool(FShowText->isChecked())},
        {QStringLiteral("Rotation"), FRotation->currentText()},
        {QStringLiteral("Zoom"), FormatFloat(FZoom->value())},
        {QStringLiteral("AutoSize"), FormatBool(FAutoSize->isChecked())},
    };
}

// ---- picture ----------------------------------------------------------------------

TPictureEditor::TPictureEditor(const TPictureView& picture, const QStringList& parameters, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPictureEditor"));
    setWindowTitle(_("Рисунок"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* embed = new QPushButton(_("Встроить рисунок из файла..."), this);
    embed->setObjectName(QStringLiteral("btnEmbed"));
    // The byte count is that of the picture already embedded in the object.
    auto* embedded = new QLabel(picture.PictureData.isEmpty() ? _("нет встроенного рисунка")
                                                              : _("встроен рисунок (%d байт)", {static_cast<int>(picture.PictureData.size())}),
                                this);
    form->addRow(embed, embedded);
    FFileLink = new QLineEdit(picture.FileLink, this);
    FFileLink->setObjectName(QStringLiteral("edFileLink"));
    form->addRow(_("Файл"), FFileLink);
    FExpression = ParameterChoice(picture.Expression, parameters, this);
    FExpression->setObjectName(QStringLiteral("cbExpression"));
    form->addRow(_("Параметр (выражение)"), FExpression);
    layout->addLayout(form);
    layout->addWidget(new QLabel(_("Файл без папки ищется в папке Pictures рядом с файлом данных."), this));
    layout->addWidget(OkCancel(this));
    // The file is read whole, and QImageReader decides its format. It is taken only when the bytes
    // are not empty, the reader can read it and the format is png, jpeg or bmp. A refused file
    // leaves the previous choice as it was.
    connect(embed, &QPushButton::clicked, this, [this, embedded] {
        const QString file = QFileDialog::getOpenFileName(this, _("Рисунок"), QString(),
                                                          _("Рисунки (*.png *.jpg *.jpeg *.bmp)"), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
        if (file.isEmpty())
            return;
        QFile input(file);
        QByteArray bytes;
        if (input.open(QIODevice::ReadOnly))
            bytes = input.readAll();
        QImageReader reader(file);
        const QByteArray format = reader.format();
        if (bytes.isEmpty() || !reader.canRead() || !(format == "png" || format == "jpeg" || format == "bmp")) {
            TDialogs::ErrBox(_("Файл %s не является рисунком PNG, JPEG или BMP", {file}));
            return;
        }
        FBytes = bytes;
        // The format picks the class name stored with the bytes: png gives "TPngImage", jpeg gives
        // "TJPEGImage", and bmp gives "TBitmap".
        FClass = format == "png" ? QStringLiteral("TPngImage") : (format == "jpeg" ? QStringLiteral("TJPEGImage") : QStringLiteral("TBitmap"));
        embedded->setText(_("встроен рисунок (%d байт)", {static_cast<int>(bytes.size())}));
        // The file link and the expression are cleared, so after embedding the embedded picture is
        // the object's only source, unless one of them is typed again.
        FFileLink->clear();
        FExpression->setCurrentText(QString());
    });
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QList<std::pair<QString, QString>> TPictureEditor::Attributes() const
{
    // Only the link and the expression are returned; an embedded picture is read through
    // EmbeddedBytes() and EmbeddedClass().
    return {{QStringLiteral("FileLink"), FFileLink->text()}, {QStringLiteral("Expression"), FExpression->currentText()}};
}
