#pragma once

#include <QDialog>
#include <QString>

// "О программе": the program's name, version and build date.
class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);
};

// The program file's version and its date in the short date format.
void Get_InfoSistem(QString& version, QString& date);
