#pragma once

#include <QString>
#include <QStringList>

// Lines of a text as a list: CR LF, LF and CR each end a line; a line end
// after the last line adds no empty line.
QStringList SplitTextLines(QStringView text);

// The lines, each ended by CR LF.
QString JoinTextLines(const QStringList& lines);
