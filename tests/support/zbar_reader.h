#pragma once

#include <QImage>
#include <QStringList>

// The symbols libzbar finds in a picture, read at its own pixels (no
// scaling): their texts, in the order zbar gives them.
QStringList ZbarDecode(const QImage& image);
