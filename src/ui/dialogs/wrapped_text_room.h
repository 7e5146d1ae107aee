#pragma once

// Room for wrapped texts in a dialog: made at least as tall as its layout
// needs at its width.

#include <QLayout>
#include <QWidget>

#include <algorithm>

// A wrapped text takes its height from the width it gets, which a window's
// first size does not ask of it; without this the fields below it are
// squeezed and their texts clipped (at 200 % scale above all).
inline void KeepWrappedTextRoom(QWidget* dialog)
{
    dialog->adjustSize();
    if (QLayout* layout = dialog->layout(); layout && layout->hasHeightForWidth())
        dialog->setMinimumHeight(std::max(dialog->height(), layout->totalHeightForWidth(dialog->width())));
}
