#pragma once

class TParamTag;

// Calculated and complex parameters evaluate other parameters by name, so a
// user can build one that reaches itself. The guard notices when a
// parameter is entered again while it is being evaluated: the inner entry
// is refused (Reentered) and the outer evaluation learns of it
// (CycleFound), so the parameter yields its false value or empty text. The
// first cycle of each parameter name is written to the log.
class TEvaluationGuard
{
public:
    explicit TEvaluationGuard(const TParamTag* param);
    ~TEvaluationGuard();
    TEvaluationGuard(const TEvaluationGuard&) = delete;
    TEvaluationGuard& operator=(const TEvaluationGuard&) = delete;

    bool Reentered() const { return FReentered; }
    // True when the parameter was entered again during this evaluation.
    bool CycleFound() const;

private:
    const TParamTag* FParam;
    bool FReentered = false;
};
