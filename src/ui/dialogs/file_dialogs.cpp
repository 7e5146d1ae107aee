#include "file_dialogs.h"

#include "domain/files/localization.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

QString DialogFilter(const QString& pipeFilter)
{
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.startsWith(u';'))
            description = description.mid(1).trimmed();
        // "Шаблон тавки (*.tv,*.tsb)", "Данные (.tav)": the extensions are
        // added below in the dialog's form, not twice.
        static const QRegularExpression extensions(QStringLiteral("\\s*\\((\\s*\\*?\\.\\w+\\s*[,;]?)+\\)$"));
        description.remove(extensions);
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';')) {
            if (!pattern.trimmed().isEmpty())
                patterns.append(pattern.trimmed());
        }
        filters.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(u' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

QStringList FilterPatterns(const QString& dialogFilter)
{
    // "Description (*.a *.b);;Other (*.c)": the patterns in brackets, the
    // last bracket of each filter.
    QStringList patterns;
    for (const QString& filter : dialogFilter.split(QStringLiteral(";;"))) {
        const qsizetype open = filter.lastIndexOf(u'(');
        const qsizetype close = filter.lastIndexOf(u')');
        if (open < 0 || close < open)
            continue;
        for (const QString& pattern : filter.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts)) {
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    return patterns;
}

QString ChooseFileName(const TFileDialogRequest& request, bool save, QWidget* parent, const QString& proposedName)
{
    // Qt's own dialog: the same on every desktop, and driven by the tests.
    QFileDialog dialog(parent);
    dialog.setObjectName(save ? QStringLiteral("SaveFileDialog") : QStringLiteral("OpenFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QString filters = DialogFilter(request.Filter);
    // Opening lists every kind at once first; saving writes the kind of
    // the filter chosen, so the name gets that filter's extension.
    const QStringList patterns = FilterPatterns(filters);
    if (!save && patterns.size() > 1)
        filters = QStringLiteral("%1 (%2);;").arg(_("Все подходящие файлы"), patterns.join(u' ')) + filters;
    dialog.setNameFilter(filters);
    const auto suffixOf = [](const QString& filter) {
        const QStringList own = FilterPatterns(filter);
        return own.isEmpty() ? QString() : own.front().section(u'.', -1);
    };
    dialog.setDefaultSuffix(save ? suffixOf(dialog.selectedNameFilter()) : request.DefaultExt);
    if (save) {
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    }
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (save && !request.ProposedFile.isEmpty()) {
        // The proposed file's own folder and name, under the filter of its
        // kind, so that Enter saves it where it is.
        const QFileInfo proposed(request.ProposedFile);
        for (const QString& filter : dialog.nameFilters()) {
            if (FilterPatterns(filter).contains(QStringLiteral("*.") + proposed.suffix(), Qt::CaseInsensitive)) {
                dialog.selectNameFilter(filter);
                dialog.setDefaultSuffix(suffixOf(filter));
                break;
            }
        }
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

QString GetOpenFileName(TTypeFile kind, QWidget* parent)
{
    return ChooseFileName(GetParamByType(kind), false, parent);
}

QString GetSaveFileName(TTypeFile kind, QWidget* parent, const QString& proposedName)
{
    return ChooseFileName(GetParamByType(kind), true, parent, proposedName);
}
