#pragma once

#include "journal/journal_types.h"
#include "layout/print_layout.h"
#include "layout/renderer.h"

#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <QSet>

#include <vector>

// Labels of the print journal as a list of pictures: each label drawn as
// it printed (the one paint path), when it first comes into view.
class TJournalLabelModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TJournalLabelModel(QObject* parent = nullptr);

    // The labels and the report they were placed in (one label per
    // placement, in order).
    void SetLabels(std::vector<TJournalLabel> labels, layout::TPreparedReport report);
    void Clear();
    // The runs that are reprints: their labels say so.
    void SetReprintRuns(QSet<qint64> runs) { FReprintRuns = std::move(runs); }
    const TJournalLabel& Label(int row) const { return FLabels[static_cast<size_t>(row)]; }
    int Count() const { return static_cast<int>(FLabels.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The width labels are drawn at, in pixels.
    static constexpr int kPictureWidth = 260;

private:
    QImage Picture(int row) const;

    std::vector<TJournalLabel> FLabels;
    QSet<qint64> FReprintRuns;
    layout::TPreparedReport FReport;
    // Where each label lies in the report: page and place on it.
    std::vector<std::pair<int, int>> FPlaces;
    mutable layout::TRenderContext FContext;
    mutable QCache<int, QImage> FPictures{400};
};
