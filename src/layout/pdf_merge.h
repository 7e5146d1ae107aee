#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace layout {

// The exact size of each page of a joined document in points, in page
// order. Qt's writer gives a page a box of whole points (a 58 x 40 mm label
// comes out 164 x 113 pt, a third of a millimetre short each way): a page
// with a size here gets a box of that size, its top edge kept where the
// writer placed the page's contents from. A page without one (an empty
// size, or past the list) keeps its box.
using TPageBoxes = std::vector<QSizeF>;

// Joins PDF documents page after page into one, written to the device.
// Page contents and fonts are taken over as they are (no recompression);
// the first document's title and creator stay. False with the reason when
// a part cannot be read or the result cannot be written.
bool MergePdfDocuments(const std::vector<QByteArray>& parts, QIODevice& target, QString* error,
                       const TPageBoxes& boxes = {});
// The fast join of documents this program wrote itself (a classic cross
// reference table, one page tree, no object streams): their objects copied
// and renumbered. False, with nothing written, when a part is not of that
// kind or does not hold together; the general join takes those.
bool JoinOwnPdfDocuments(const std::vector<QByteArray>& parts, QIODevice& target, const TPageBoxes& boxes = {});
// The same for documents in files.
bool MergePdfFiles(const QStringList& parts, QIODevice& target, QString* error);

} // namespace layout
