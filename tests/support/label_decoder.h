#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

// The tests' own reading of a label printer's bytes back into pictures,
// written from the languages' descriptions, not from the program's
// encoders: ZPL formats with their ^GF graphics (hexadecimal with ZPL's
// repeat counts, ",", "!" and ":", or :Z64: with its CRC) and TSPL jobs
// with their BITMAP and BAR commands.
struct TDecodedLabel
{
    QImage Picture; // black on white, one pixel a dot, the label's size
    int Quantity = 1;
    int HomeX = 0; // ^LH, or TSPL's REFERENCE
    int HomeY = 0; // ^LH, or TSPL's SHIFT
    QByteArray Commands; // the format's or label's commands, graphic data left out
};

struct TDecodedJob
{
    std::vector<TDecodedLabel> Labels;
    QByteArray Setup; // commands before the first label (~SD, SIZE, GAP ...)
    QString Error;    // empty when the bytes were read through
};

TDecodedJob DecodeZpl(const QByteArray& job);
// TSPL gives sizes in millimetres: the printer's dots per inch say its dots.
TDecodedJob DecodeTspl(const QByteArray& job, int dpi);

// The hexadecimal rows of a ^GF graphic (compressed or not), rows of
// bytesPerRow bytes; empty with the error set when it cannot be read.
QByteArray DecodeZplHex(const QByteArray& data, int bytesPerRow, int totalBytes, QString* error);
