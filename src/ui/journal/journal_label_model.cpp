/*
 * Presents journal labels as list rows whose icon is the label drawn through
 * layout::PaintPreparedLabel from the prepared report. SetLabels resets the model, stores the
 * labels and the report, and flattens the report's placements into FPlaces in page order, so row n
 * is drawn from the n-th placement. Labels must therefore come in that same order. Picture draws a
 * row the first time it is asked for and keeps the result in FPictures, which SetLabels empties.
 * data supplies a caption, the picture, a tooltip of the label's values, and the label id.
 */
#include "journal_label_model.h"

#include "domain/files/localization.h"
#include "layout/report_output.h"

#include <QGuiApplication>
#include <QPainter>

#include <cmath>

TJournalLabelModel::TJournalLabelModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // The context is mutable because the const Picture passes it to the painter.
    FContext.Purpose = layout::TPaintPurpose::Preview;
}

void TJournalLabelModel::SetLabels(std::vector<TJournalLabel> labels, layout::TPreparedReport report)
{
    beginResetModel();
    FLabels = std::move(labels);
    FReport = std::move(report);
    // Both are cleared inside the reset, so a row index never maps to a placement or picture left
    // over from earlier labels.
    FPlaces.clear();
    FPictures.clear();
    // For example, a report with 3 labels on page 0 and 2 on page 1 gives the places (0,0), (0,1),
    // (0,2), (1,0) and (1,1).
    for (int page = 0; page < FReport.PageCount(); ++page) {
        for (size_t place = 0; place < FReport.Page(page).Labels.size(); ++place)
            FPlaces.emplace_back(page, static_cast<int>(place));
    }
    endResetModel();
}

void TJournalLabelModel::Clear()
{
    SetLabels({}, layout::TPreparedReport());
}

int TJournalLabelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

QImage TJournalLabelModel::Picture(int row) const
{
    if (QImage* kept = FPictures.object(row))
        return *kept;
    // A row with no placement, because there are fewer placements than labels, gets no picture.
    if (row >= static_cast<int>(FPlaces.size()))
        return QImage();
    const auto [page, place] = FPlaces[static_cast<size_t>(row)];
    const layout::TPrintLayout& itemLayout = FReport.Layout(FReport.Page(page).Labels[static_cast<size_t>(place)].Item);
    // A label with zero size gets no picture, which also keeps the scale below from dividing by
    // zero.
    if (itemLayout.LabelWidth() <= 0 || itemLayout.LabelHeight() <= 0)
        return QImage();
    // Sharp on a scaled screen: drawn at its pixels, shown at its size.
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // For example, at device pixel ratio 2 the picture is 520 px wide. A label 100 wide and 50
    // high then gets scale 5.2 and a height of 260.
    const int pixelWidth = static_cast<int>(std::lround(kPictureWidth * ratio));
    const double scale = pixelWidth / itemLayout.LabelWidth();
    // The height is kept between 1 and four times the width, so a very tall label is cut off at
    // 2080 px in that example.
    const int height = std::max(1, std::min(4 * pixelWidth, static_cast<int>(std::ceil(itemLayout.LabelHeight() * scale))));
    QImage picture(pixelWidth, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        layout::PaintPreparedLabel(painter, FReport, page, place, FContext);
        // The label is painted in its own units under the scale; the transform is reset so the
        // grey border is drawn in image pixels around the whole picture.
        painter.resetTransform();
        painter.setPen(QColor(0x9a, 0x9a, 0x9a));
        painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    }
    // With the ratio set, the 520 px image is shown at the logical size of 260.
    picture.setDevicePixelRatio(ratio);
    // The cache takes ownership of a copy. It holds at most 400 entries at cost 1 each, so older
    // pictures are dropped and drawn again when they are needed.
    FPictures.insert(row, new QImage(picture));
    return picture;
}

QVariant TJournalLabelModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const TJournalLabel& label = Label(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Labels of reprint runs are marked as repeats and leave out the copy number.
        if (FReprintRuns.contains(label.RunId))
            return _("Тавка %d (повтор): лист %d, место %d", {static_cast<int>(label.Id), label.Page, label.Position});
        return _("Тавка %d: лист %d, место %d, копия %d", {static_cast<int>(label.Id), label.Page, label.Position, label.Copy});
    case Qt::DecorationRole:
        return Picture(index.row());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        QStringList lines;
        for (const auto& [name, value] : label.Values)
            lines.append(name + QStringLiteral(": ") + value);
        return lines.join(u'\n');
    }
    case Qt::UserRole:
        return label.Id;
    default:
        return {};
    }
}
