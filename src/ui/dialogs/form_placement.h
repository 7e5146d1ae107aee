#pragma once

#include <QList>
#include <QString>

class QHeaderView;
class QWidget;

// Dialogs that keep their size and the layouts of their grids between runs
// (the form settings file, "TavkaFormSettings.xml"). A grid's layout is its
// header's stored state; the size is kept exactly.
struct TPlacedGrid
{
    QString Name;
    QHeaderView* Header = nullptr;
};

void LoadFormPlacement(QWidget* form, const QList<TPlacedGrid>& grids, const QString& fileName);
void SaveFormPlacement(QWidget* form, const QList<TPlacedGrid>& grids, const QString& fileName);
