#pragma once

#include "../files/code_pages.h"

#include <QString>

#include <memory>
#include <vector>

class TCalcParam;
class TComplexParam;
class TParamList;

// The lists the parameter dialogs edit, saved to and loaded from their own
// XML files: root "Document", a "CalcParams" / "ComplexParams" child, one
// "Param" element per parameter. These parameters are not in the program's
// parameter list; they own their items.
class TCalcParamList
{
public:
    // Calculated parameters read from a file link their terms through the
    // program's parameter list.
    explicit TCalcParamList(TParamList* programParams = nullptr);
    ~TCalcParamList();

    std::vector<std::unique_ptr<TCalcParam>>& Items() { return FItems; }
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
    // Nothing changes when the file does not exist or has no "CalcParams"
    // (listFound says which); false with a reason when it cannot be read.
    bool LoadFromFile(const QString& fileName, QString* error = nullptr, bool* listFound = nullptr);

private:
    TParamList* FProgramParams;
    std::vector<std::unique_ptr<TCalcParam>> FItems;
};

class TComplexParamList
{
public:
    TComplexParamList();
    ~TComplexParamList();

    std::vector<std::unique_ptr<TComplexParam>>& Items() { return FItems; }
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
    bool LoadFromFile(const QString& fileName, QString* error = nullptr, bool* listFound = nullptr);

private:
    std::vector<std::unique_ptr<TComplexParam>> FItems;
};

// The constant-parameter list file: the constant-parameter text in the
// ANSI code page, or in the encoding of the file it was last read from
// when that file had a byte-order mark.
struct TConstantListText
{
    QString Text;
    TTextEncoding Encoding = teAnsi;
};
bool ReadConstantListFile(const QString& fileName, TConstantListText& result, QString* error = nullptr);
bool WriteConstantListFile(const QString& fileName, const TConstantListText& content, QString* error = nullptr);
