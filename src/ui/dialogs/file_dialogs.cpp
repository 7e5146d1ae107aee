#include "file_dialogs.h"

#include <QFileDialog>
#include <QStringList>

QString DialogFilter(const QString& pipeFilter)
{
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.startsWith(u';'))
            description = description.mid(1).trimmed();
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(u';')) {
            if (!pattern.trimmed().isEmpty())
                patterns.append(pattern.trimmed());
        }
        filters.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(u' ')));
    }
    return filters.join(QStringLiteral(";;"));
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
    dialog.setNameFilter(DialogFilter(request.Filter));
    dialog.setDefaultSuffix(request.DefaultExt);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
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
