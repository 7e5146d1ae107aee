#pragma once

#include <QListWidget>

class TDesignerScene;

// The designer's parameter panel ("lstParams"): the names a label can
// show, struck out when the page already uses them. Dragging a name onto
// the page inserts it; a double-click selects the first object using it.
class TParameterPanel : public QListWidget
{
    Q_OBJECT

public:
    static constexpr const char* MimeType = "application/x-tavka-parameter";

    explicit TParameterPanel(QWidget* parent = nullptr);

    void SetNames(const QStringList& names);
    // Strikes out the names the page uses.
    void RefreshUsed(const class TDesignerDocument& document);

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

// Whether the page uses the parameter: a text, a barcode expression or a
// picture expression holds "[name]" or equals the name.
bool ParamUsed(const class TDesignerDocument& document, const QString& name);
