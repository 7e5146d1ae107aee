#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Sizes and layouts of the parameter dialogs, kept between runs in the
// form settings file ("TavkaFormSettings.xml", root "FormSettings"): one
// child per dialog with its "Width" and "Height" and a child per stored
// control.
enum TControlKind {
    ckGridView, // layout bytes as Base64 text
    ckTreeList, // "Width" and layout bytes as Base64 text
    ckPanel,    // "Top", "Width", "Height"
    ckGroupBox, // "Left", "Top", "Height", "Width"
};

struct TControlPlacement
{
    QString Name;
    TControlKind Kind = ckPanel;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QByteArray Layout;
};

struct TFormPlacement
{
    int Width = 0;
    int Height = 0;
    std::vector<TControlPlacement> Controls;

    // The stored control of that name, if any.
    const TControlPlacement* Find(const QString& name) const;
};

class TFormUtil
{
public:
    // Replaces the dialog's element with the placement (a new file gets the
    // root "FormSettings"; an existing root keeps its name).
    static bool SaveSettingControl(const QString& formName, const TFormPlacement& placement,
                                   const QString& fileName, QString* error = nullptr);
    // The dialog's stored placement; nothing when the file or the dialog's
    // element is missing. Controls are read as stored: the caller knows
    // the kind of each by its name.
    static std::optional<TFormPlacement> LoadSettingControl(const QString& formName, const QString& fileName);
    // Removes the dialog's element.
    static void ClearSettingControl(const QString& formName, const QString& fileName);
};
