#pragma once

#include "param_tag.h"

#include <QStringList>

#include <optional>

namespace pugi { class xml_node; }

// The length of a member line "name=length"; throws TConvertError when it
// is not a whole number or longer than the limit of fixed-length values
// (10,000 characters).
int ComplexMemberLengthValue(const QString& line);

// Every member length in the "Params" elements below the root (settings,
// templates, list files) that is a whole number lies within the limit;
// false with the reason otherwise. Lengths that are no number stay: they
// give the conversion error when a value is computed.
bool CheckComplexParamLengths(const pugi::xml_node& root, QString* error);

// A parameter that glues the values of other parameters of the same row
// into one text, e.g. a fixed-width code for a barcode. Each member line is
// "name=length": the member's value is cut or padded on the left with
// AddChar to its length, and its spaces become ReplaceChar.
class TComplexParam : public TParamTag
{
public:
    explicit TComplexParam(QString name = QString());

    // Member lines "name=length", in order; a name may repeat.
    QStringList& ParamList() { return FParamList; }
    const QStringList& ParamList() const { return FParamList; }

    QChar AddChar = u'0';     // fill in front of short members
    QChar ReplaceChar = u'_'; // replaces spaces of fitted members
    bool IsReplaceBadChar = false; // file-name characters become "_"
    bool IsChangedSize = false;    // members as they are, no fitting

    // The sum of the members' lengths; throws TConvertError when a length
    // is not a whole number.
    int GetFullLength() const;
    int FullLength() const { return GetFullLength(); }
    // The same without the error: nothing when a length is not a number.
    std::optional<int> TryFullLength() const;

    // Replaces " * / : < > ? \ | by "_" when IsReplaceBadChar is set.
    void ReplaceBadChar(QString& value) const;
    // Copies the settings and appends the other's member lines (the owner
    // stays).
    void CopyProperty(const TComplexParam& other);

    QString GetValue() const override;
    QString GetValueTranslate() const override;
    // Members are transliterated one by one, each to its length.
    bool TranslationFollowsValue() const override { return false; }
    QString GetValues(int Num) const override;
    QString GetValuesTranstale(int Num) const;

    void LoadFromXML(const pugi::xml_node& node);
    void SaveToXML(pugi::xml_node& node) const;

private:
    QString Compose(int Index, bool translate) const;

    QStringList FParamList;
};

// One member value fitted to its length: transliterated first when asked,
// cut to LenP characters or padded in front with AddChar, then every space
// replaced by ReplaceChar.
QString GetComplexValue(const QString& sValue, int LenP, QChar AddChar, QChar ReplaceChar, bool IsTranslate);

// The name part of a member line (before its first "=") and its length part.
QString ComplexMemberName(const QString& line);
QString ComplexMemberLength(const QString& line);
