#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file through a temporary file in the same folder that is
// renamed into place, so a crash or a full disk never leaves a half-written
// file behind. Returns false and a reason when the file could not be written.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Reads a whole file. Returns false and a reason when it cannot be read.
// Files are read, never mapped: a mapped file that another process cuts
// short ends this one with a bus error; read, it gives the bytes there
// were.
bool ReadWholeFile(const QString& path, QByteArray& data, QString* error = nullptr);
