#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace layout {

// Joins PDF documents page after page into one, written to the device.
// Page contents and fonts are taken over as they are (no recompression);
// the first document's title and creator stay. False with the reason when
// a part cannot be read or the result cannot be written.
bool MergePdfDocuments(const std::vector<QByteArray>& parts, QIODevice& target, QString* error);
// The fast join of documents this program wrote itself (a classic cross
// reference table, one page tree, no object streams): their objects copied
// and renumbered. False, with nothing written, when a part is not of that
// kind or does not hold together; the general join takes those.
bool JoinOwnPdfDocuments(const std::vector<QByteArray>& parts, QIODevice& target);
// The same for documents in files.
bool MergePdfFiles(const QStringList& parts, QIODevice& target, QString* error);

} // namespace layout
