#pragma once

#include <QWidget>

class TDesignerView;

// A ruler in millimetres along the top or the left of the designer's
// canvas; it follows scroll and zoom and marks the cursor's position.
class TRuler : public QWidget
{
    Q_OBJECT

public:
    TRuler(Qt::Orientation orientation, TDesignerView& view, QWidget* parent = nullptr);

    void SetCursorMm(double mm);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation FOrientation;
    TDesignerView& FView;
    double FCursorMm = -1e9;
};
