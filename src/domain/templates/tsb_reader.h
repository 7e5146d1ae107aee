#pragma once

#include "tavka_geometry.h"

#include "layout/layout_objects.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

// The older binary template format (.tsb): fixed-size item records, each
// followed by its picture when it has one, and a page record at the end.

struct TBarCodeRec
{
    quint8 cCheckSum = 0;
    quint8 cShowText = 0;
    quint8 cCadr = 0;
    quint8 cBarType = 0; // ordinal of the older engine's barcode kinds
    qint32 cModul = 0;
    double cRatio = 0;
    double cAngle = 0;
};

// One item of the older format.
struct TMyText
{
    double xm = 0, ym = 0, Width = 0, Height = 0; // mm
    qint32 Rotate = 0;
    bool Data = false, BarCode = false, Memo = false, Linia = false;
    qint32 LineDirection = 0; // 2: from top-left to bottom-right
    bool Kvadrat = false, Oval = false, IsPicture = false;
    TBarCodeRec Param;
    QString DataCell; // column name
    QString Caption;
    qint32 NomData = 0;
    QString FontName;
    qint32 FontSize = 0;
    qint32 FontColor = 0;
    quint8 FontStyle = 0;
    qint32 FonRec = 0;
    quint16 Border = 0;
    double BorderWidth = 0;
    qint32 BorderColor = 0;
    qint32 GAlign = 0;
    bool Wrap = false;
    QByteArray Picture; // a whole BMP file

    QRect IntRect() const; // trunc of the edges in mm
    QPoint LineStart() const;
    QPoint LineEnd() const;
};

// The page record.
struct TParamTav
{
    double LabelWidth = 0, LabelHeight = 0; // mm
    double Dx = 0, Dy = 0;
    quint8 FrameLines = 0; // 1 right, 2 bottom, 4 left, 8 top
    double FrameWidth = 0;
    qint32 FrameColor = 0;
    bool Portrait = true;
    qint32 Size = 9, Width = 210, Height = 297;
    qint32 MarginTop = 0, MarginLeft = 0, MarginBottom = 0, MarginRight = 0;
};

// Reads a whole file's bytes; false with the reason when the file is
// damaged (a negative count, more items than it holds, a record or picture
// cut short). Nothing is read outside the bytes.
bool LoadTSBFromBytes(const QByteArray& bytes, std::vector<TMyText>& items, TParamTav& param, QString* error);

// The label of the older file as a layout: one page "Тавка" of the label's
// size with its frame, and the objects of every item. The sheet values go
// to the geometry (its printer name stays).
std::unique_ptr<layout::TLayoutReport> ConvertTSBToTV(const std::vector<TMyText>& items, const TParamTav& page,
                                                      TParamTavka& paramTavka);

// The barcode kind name of an older-engine ordinal.
QString OldBarTypeName(int ordinal);
