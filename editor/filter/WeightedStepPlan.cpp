/*
 * Turns a list of weighted steps into whole-number parts of the outer range and hands them out by
 * key when a step begins. Adding, re-weighting or clearing steps and changing the outer range
 * touch only the inputs; the stored ranges follow when update or build runs computeFrom. beginStep
 * then looks a range up, remembers that step as the current one and restarts the timer that
 * elapsed reads.
 */
#include "editor/filter/WeightedStepPlan.h"

#include <QtMath>

#include <algorithm>

WeightedStepPlan::WeightedStepPlan(int from, int to)
    : m_from(from)
    , m_to(to)
{
}

QByteArray WeightedStepPlan::key(const QByteArray& name, int index)
{
    return index >= 0 ? name + QByteArray::number(index) : name;
}

void WeightedStepPlan::addStep(const QByteArray& name, double rate)
{
    m_steps.append({name, rate});
}

void WeightedStepPlan::addNumberedSteps(const QByteArray& name, int count, double rate)
{
    for (int i = 0; i < count; ++i)
        addStep(key(name, i), rate);
}

void WeightedStepPlan::addDoublingSteps(const QByteArray& name, int count, double rate)
{
    for (int i = 0; i < count; ++i) {
        // With count 3, a rate of 2 gives the weights 2, 4, 8, and a rate of -2 gives 8, 4, 2.
        const int power = rate >= 0 ? i : count - 1 - i;
        addStep(key(name, i), std::abs(rate) * std::pow(2.0, power));
    }
}

void WeightedStepPlan::append(const StepList& steps)
{
    for (const auto& step : steps)
        addStep(step.first, step.second);
}

// Adds to the steps already held, so a plan that is used again needs clearSteps first.
void WeightedStepPlan::build(const StepList& steps)
{
    append(steps);
    update();
}

// Ranges of the steps from `first` on, sharing [start, to] by their rates; the truncation
// makes each step end where the next one starts.
void WeightedStepPlan::computeFrom(int first, double start)
{
    double sum = 0;
    for (int i = first; i < m_steps.size(); ++i)
        sum += m_steps.at(i).rate;
    // A plan without weight has no ranges (callers always give positive rates).
    if (!(sum > 0))
        return;
    double t = start;
    for (int i = first; i < m_steps.size(); ++i) {
        const Step& step = m_steps.at(i);
        // The running position stays a double, so fractions carry over to later steps instead of
        // being lost. From 0 to 100 with rates 1 and 3 it goes 0, 25, 100, which gives 0-25 and
        // 25-100.
        const int s = std::min(m_to, int(t));
        t += (m_to - start) * step.rate / sum;
        const int e = std::max(s, std::min(m_to, int(t)));
        m_ranges.insert(QString::fromLatin1(step.name), QVariantMap{{"rate", step.rate}, {"start", s}, {"end", e}});
    }
}

void WeightedStepPlan::update()
{
    computeFrom(0, m_from);
}

void WeightedStepPlan::setStepRate(const QByteArray& name, int index, double rate)
{
    const QByteArray k = key(name, index);
    for (Step& step : m_steps) {
        if (step.name == k) {
            step.rate = rate;
            return;
        }
    }
}

// With redistribute, the steps after the removed one share the span from its start to m_to. Rates
// 1, 1, 2 over 0-100 give 0-25, 25-50, 50-100; removing the second leaves the third with 25-100.
// Earlier steps keep their ranges.
void WeightedStepPlan::removeStep(const QByteArray& name, bool redistribute)
{
    int b = -1;
    for (int i = 0; i < m_steps.size(); ++i) {
        if (m_steps.at(i).name == name) {
            b = i;
            break;
        }
    }
    if (b < 0)
        return;
    m_steps.removeAt(b);
    const QString k = QString::fromLatin1(name);
    if (!redistribute || !m_ranges.contains(k) || b >= m_steps.size())
        return;
    computeFrom(b, m_ranges.value(k).toMap().value("start").toDouble());
}

void WeightedStepPlan::clearSteps()
{
    m_steps.clear();
}

void WeightedStepPlan::setRange(int from, int to)
{
    m_from = from;
    m_to = to;
}

std::pair<double, double> WeightedStepPlan::beginStep(const QByteArray& name, int index)
{
    const QString k = QString::fromLatin1(key(name.isNull() ? m_current.toLatin1() : name, index));
    const auto it = m_ranges.constFind(k);
    // An unknown step leaves the current step and its timer running as they were.
    if (it == m_ranges.constEnd())
        return {0.0, 0.0};
    const QVariantMap range = it.value().toMap();
    m_current = k;
    m_timer.start();
    return {range.value("start").toDouble(), range.value("end").toDouble()};
}

int WeightedStepPlan::elapsed() const
{
    return m_timer.isValid() ? int(m_timer.elapsed()) : 0;
}
