#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file through a temporary file in the same folder that is
// renamed into place, so a crash or a full disk never leaves a half-written
// file behind. Returns false and a reason when the file could not be written.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Reads a whole file. Returns false and a reason when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray& data, QString* error = nullptr);

class QFile;

// The whole file without copying it where the system can map it: the bytes
// stay valid while the file object lives. Falls back to reading.
bool MapOrReadWholeFile(QFile& file, QByteArray& data, QString* error = nullptr);
