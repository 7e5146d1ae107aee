#pragma once

#include "layout/layout_objects.h"

#include <QString>
#include <QStringList>

#include <vector>

// How the inspector shows the attributes of each object kind. The values
// themselves are read and written by the serializer (the objects' own
// attribute readers and writers): this table only names, groups and types
// them.
enum TPropertyType {
    ptMillimetres, // report units shown in mm
    ptPixels,      // report units as they are (frame width, gaps)
    ptText,
    ptMultiline,
    ptBool,
    ptInteger,
    ptNumber,
    ptColour,
    ptChoice, // one of Choices
    ptFont,   // the Font.* attributes together
    ptFrameSides,
    ptExpression, // a text with "[parameter]", the parameters offered
};

struct TPropertySpec
{
    QString Attribute;
    QString Caption; // the program's Russian text, translated when shown
    QString Group;
    TPropertyType Type = ptText;
    QString Default; // the value when the serializer does not write it
    QStringList Choices;
    // What the inspector shows for each choice (the program's Russian
    // words, translated when shown); the choice itself when missing.
    QStringList ChoiceCaptions = {};
};

const std::vector<TPropertySpec>& PropertiesOf(layout::TObjectKind kind);
// The attribute's value for the inspector (the default when not written).
QString PropertyValue(const layout::TLayoutObject& object, const TPropertySpec& spec);
