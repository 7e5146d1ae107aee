/*
 * Tracks which parameters are being evaluated in one function-static state shared by all guards.
 * Each guard pushes its parameter when built and pops it when destroyed, so guards must end in
 * reverse order of creation. A guard for a parameter already on the stack pushes nothing, is
 * marked reentered and marks the parameter as cyclic. Reported is never cleared, so each name is
 * logged at most once per run.
 */
#include "evaluation_guard.h"

#include "param_tag.h"
#include "../files/localization.h"
#include "../files/log.h"

#include <QSet>
#include <QString>

#include <algorithm>
#include <vector>

namespace {

// Parameters are evaluated on the user-interface thread only.
struct TEvaluationState
{
    std::vector<const TParamTag*> Active;
    QSet<const TParamTag*> Cyclic;
    QSet<QString> Reported;
};

TEvaluationState& State()
{
    static TEvaluationState state;
    return state;
}

} // namespace

TEvaluationGuard::TEvaluationGuard(const TParamTag* param)
    : FParam(param)
{
    TEvaluationState& state = State();
    if (std::find(state.Active.begin(), state.Active.end(), param) != state.Active.end()) {
        FReentered = true;
        state.Cyclic.insert(param);
        if (!state.Reported.contains(param->Name())) {
            state.Reported.insert(param->Name());
            AddToLog(_("Параметр \"%s\" ссылается сам на себя через другие параметры; его значение не вычисляется",
                       {param->Name()}));
        }
        return;
    }
    state.Active.push_back(param);
}

TEvaluationGuard::~TEvaluationGuard()
{
    if (FReentered)
        return;
    TEvaluationState& state = State();
    state.Active.pop_back();
    // Cycle marks last until the outermost evaluation ends, so every outer guard of the marked
    // parameter can still see them through CycleFound.
    if (state.Active.empty())
        state.Cyclic.clear();
}

bool TEvaluationGuard::CycleFound() const
{
    return !FReentered && State().Cyclic.contains(FParam);
}
