/*
 * Saves and restores a form's size and its grids' header states through TFormUtil, keyed by the
 * form's object name. Each grid is matched by the Name given in its TPlacedGrid entry.
 */
#include "form_placement.h"

#include "domain/files/form_settings.h"

#include <QHeaderView>
#include <QWidget>

void LoadFormPlacement(QWidget* form, const QList<TPlacedGrid>& grids, const QString& fileName)
{
    const std::optional<TFormPlacement> placement = TFormUtil::LoadSettingControl(form->objectName(), fileName);
    // With no stored placement for this form, the form keeps its current size and layouts.
    if (!placement)
        return;
    // Only a stored width and height that are both positive resize the form.
    if (placement->Width > 0 && placement->Height > 0)
        form->resize(placement->Width, placement->Height);
    for (const TPlacedGrid& grid : grids) {
        // A grid with no stored entry, or with an empty layout, keeps its current header state.
        if (const TControlPlacement* control = placement->Find(grid.Name); control && !control->Layout.isEmpty())
            grid.Header->restoreState(control->Layout);
    }
}

void SaveFormPlacement(QWidget* form, const QList<TPlacedGrid>& grids, const QString& fileName)
{
    TFormPlacement placement;
    placement.Width = form->width();
    placement.Height = form->height();
    for (const TPlacedGrid& grid : grids) {
        TControlPlacement control;
        control.Name = grid.Name;
        control.Kind = ckGridView;
        control.Layout = grid.Header->saveState();
        placement.Controls.push_back(control);
    }
    TFormUtil::SaveSettingControl(form->objectName(), placement, fileName);
}
