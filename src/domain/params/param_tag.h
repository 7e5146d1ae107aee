#pragma once

#include <QString>

class TParamList;

// The kinds of label parameters (ordinals are not stored anywhere).
enum TTypeParam { tpData, tpConstant, tpComplex, tpCalculate, tpFixed };

// What a fixed parameter shows.
enum TFixedValueType { fvtNone, fvtCurrentDate, fvtDataLineNumber };

// A named label value. Every label value is a parameter found by name in
// the parameter list; it offers the plain text and a transliterated text
// (Cyrillic letters replaced by Latin ones, for barcodes) in a data row.
class TParamTag
{
public:
    virtual ~TParamTag() = default;
    TParamTag(const TParamTag&) = delete;
    TParamTag& operator=(const TParamTag&) = delete;

    const QString& Name() const { return FName; }
    // The owner's lookup by name follows the new name.
    void SetName(const QString& name);
    TTypeParam TypeParam() const { return FTypeParam; }
    TParamList* Owner() const { return FOwner; }
    void SetOwner(TParamList* owner) { FOwner = owner; }

    QString Value() const { return GetValue(); }
    QString ValueTranslate() const { return GetValueTranslate(); }

    // The value in the current row (the owner's CurrentIndex).
    virtual QString GetValue() const = 0;
    // The transliterated value in the current row.
    virtual QString GetValueTranslate() const = 0;
    // Whether that is the value with its words transliterated, so that a
    // snapshot may derive it from the value instead of asking.
    virtual bool TranslationFollowsValue() const { return true; }
    // The value in the row of record index Num (the record's place in the
    // table's storage, not its position on screen).
    virtual QString GetValues(int Num) const = 0;

protected:
    TParamTag(TTypeParam typeParam, QString name);
    // The owner's current record index; 0 without an owner.
    int CurrentIndex() const;

    // Lets a kind whose type is decided by a copied parameter change it.
    void SetTypeParam(TTypeParam typeParam) { FTypeParam = typeParam; }

private:
    QString FName;
    TTypeParam FTypeParam;
    TParamList* FOwner = nullptr;
};
