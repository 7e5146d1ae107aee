#pragma once

#include <QByteArray>
#include <QString>

// Pictures embedded in a layout ("Picture.PropData"): hex of a Delphi
// property stream holding one binary property "Data" = the graphic class
// name and the class's own stream (the image file, for some classes behind
// a 4-byte length).
namespace layout {

struct TPictureData
{
    bool Valid = false;
    QString ClassName; // "TBitmap", "TPngImage", "TJPEGImage", "TMetafile" ...
    QByteArray Bytes;  // the image file
};

TPictureData DecodePicturePropData(const QString& hex);
// The class name is chosen from the bytes when empty.
QString EncodePicturePropData(const QString& className, const QByteArray& imageBytes);
// The graphic class that stores these image bytes.
QString PictureClassFor(const QByteArray& imageBytes);

} // namespace layout
