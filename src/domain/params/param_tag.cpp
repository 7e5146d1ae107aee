/*
 * A parameter stores its name and kind, and turns to its owning list, when it has one, for the
 * current record and for renames.
 */
#include "param_tag.h"

#include "param_list.h"

TParamTag::TParamTag(TTypeParam typeParam, QString name)
    : FName(std::move(name))
    , FTypeParam(typeParam)
{
}

void TParamTag::SetName(const QString& name)
{
    const QString old = FName;
    FName = name;
    if (FOwner)
        FOwner->NameChanged(this, old);
}

int TParamTag::CurrentIndex() const
{
    return FOwner ? FOwner->CurrentIndex() : 0;
}
