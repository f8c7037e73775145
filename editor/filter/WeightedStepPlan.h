#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include <utility>

// Splits a worker's progress range over its named steps in proportion to their weights
// ("rates"), so progress rises steadily across a multi-step process call.
class WeightedStepPlan {
public:
    struct Step {
        QByteArray name;
        double rate = 0;
    };
    using StepList = QList<QPair<QByteArray, double>>;

    WeightedStepPlan(int from, int to);

    void addStep(const QByteArray& name, double rate);
    void addNumberedSteps(const QByteArray& name, int count, double rate);
    // rate >= 0: step i weighs rate * 2^i; rate < 0: |rate| * 2^(count - 1 - i).
    void addDoublingSteps(const QByteArray& name, int count, double rate);
    void append(const StepList& steps);
    void build(const StepList& steps);
    void update();
    void setStepRate(const QByteArray& name, int index, double rate);
    void removeStep(const QByteArray& name, bool redistribute);
    void clearSteps();
    void setRange(int from, int to);

    // (start, end) of the step, or (0, 0) when no range is computed for it. A null name
    // means the step begun last.
    std::pair<double, double> beginStep(const QByteArray& name, int index = -1);
    std::pair<double, double> beginStep(int index = -1) { return beginStep(QByteArray(), index); }
    int elapsed() const;

    const QMap<QString, QVariant>& ranges() const { return m_ranges; }
    const QList<Step>& steps() const { return m_steps; }
    QString current() const { return m_current; }

private:
    static QByteArray key(const QByteArray& name, int index);
    void computeFrom(int first, double start);

    QMap<QString, QVariant> m_ranges;
    QList<Step> m_steps;
    int m_from = 0;
    int m_to = 0;
    QString m_current;
    QElapsedTimer m_timer;
};
