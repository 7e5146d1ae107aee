#pragma once

#include <QString>

class TCalcParam;
class TParamTag;

// What the parameter dialogs show of a parameter while it is edited.

// The parameter's value in a record (a record index of the table), or the
// reason it cannot be computed; empty without a record.
QString PreviewValue(const TParamTag& param, int record);

// How a condition text was understood: its terms with their joins,
// parameters, operators and constants, as rich text; a term whose
// parameter does not exist is marked.
QString DescribeCondition(const TCalcParam& param);
