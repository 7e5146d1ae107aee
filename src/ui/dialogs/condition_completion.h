#pragma once

#include <QString>
#include <QStringList>

class TParamList;

// What the typing aid of the condition field offers.
enum TTypeExpand {
    teParam,     // parameter names, appended as "[name]"
    teFindParam, // names found by the text after the last "(", which they replace
    teValue,     // values of the parameter just closed by "]", appended as they are
};

struct TConditionCompletion
{
    TTypeExpand Mode = teParam;
    QStringList Entries;
};

// The offer for the condition text typed so far, read from its end
// backwards: nothing after a ")", the values of "[name]" when the text ends
// in one, otherwise the names that contain what follows the last "(" (all
// names when nothing follows it).
TConditionCompletion CompleteCondition(const QString& text, const TParamList& params);

// The distinct non-empty values of a parameter over all records, each
// shown once whatever its letter case, in alphabetical order.
QStringList DistinctParamValues(const TParamList& params, const QString& name);

// The condition text after taking an entry of the offer.
QString TakeCompletion(const QString& text, TTypeExpand mode, QString entry);
