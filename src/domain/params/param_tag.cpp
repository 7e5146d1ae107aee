#include "param_tag.h"

#include "param_list.h"

TParamTag::TParamTag(TTypeParam typeParam, QString name)
    : FName(std::move(name))
    , FTypeParam(typeParam)
{
}

int TParamTag::CurrentIndex() const
{
    return FOwner ? FOwner->CurrentIndex() : 0;
}
