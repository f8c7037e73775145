/*
 * Checks how a range of numbers is divided among named steps in proportion to their rates. Steps
 * are added one by one and computed with update(), or handed over together with build();
 * beginStep() then looks up a step's start and end and makes it the current one. The plan keeps
 * the list of steps apart from the computed ranges, so a change to the steps does not by itself
 * show in the ranges, and a range can outlive its step.
 */
#include "editor/filter/WeightedStepPlan.h"

#include <QtTest>

using Ranges = QList<QPair<QByteArray, QPair<int, int>>>;
// Lets StepList serve as a column type for addColumn() and QFETCH.
Q_DECLARE_METATYPE(WeightedStepPlan::StepList)

class TestWeightedStepPlan : public QObject {
    Q_OBJECT

private slots:
    void update_data();
    void update();
    void doublingSteps_data();
    void doublingSteps();
    void removeStepRedistributes();
    void removeStepWithoutRedistribute();
    void removeUnknownStep();
    void beginStep();
    void beginStepBeforeUpdate();
    void setStepRateWaitsForUpdate();
    void clearStepsKeepsRanges();
};

void TestWeightedStepPlan::update_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<WeightedStepPlan::StepList>("steps");
    QTest::addColumn<Ranges>("expected");
    // The rates add up to 4, so one unit of rate is worth 25 and c, with 2, gets 50..100.
    QTest::newRow("rates 1 1 2 on 0..100")
        << 0 << 100 << WeightedStepPlan::StepList{{"a", 1}, {"b", 1}, {"c", 2}}
        << Ranges{{"a", {0, 25}}, {"b", {25, 50}}, {"c", {50, 100}}};
    // Borders come from the running sum of the rates and lose their fraction: 66.67 becomes 66.
    // The last step still ends at 100, so c is 34 wide and the others 33.
    QTest::newRow("three equal steps truncate")
        << 0 << 100 << WeightedStepPlan::StepList{{"a", 1}, {"b", 1}, {"c", 1}}
        << Ranges{{"a", {0, 33}}, {"b", {33, 66}}, {"c", {66, 100}}};
    QTest::newRow("scale then sharper")
        << 0 << 100 << WeightedStepPlan::StepList{{"scale", 10}, {"sharper", 10}}
        << Ranges{{"scale", {0, 50}}, {"sharper", {50, 100}}};
    // The width of 40 is split 3 to 1 into 30 and 10, counted from 20 and not from 0.
    QTest::newRow("range 20..60 starts at from")
        << 20 << 60 << WeightedStepPlan::StepList{{"a", 3}, {"b", 1}}
        << Ranges{{"a", {20, 50}}, {"b", {50, 60}}};
    QTest::newRow("empty range stays empty")
        << 40 << 40 << WeightedStepPlan::StepList{{"a", 1}, {"b", 5}} << Ranges{{"a", {40, 40}}, {"b", {40, 40}}};
}

void TestWeightedStepPlan::update()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(WeightedStepPlan::StepList, steps);
    QFETCH(Ranges, expected);
    WeightedStepPlan plan(from, to);
    plan.build(steps);
    QCOMPARE(plan.ranges().size(), expected.size());
    for (const auto& e : expected) {
        const auto range = plan.beginStep(e.first);
        QCOMPARE(range.first, double(e.second.first));
        QCOMPARE(range.second, double(e.second.second));
        // ranges() maps a step name to a map that also holds the rate. The lambda finds the rate
        // the step was given; -1 would mean that the row expects a step it never listed.
        QCOMPARE(plan.ranges().value(QString::fromLatin1(e.first)).toMap().value("rate").toDouble(),
                 [&] {
                     for (const auto& s : steps)
                         if (s.first == e.first)
                             return s.second;
                     return -1.0;
                 }());
    }
}

void TestWeightedStepPlan::doublingSteps_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QList<double>>("rates");
    QTest::newRow("rising") << 1.0 << QList<double>{1, 2, 4};
    // The sign chooses the direction: a negative rate gives the same values as its positive
    // counterpart in reverse, so the last step gets 1.
    QTest::newRow("falling") << -1.0 << QList<double>{4, 2, 1};
    QTest::newRow("rising from 0.5") << 0.5 << QList<double>{0.5, 1, 2};
}

void TestWeightedStepPlan::doublingSteps()
{
    QFETCH(double, rate);
    QFETCH(QList<double>, rates);
    WeightedStepPlan plan(0, 100);
    plan.addDoublingSteps("L", 3, rate);
    QCOMPARE(plan.steps().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The numbers appended to the name start at 0: L0, L1, L2.
        QCOMPARE(plan.steps().at(i).name, QByteArray("L") + QByteArray::number(i));
        QCOMPARE(plan.steps().at(i).rate, rates.at(i));
    }
    // Added steps have no ranges until the plan is computed.
    QVERIFY(plan.ranges().isEmpty());
}

void TestWeightedStepPlan::removeStepRedistributes()
{
    WeightedStepPlan plan(0, 100);
    plan.build({{"a", 1}, {"b", 1}, {"c", 2}});
    plan.removeStep("b", true);
    QCOMPARE(plan.steps().size(), 2);
    // a keeps its range, and c alone takes over the share of b by starting where a ends. Dividing
    // anew by the rates 1 and 2 would have ended a at 33.
    QCOMPARE(plan.beginStep("a"), std::make_pair(0.0, 25.0));
    QCOMPARE(plan.beginStep("c"), std::make_pair(25.0, 100.0));
    // The removed step's entry still answers.
    QCOMPARE(plan.beginStep("b"), std::make_pair(25.0, 50.0));
}

void TestWeightedStepPlan::removeStepWithoutRedistribute()
{
    WeightedStepPlan plan(0, 100);
    plan.build({{"a", 1}, {"b", 1}, {"c", 2}});
    plan.removeStep("b", false);
    // Nothing moves, so 25..50 stays as a gap between a and c.
    QCOMPARE(plan.beginStep("c"), std::make_pair(50.0, 100.0));
    // Removing the last step leaves nothing to spread over.
    plan.removeStep("c", true);
    // a is the only step left, yet it is not stretched to 100: a freed share does not go back to
    // an earlier step.
    QCOMPARE(plan.beginStep("a"), std::make_pair(0.0, 25.0));
    QCOMPARE(plan.steps().size(), 1);
}

void TestWeightedStepPlan::removeUnknownStep()
{
    WeightedStepPlan plan(0, 100);
    plan.build({{"a", 1}, {"b", 1}});
    // An unknown name has to leave steps and ranges alone, even when redistribution is asked for.
    plan.removeStep("zz", true);
    QCOMPARE(plan.steps().size(), 2);
    QCOMPARE(plan.beginStep("b"), std::make_pair(50.0, 100.0));
}

void TestWeightedStepPlan::beginStep()
{
    WeightedStepPlan plan(0, 90);
    plan.addStep("prepare", 1);
    plan.addNumberedSteps("inpaint", 5, 1);
    plan.update();
    // Six steps of rate 1 share 90, so each gets 15. inpaint3 is the fifth of them, after prepare
    // and inpaint0 to inpaint2, and gets 60..75.
    QCOMPARE(plan.beginStep("inpaint", 3), std::make_pair(60.0, 75.0));
    QCOMPARE(plan.current(), QString("inpaint3"));
    QVERIFY(plan.elapsed() >= 0);
    // An unknown key changes nothing.
    QCOMPARE(plan.beginStep("inpaint", 7), std::make_pair(0.0, 0.0));
    QCOMPARE(plan.current(), QString("inpaint3"));
    // Without a name the step begun last is looked up.
    QCOMPARE(plan.beginStep(), std::make_pair(60.0, 75.0));
    QCOMPARE(plan.beginStep("prepare"), std::make_pair(0.0, 15.0));
    // An empty name with -1 acts like a call without arguments. The last step begun is now
    // prepare, hence 0..15.
    QCOMPARE(plan.beginStep(QByteArray(), -1), std::make_pair(0.0, 15.0));
}

void TestWeightedStepPlan::beginStepBeforeUpdate()
{
    WeightedStepPlan plan(0, 100);
    plan.addStep("a", 1);
    // addStep() computes nothing, so there is no range to find. The failed lookup gives 0, 0 and
    // does not begin the step: no name is current and no time has run.
    QCOMPARE(plan.beginStep("a"), std::make_pair(0.0, 0.0));
    QVERIFY(plan.current().isEmpty());
    QCOMPARE(plan.elapsed(), 0);
}

void TestWeightedStepPlan::setStepRateWaitsForUpdate()
{
    WeightedStepPlan plan(0, 100);
    plan.addNumberedSteps("pass", 2, 1);
    plan.update();
    plan.setStepRate("pass", 1, 3);
    // The new rate is only noted; the border computed from rates 1 and 1 stands until update().
    QCOMPARE(plan.beginStep("pass", 1), std::make_pair(50.0, 100.0));
    plan.setRange(0, 200);
    plan.update();
    // Now the rates 1 and 3 share 200, so one unit is worth 50.
    QCOMPARE(plan.beginStep("pass", 0), std::make_pair(0.0, 50.0));
    QCOMPARE(plan.beginStep("pass", 1), std::make_pair(50.0, 200.0));
}

void TestWeightedStepPlan::clearStepsKeepsRanges()
{
    WeightedStepPlan plan(0, 100);
    plan.build({{"a", 1}});
    plan.clearSteps();
    QVERIFY(plan.steps().isEmpty());
    // Only the list is emptied; the computed range still answers.
    QCOMPARE(plan.beginStep("a"), std::make_pair(0.0, 100.0));
    plan.build({{"b", 1}});
    // The entry for a remains beside the new one for b, since neither clearSteps() nor build()
    // drops ranges computed earlier.
    QCOMPARE(plan.ranges().size(), 2);
}

// No widgets are used, so an application object without a GUI is enough and no display is needed.
QTEST_GUILESS_MAIN(TestWeightedStepPlan)
#include "tst_weightedstepplan.moc"
