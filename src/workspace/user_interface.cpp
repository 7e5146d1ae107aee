/*
 * Builds the file-dialog requests. GetParamByType gives one file kind its default extension and
 * its translated filter. GetOpenDataFileParam starts from the data-file request and appends the
 * text, spreadsheet and CSV filters, each after a '|', so one open dialog offers all four kinds.
 */
#include "user_interface.h"

#include "domain/files/localization.h"

TFileDialogRequest GetParamByType(TTypeFile kind)
{
    TFileDialogRequest request;
    request.Kind = kind;
    switch (kind) {
    case tfData:
        request.DefaultExt = QStringLiteral("tav");
        request.Filter = _("Данные для тавок (.tav)|*.tav");
        break;
    case tfShablon:
        request.DefaultExt = QStringLiteral("tv");
        // Two entries in one filter string: the .tvx entry first, then .tv and .tsb, joined by ";
        // |".
        request.Filter = _("Расширенный шаблон тавки (*.tvx)|*.tvx") + QStringLiteral("; |") +
                         _("Шаблон тавки (*.tv,*.tsb)|*.tv; *.tsb");
        break;
    case tfZip:
        request.DefaultExt = QStringLiteral("zip");
        request.Filter = _("Архив с параметрами тавки (.zip)|*.zip");
        break;
    case tfDbf:
        request.DefaultExt = QStringLiteral("dbf");
        request.Filter = _("Данные для тавок (.dbf)|*.dbf");
        break;
    case tfTxt:
        request.DefaultExt = QStringLiteral("txt");
        request.Filter = _("Данные для тавок (.txt)|*.txt");
        break;
    case tfSheet:
        request.DefaultExt = QStringLiteral("xlsx");
        request.Filter = _("Электронные таблицы (.xlsx, .ods)|*.xlsx; *.ods");
        break;
    case tfCsv:
        request.DefaultExt = QStringLiteral("csv");
        request.Filter = _("Таблицы CSV (.csv)|*.csv");
        break;
    }
    return request;
}

TFileDialogRequest GetOpenDataFileParam()
{
    // Kind and DefaultExt stay those of tfData ("tav"). Only the filter grows: the data filter,
    // then the txt, xlsx/ods and csv filters in that order.
    TFileDialogRequest request = GetParamByType(tfData);
    for (TTypeFile kind : {tfTxt, tfSheet, tfCsv})
        request.Filter += u'|' + GetParamByType(kind).Filter;
    return request;
}
