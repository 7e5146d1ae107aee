// The data check before printing: parameters the label names, elements
// outside the label, barcode limits and complex-parameter sizes.

#include "tavka_workspace.h"

#include "user_interface.h"
#include "domain/files/localization.h"
#include "domain/files/log.h"
#include "domain/params/complex_param.h"
#include "domain/params/fixed_param.h"
#include "domain/params/param_list.h"
#include "domain/params/param_text.h"
#include "domain/table/data_table.h"
#include "layout/barcodes.h"
#include "layout/layout_objects.h"
#include "layout/part_sketch.h"
#include "layout/renderer.h"
#include "layout/text_template.h"
#include "layout/units.h"

#include <QLocale>

#include <algorithm>

namespace {

// The name a barcode expression or a bracketed text names: brackets, angle
// brackets and the "TV:" prefix of the transliterated form are not part
// of the parameter's name.
QString NamedParameter(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.front() == u'[' && name.back() == u']')
        name = name.mid(1, name.size() - 2).trimmed();
    if (name.size() >= 2 && name.front() == u'<' && name.back() == u'>')
        name = name.mid(1, name.size() - 2).trimmed();
    if (name.startsWith(QLatin1String("TV:")))
        name = name.mid(3);
    return name;
}

// The text after the first "[" up to the first "]"; false without both.
bool ExtractParametr(const QString& text, QString& name)
{
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open);
    if (open < 0 || close < 0)
        return false;
    name = text.mid(open + 1, close - open - 1);
    return true;
}

bool DigitsOnly(const QString& text)
{
    for (QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return false;
    }
    return true;
}

} // namespace

void TTavkaWorkspace::ReportProblem(const QString& text)
{
    if (FSilentMode)
        AddToLog(text);
    else
        FUI.ErrBox(text);
}

std::vector<const layout::TPartSketchView*> TTavkaWorkspace::FindAllPartSketches() const
{
    std::vector<const layout::TPartSketchView*> sketches;
    if (const layout::TReportPage* page = FShablon->FirstReportPage()) {
        page->ForEach([&sketches](const layout::TLayoutObject& object) {
            if (object.Kind() == layout::TObjectKind::PartSketch)
                sketches.push_back(static_cast<const layout::TPartSketchView*>(&object));
        });
    }
    return sketches;
}

std::vector<layout::TBarcodeView*> TTavkaWorkspace::FindAllBarcode() const
{
    std::vector<layout::TBarcodeView*> barcodes;
    if (layout::TReportPage* page = FShablon->FirstReportPage()) {
        page->ForEach([&](layout::TLayoutObject& object) {
            if (object.Kind() == layout::TObjectKind::Barcode)
                barcodes.push_back(static_cast<layout::TBarcodeView*>(&object));
        });
    }
    return barcodes;
}

bool TTavkaWorkspace::CheckParamInLabel()
{
    layout::TReportPage* page = FShablon->FirstReportPage();
    if (!page)
        return false;
    auto known = [this](const QString& name) {
        return FParams->ParamByNameExists(name) || IsPrintDateName(name) || IsCopiesName(name);
    };
    // A barcode without an expression is checked like one with an empty
    // expression: the empty name is missing unless a parameter has it.
    bool found = false;
    QString missing;
    QString element;
    page->ForEach([&](const layout::TLayoutObject& object) {
        if (found || &object == page)
            return;
        if (object.Kind() == layout::TObjectKind::Barcode) {
            const QString name = NamedParameter(static_cast<const layout::TBarcodeView&>(object).Expression);
            if (!known(name)) {
                found = true;
                missing = name;
                element = object.Name;
            }
        } else if (object.Kind() == layout::TObjectKind::Memo) {
            const QString& text = static_cast<const layout::TMemoView&>(object).Text;
            for (qsizetype open = text.indexOf(u'['); open >= 0; open = text.indexOf(u'[', open + 1)) {
                const qsizetype close = text.indexOf(u']', open);
                const QString name = NamedParameter(close < 0 ? QString() : text.mid(open + 1, close - open - 1));
                if (!known(name)) {
                    found = true;
                    missing = name;
                    element = object.Name;
                    break;
                }
                if (close < 0)
                    break;
                open = close;
            }
        }
    });
    if (!found)
        return false;
    ReportProblem(_("Не найден параметр %s используемый в %s", {missing, element}));
    return true;
}

void TTavkaWorkspace::ActionShowErrorDataExecute(bool beforePrint)
{
    if (FShablon->ReportPages().size() != 1)
        return;
    FIsComplexError = false;
    FIsNarrowBarcode = false;
    FDataErrorsFound = false;
    FDataCheckFailed = false;
    FParamMissing = false;
    FErrorRecords.assign(static_cast<size_t>(FTable->RecordCount()), 0);
    bool errors = false;
    FTable->SetUpdatingControls(true);
    if (CheckParamInLabel()) {
        FParamMissing = true;
        FTable->SetUpdatingControls(false);
        return;
    }

    TDataColumn* errorColumn = FTable->ErrorColumn();
    auto write = [&](int record, const QString& text) { FTable->SetCellText(record, errorColumn, text); };
    const int records = FTable->RecordCount();
    std::vector<layout::TBarcodeView*> barcodes = FindAllBarcode();

    std::vector<int> shown;
    for (int row = 0; row < FTable->ShownRowCount(); ++row)
        shown.push_back(FTable->RecordAtRow(row));
    FTable->BeginCellUpdate();
    QString conversionError;
    try {
        // Barcodes, per record by record index (all records, whatever the
        // view shows): the limits of the kind, then the encoding itself (a
        // value the symbology cannot take would print as a crossed box),
        // then for the records the view lets through the width of a module
        // (a warning: the code prints, but scanners may not read it).
        enum TState : char { stNone, stPassed, stFailed, stWarned };
        std::vector<char> state(static_cast<size_t>(records), stNone);
        std::vector<char> isShown(static_cast<size_t>(records), 0);
        for (int record : shown)
            isShown[static_cast<size_t>(record)] = 1;
        auto fail = [&](int record, const QString& message) {
            write(record, message);
            state[static_cast<size_t>(record)] = stFailed;
            FErrorRecords[static_cast<size_t>(record)] = 1;
            errors = true;
            FDataErrorsFound = true;
        };
        for (const layout::TBarcodeView* barcode : barcodes) {
            const QString name = NamedParameter(barcode->Expression);
            const TParamTag* param = name.isEmpty() ? nullptr : FParams->ParamByName(name);
            if (!param)
                continue;
            const int limit = layout::BarcodeMaxLength(barcode->BarType, barcode->CalcCheckSum);
            const bool digitsOnly = layout::BarcodeDigitsOnly(barcode->BarType);
            const bool translated = barcode->Expression.contains(QLatin1String("TV:"));
            const QString kind = layout::BarcodeKindCaption(barcode->BarType);
            QHash<QString, QString> reasons; // of the values that failed, each found once

            // Encoded on every core, a batch at a time so that memory stays
            // bounded however many records there are.
            constexpr size_t kBatch = 4096;
            std::vector<int> batch;
            QStringList values;
            auto encodeBatch = [&] {
                const auto encodings = layout::EncodeBarcodes(barcode->BarType, values, barcode->CalcCheckSum, barcode->ShowText);
                for (size_t i = 0; i < batch.size(); ++i) {
                    const int record = batch[i];
                    const auto& encoded = encodings[i];
                    char& now = state[static_cast<size_t>(record)];
                    if (!encoded->Ok) {
                        const QString& value = values[static_cast<qsizetype>(i)];
                        auto reason = reasons.constFind(value);
                        if (reason == reasons.constEnd()) {
                            const QString character = layout::FirstUnencodableCharacter(barcode->BarType, value, barcode->CalcCheckSum);
                            reason = reasons.insert(
                                value, character.isEmpty()
                                           ? _("Ошибка: Штрихкод %s: значение «%s» нельзя закодировать в %s (%s)",
                                               {barcode->Name, value, kind, encoded->Error})
                                           : _("Ошибка: Штрихкод %s: символ «%s» нельзя закодировать в %s",
                                               {barcode->Name, character, kind}));
                        }
                        fail(record, *reason);
                        continue;
                    }
                    if (now == stNone)
                        now = stPassed;
                    if (now == stFailed || !isShown[static_cast<size_t>(record)])
                        continue;
                    const double module = layout::FitBarcode(*barcode, *encoded).ModuleMm();
                    if (module < layout::kMinModuleMm) {
                        write(record, _("Предупреждение: Модуль штрихкода %s (%s мм) уже точки принтера 203 dpi (0,125 мм): штрихкод может не читаться",
                                        {barcode->Name, QLocale().toString(module, 'f', 3)}));
                        now = stWarned;
                        FIsNarrowBarcode = true;
                        errors = true;
                    }
                }
                batch.clear();
                values.clear();
            };
            for (int record = 0; record < records; ++record) {
                FParams->SetCurrentIndex(record);
                const QString value = param->GetValue();
                if (digitsOnly && !DigitsOnly(value)) {
                    fail(record, _("Ошибка: Данные содержат буквы, а выбранный штрихкод может содержать только цифры"));
                    continue;
                }
                if (value.size() > limit) {
                    fail(record, _("Ошибка: Длина надписи превышает максимально допустимую форматом штрихкода"));
                    continue;
                }
                // A record an earlier barcode failed keeps that message.
                if (state[static_cast<size_t>(record)] == stFailed)
                    continue;
                batch.push_back(record);
                values.append(translated ? param->GetValueTranslate() : value);
                if (batch.size() == kBatch)
                    encodeBatch();
            }
            encodeBatch();
        }
        // Copies that are no count: the record would print some other
        // number of labels than the person means.
        const TDataColumn* copiesColumn = FTable->CopiesSource() ? FTable->CopiesSource() : FTable->Copies();
        for (int record = 0; copiesColumn && record < records; ++record) {
            int copies = 0;
            if (state[static_cast<size_t>(record)] != stFailed && !FTable->RecordCopies(record, copies))
                fail(record, _("Ошибка: Копии: «%s» в столбце «%s» не целое число от 0",
                               {FTable->CopiesText(record), copiesColumn->Caption}));
        }
        for (int record = 0; record < records; ++record) {
            if (state[static_cast<size_t>(record)] == stPassed)
                write(record, _("Корректные данные"));
        }

        // Members longer than their length, records the view lets through.
        for (const TParamTag* param : FParams->ComplexList()) {
            const auto* complex = static_cast<const TComplexParam*>(param);
            if (complex->IsChangedSize)
                continue;
            for (int record : shown) {
                FParams->SetCurrentIndex(record);
                for (const QString& line : complex->ParamList()) {
                    const TParamTag* member = FParams->ParamByName(ComplexMemberName(line));
                    if (!member)
                        continue;
                    if (member->GetValue().size() > ComplexMemberLengthValue(line)) {
                        write(record, _("Предупреждение: Длина параметра, входящего в составной параметр %s, превышает максимально допустимый размер",
                                        {complex->Name()}));
                        FIsComplexError = true;
                        errors = true;
                        break;
                    }
                }
            }
        }

        // Part sketches whose length or width is not a size: drawn as a "?",
        // an error of the record like a barcode that cannot be made.
        for (const layout::TPartSketchView* sketch : FindAllPartSketches()) {
            const layout::TTextTemplate length(sketch->LengthExpr);
            const layout::TTextTemplate width(sketch->WidthExpr);
            for (int record = 0; record < records; ++record) {
                const layout::TVariableResolver resolve = [this, record](const QString& name, QString& value) {
                    return RecordValue(record, name, value);
                };
                double millimetres = 0;
                const QString lengthText = length.Expand(resolve);
                if (!layout::ParseSketchSize(lengthText, millimetres)) {
                    fail(record, _("Ошибка: Эскиз детали %s: длина «%s» не число", {sketch->Name, lengthText}));
                    continue;
                }
                const QString widthText = width.Expand(resolve);
                if (!layout::ParseSketchSize(widthText, millimetres))
                    fail(record, _("Ошибка: Эскиз детали %s: ширина «%s» не число", {sketch->Name, widthText}));
            }
        }

        // Transliterated complex values of barcodes.
        for (const layout::TBarcodeView* barcode : barcodes) {
            const TParamTag* param = FParams->ParamByName(NamedParameter(barcode->Expression));
            if (!param || param->TypeParam() != tpComplex)
                continue;
            const auto* complex = static_cast<const TComplexParam*>(param);
            if (complex->IsChangedSize)
                continue;
            const int full = complex->GetFullLength();
            for (int record = 0; record < records; ++record) {
                if (complex->GetValuesTranstale(record).size() > full)
                    fail(record, _("Ошибка: Данные составного параметра %s при транслитерации превосходят максимальный размер",
                                   {complex->Name()}));
            }
        }
    } catch (const TConvertError& error) {
        conversionError = error.Message();
    }
    FParams->SetCurrentIndex(0);
    FTable->EndCellUpdate();
    FTable->SetUpdatingControls(false);
    if (!conversionError.isEmpty()) {
        // A value that cannot be computed: the check could not finish, so
        // nothing may print.
        FDataCheckFailed = true;
        ReportProblem(conversionError);
        emit TableStateChanged();
        return;
    }

    if (FDataErrorsFound && FSilentMode) {
        // Nobody sees the grid: the log (a batch run's standard error)
        // names the records, the first ones and how many more.
        constexpr int kNamed = 20;
        int named = 0;
        int rest = 0;
        for (int record : ErrorRecordsInGridOrder()) {
            if (named++ >= kNamed) {
                ++rest;
                continue;
            }
            QString line = RecordReference(record) + QStringLiteral(": ") + FTable->CellText(record, errorColumn).trimmed();
            line[0] = line[0].toUpper();
            AddToLog(line);
        }
        if (rest > 0)
            AddToLog(_("Ещё записей с ошибками: %d", {rest}));
    }

    if (errors) {
        FTable->SetGroupedByError(true);
        // A complex member warning keeps the box away; before a print the
        // question what to print follows instead.
        if (FDataErrorsFound && !FIsComplexError && (!beforePrint || FSilentMode))
            ReportProblem(_("Найдены ошибки в данных для тавки"));
    } else {
        FTable->SetGroupedByError(false);
        if (!beforePrint && !FSilentMode)
            FUI.MsgBox(_("Ошибок не найдено"));
    }
    emit TableStateChanged();
}

TTavkaWorkspace::TBarcodeDataProblem TTavkaWorkspace::BarcodeDataProblem(const QString& kindName, const QString& expression,
                                                                       bool calcCheckSum)
{
    TBarcodeDataProblem problem;
    const QString name = NamedParameter(expression);
    const TParamTag* param = name.isEmpty() ? nullptr : FParams->ParamByName(name);
    if (!param)
        return problem;
    // Each character of the values once, with the first record it is in:
    // one that cannot be encoded on its own is the one at fault.
    auto badCharacter = [&](bool translated, int& record) {
        QHash<QChar, int> characters;
        for (int r = 0; r < FTable->RecordCount(); ++r) {
            FParams->SetCurrentIndex(r);
            for (QChar ch : translated ? param->GetValueTranslate() : param->GetValue())
                characters.insert(ch, std::min(characters.value(ch, r), r));
        }
        FParams->SetCurrentIndex(0);
        QString found;
        record = -1;
        for (auto it = characters.cbegin(); it != characters.cend(); ++it) {
            if ((record < 0 || it.value() < record) &&
                !layout::FirstUnencodableCharacter(kindName, QString(it.key()), calcCheckSum).isEmpty()) {
                found = QString(it.key());
                record = it.value();
            }
        }
        return found;
    };
    int record = -1;
    const bool translated = expression.contains(QLatin1String("TV:"));
    const QString character = badCharacter(translated, record);
    if (character.isEmpty())
        return problem;
    problem.Message = _("Значения параметра «%s» содержат символ «%s», который нельзя закодировать в %s (запись %d)",
                        {name, character, layout::BarcodeKindCaption(kindName), record + 1});
    int translatedRecord = -1;
    if (!translated && badCharacter(true, translatedRecord).isEmpty())
        problem.Transliterated = QStringLiteral("[TV:%1]").arg(name);
    return problem;
}

std::vector<int> TTavkaWorkspace::ErrorRecordsInGridOrder() const
{
    std::vector<int> records;
    std::vector<char> listed(FErrorRecords.size(), 0);
    auto add = [&](int record) {
        const auto at = static_cast<size_t>(record);
        if (record >= 0 && at < FErrorRecords.size() && FErrorRecords[at] && !listed[at]) {
            listed[at] = 1;
            records.push_back(record);
        }
    };
    for (int row = 0; row < FTable->ShownRowCount(); ++row)
        add(FTable->RecordAtRow(row));
    // Then those a filter hides.
    for (size_t record = 0; record < FErrorRecords.size(); ++record)
        add(static_cast<int>(record));
    return records;
}

QString TTavkaWorkspace::RecordReference(int record) const
{
    // Its first values as the grid shows them: the shown data columns in
    // their order, the empty ones left out.
    constexpr int kValues = 3;
    constexpr int kLength = 30;
    QStringList values;
    for (int c = 0; c < FTable->ColumnCount() && values.size() < kValues; ++c) {
        const TDataColumn* column = FTable->Column(c);
        if (column->Tag != ctData || !column->Visible)
            continue;
        QString value = FTable->CellText(record, column).simplified();
        if (value.isEmpty())
            continue;
        if (value.size() > kLength)
            value = value.left(kLength - 1) + QChar(0x2026);
        values.append(value);
    }
    const int row = FTable->RowPosition(record);
    const QString reference = row >= 0 ? _("строка %d", {row + 1}) : _("запись %d, скрытая фильтром", {record + 1});
    return values.isEmpty() ? reference : reference + QStringLiteral(" (") + values.join(QStringLiteral(", ")) + u')';
}

bool TTavkaWorkspace::ErrorInvalidSizeElem(QString& list, QStringList* names)
{
    list.clear();
    QStringList selection;
    layout::TReportPage* page = FShablon->FirstReportPage();
    if (!page)
        return false;
    // The page's size in whole layout units is rounded from the label's
    // millimetres: an element drawn to the label's edge (35 + 5 of a 40 mm
    // label) may end a fraction of a unit past it, and is inside.
    constexpr double kTolerance = 0.01;
    const double width = std::max(page->Width, page->PaperWidth * layout::kUnitsPerMm) + kTolerance;
    const double height = std::max(page->Height, page->PaperHeight * layout::kUnitsPerMm) + kTolerance;
    page->ForEach([&](const layout::TLayoutObject& object) {
        if (&object == page)
            return;
        const bool inside = object.Left >= 0 && object.Top >= 0 && object.Left + object.Width <= width &&
                            object.Top + object.Height <= height;
        if (inside)
            return;
        selection.append(object.Name);
        QString description = object.Name;
        QString name;
        if (object.Kind() == layout::TObjectKind::Memo &&
            ExtractParametr(static_cast<const layout::TMemoView&>(object).Text, name)) {
            description += QStringLiteral(": ") + name;
        } else if (object.Kind() == layout::TObjectKind::Barcode) {
            const QString& expression = static_cast<const layout::TBarcodeView&>(object).Expression;
            if (!expression.trimmed().isEmpty()) {
                if (!expression.startsWith(u'['))
                    description += u':' + expression;
                else if (ExtractParametr(expression, name))
                    description += QStringLiteral(": ") + name;
            }
        }
        list += description + QStringLiteral("\n\r");
    });
    emit DesignerSelectionRequested(selection);
    if (names)
        *names = selection;
    return !selection.isEmpty();
}

bool TTavkaWorkspace::GetIsErrorExists()
{
    QString list;
    if (ErrorInvalidSizeElem(list)) {
        const QString message = _("Найдены элементы выходящие за границы тавки:%s", {list});
        if (FSilentMode && !FInteractive) {
            // A batch run: each label would run into the next, and nobody
            // is there to see it. Nothing is written; the caller hears why.
            AddToLog(message);
            AddToLog(_("Тавки не напечатаны: элементы за границами тавки легли бы на соседние тавки"));
            return true;
        }
        if (FSilentMode) {
            AddToLog(message);
        } else {
            FUI.ErrBox(message);
            emit WorkWindowRequested(0);
            return true;
        }
    }
    ActionShowErrorDataExecute(true);
    // A parameter the label uses is missing from the data: every label
    // would print with blank fields and barcodes that cannot be made. The
    // person was told and nothing is printed; a host's silent print goes
    // on as it always has (the log says why), a batch run stops.
    if (FParamMissing && (!FSilentMode || !FInteractive)) {
        emit WorkWindowRequested(1);
        return true;
    }
    if (FDataCheckFailed) {
        emit WorkWindowRequested(1);
        return true;
    }
    // Errors stop a silent print; the person may print the records without
    // them. Warnings ask whether to go on (the complex one also when errors
    // were found; a narrow barcode only when it is the only finding).
    const bool grouped = FTable->GroupedByError();
    const bool complexWarning = FIsComplexError && grouped;
    const bool narrowWarning = FIsNarrowBarcode && grouped && (complexWarning || !FDataErrorsFound);
    QStringList findings;
    if (complexWarning)
        findings.append(_("Найдены ошибки в составном параметре"));
    if (narrowWarning)
        findings.append(_("Найдены штрихкоды с модулем уже точки принтера: они могут не читаться"));
    bool result = false;
    if (FDataErrorsFound) {
        const int failed = static_cast<int>(std::count(FErrorRecords.begin(), FErrorRecords.end(), 1));
        // The first error and its record, so that the question says what
        // is wrong and where.
        QString first;
        QString where;
        if (const std::vector<int> failing = ErrorRecordsInGridOrder(); !failing.empty()) {
            first = FTable->CellText(failing.front(), FTable->ErrorColumn()).trimmed();
            where = RecordReference(failing.front());
        }
        if (FSilentMode) {
            result = true;
        } else if (failed >= FTable->RecordCount()) {
            // Every record fails (a template's fault, often): nothing to
            // offer but the errors.
            FUI.ErrBox(_("Найдены ошибки во всех записях (%d): печатать нечего.", {failed}) +
                       (first.isEmpty() ? QString() : QStringLiteral("\n\r") + _("Первая из них — %s: %s", {where, first})));
            result = true;
        } else {
            findings.prepend(_("Найдены ошибки в данных для тавки: записей с ошибками %d из %d. Они не будут напечатаны.",
                               {failed, FTable->RecordCount()}) +
                             (first.isEmpty() ? QString() : QStringLiteral("\n\r") + _("Первая из них — %s: %s", {where, first})));
            if (FUI.MsgDlgYesNo(findings.join(QStringLiteral("\n\r")) + QStringLiteral("\n\r") +
                                _("Напечатать остальные записи?")))
                FPrintSkipsErrorRecords = true;
            else
                result = true;
        }
    } else if (!findings.isEmpty()) {
        if (FSilentMode) {
            for (const QString& finding : std::as_const(findings))
                AddToLog(finding);
        } else {
            result = !FUI.MsgDlgYesNo(findings.join(QStringLiteral("\n\r")) + QStringLiteral("\n\r") +
                                      _("Продолжить печать данных?"));
        }
    } else {
        result = grouped;
    }
    if (result)
        emit WorkWindowRequested(1);
    return result;
}
