#pragma once

#include "editor/filter/WeightedStepPlan.h"

#include <QByteArray>

// The full step lists, with their relative costs, of the long image operations. Workers hand
// them to their WeightedStepPlan and drop the steps that do not apply to a run.
namespace ProgressSteps {

WeightedStepPlan::StepList rawDevelopment();
WeightedStepPlan::StepList colorAdjustment();
WeightedStepPlan::StepList hdrFilter();
WeightedStepPlan::StepList tonemapWorker();
WeightedStepPlan::StepList imageStacks();
// The plan of a tone-mapping operator by the name the tone-mapping worker selects it with;
// preparation = true gives the shorter preparation pass where the operator has one. Empty for
// an operator without a table ("ferradans11") or an unknown name.
WeightedStepPlan::StepList tonemapOperator(const QByteArray& name, bool preparation = false);

} // namespace ProgressSteps
