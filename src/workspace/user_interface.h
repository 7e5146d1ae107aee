#pragma once

#include "domain/files/csv_reader.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace layout { class TPreparedReport; }

// The kinds of files the standard open and save dialogs ask for.
enum TTypeFile { tfData, tfShablon, tfZip, tfDbf, tfTxt, tfSheet, tfCsv };

// A request for a file name: the kind of file with its default extension
// and its filter in the program's "Описание|*.ext" form (translated).
struct TFileDialogRequest
{
    TTypeFile Kind = tfData;
    QString DefaultExt;
    QString Filter;
    // The file a save dialog proposes, its folder and name (empty: none).
    QString ProposedFile;
};

// The default extension and filter of a file kind.
TFileDialogRequest GetParamByType(TTypeFile kind);
// What "Загрузить из файла" opens: label data files, text files of that
// form, spreadsheets and CSV files, every kind in its filter.
TFileDialogRequest GetOpenDataFileParam();

// Everything the workspace says to or asks of the person goes through this
// interface. The main window answers with dialogs, batch mode with the log
// and safe defaults, tests with scripted answers.
class TUserInterface
{
public:
    virtual ~TUserInterface() = default;

    // Error box (button "ОК").
    virtual void ErrBox(const QString& text) = 0;
    // Information box.
    virtual void MsgBox(const QString& text) = 0;
    // Yes/No question; true on "Да".
    virtual bool MsgDlgYesNo(const QString& text) = 0;
    // The same where "Да" loses something: "Нет" is offered as the default
    // answer. Nobody to ask: as MsgDlgYesNo.
    virtual bool MsgDlgYesNoDefaultNo(const QString& text) { return MsgDlgYesNo(text); }
    // A question with "Да", "Нет" and "Отмена". Nobody to ask: "Отмена",
    // which drops nothing.
    enum TYesNoCancel { ynYes, ynNo, ynCancel };
    virtual TYesNoCancel MsgDlgYesNoCancel(const QString& text)
    {
        (void)text;
        return ynCancel;
    }
    // A file to open or to save to; empty when the person cancelled.
    virtual QString OpenFileName(const TFileDialogRequest& request) = 0;
    virtual QString SaveFileName(const TFileDialogRequest& request) = 0;
    // Shows prepared labels in the preview (modal); the person prints or
    // exports from there.
    virtual void ShowPreview(const layout::TPreparedReport& report) = 0;

    // A print run is about to load another template in place of the
    // current one: the person may save unsaved changes of the label first.
    // False when they cancelled (the run does not go on). Nobody to ask:
    // true.
    virtual bool MayReplaceShablon() { return true; }

    // A workbook with several sheets: which one to load (its index), -1
    // when the person cancelled. Nobody to ask: the first.
    struct TSheetEntry
    {
        QString Name;
        int Rows = 0; // records: the filled rows below the header
    };
    virtual int ChooseSheet(const QString& fileName, const std::vector<TSheetEntry>& sheets)
    {
        (void)fileName;
        (void)sheets;
        return 0;
    }

    // A CSV or text file the person loads: the code page and delimiter
    // found (format) are shown with the first rows as the table would take
    // them, and the person may change either. False when they cancelled.
    // Nobody to ask: the format found.
    virtual bool ChooseTextFormat(const QString& fileName, const QByteArray& bytes, TCsvFormat& format)
    {
        (void)fileName;
        (void)bytes;
        (void)format;
        return true;
    }

    // How far long work got (done of total); false asks it to stop.
    using TWorkProgress = std::function<bool(qint64 done, qint64 total)>;
    // Runs long work (reading an archive) while the person sees its
    // progress under the title and may cancel it. A window runs the work
    // off its own thread and keeps answering, so the work must not touch
    // the workspace or any window. Answers what the work answered; without
    // a window the work simply runs.
    virtual bool RunLongWork(const QString& title, const std::function<bool(const TWorkProgress&)>& work)
    {
        (void)title;
        return work({});
    }
};
