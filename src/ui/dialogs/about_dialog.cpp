/*
 * Builds the fixed-size about dialog from the application's version string and the date of the
 * program file.
 */
#include "about_dialog.h"

#include "domain/common/system_locale.h"
#include "domain/files/localization.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The date is the program file's last-modified date. When the file path does not exist, the date
// is empty and the dialog shows its caption with no value.
void Get_InfoSistem(QString& version, QString& date)
{
    version = QApplication::applicationVersion();
    const QFileInfo program(QApplication::applicationFilePath());
    date = program.exists() ? TSystemLocale::ShortDate(program.lastModified().date()) : QString();
}

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(_("О программе"));
    QString version;
    QString date;
    Get_InfoSistem(version, date);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(_("ТОРЕЛ-Тавка 10"), this);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(new QLabel(_("Печать тавок: этикеток для деталей мебели из таблицы деталей и шаблона тавки."), this));
    // The %s placeholder is filled from the list that follows it.
    auto* versionLabel = new QLabel(_("Версия: %s", {version}), this);
    versionLabel->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(versionLabel);
    auto* dateLabel = new QLabel(_("Дата сборки: %s", {date}), this);
    dateLabel->setObjectName(QStringLiteral("lblDate"));
    layout->addWidget(dateLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(_("ОК"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
