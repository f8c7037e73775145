/*
 * Checks three functions that turn descriptions of light controls into values:
 * collectLightControlValues reads widgets into a name-to-value map, addLightGroupTypes adds eight
 * group types derived from a map of values, and lightTintOfControls looks for a tint among the
 * controls. Controls are variant maps, and a widget travels inside one as a plain pointer. Many
 * cases fix what happens with absent, mismatched or repeated entries.
 */
#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/EditorFilmLightShapeButton.h"
#include "editor/pageparts/LightControlValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QtTest>

namespace {

// Without a widget the key is left out altogether. The pointer goes through QObject* before it
// becomes void*, so a reader has to cast it back to QObject* first and then to the widget type.
// The map does not own the widget, which must outlive the call that reads it.
QVariantMap entry(const QString& name, const QString& kind, QObject* widget = nullptr)
{
    QVariantMap map{{"name", name}, {"control", kind}};
    if (widget)
        map.insert("widget", QVariant::fromValue(static_cast<void*>(widget)));
    return map;
}

} // namespace

class TestLightControlValues : public QObject {
    Q_OBJECT

private slots:
    void widgetsGiveTheirValues()
    {
        CoSliderBox slider;
        slider.setRange(0, 100);
        slider.setValue(30);
        CoSliderBox reversed;
        reversed.setRange(0, 100);
        reversed.setValue(30);
        QCheckBox check;
        check.setChecked(true);
        CoColorButton colour;
        colour.setColor(QColor(0x12, 0x34, 0x56));
        EditorFilmLightShapeButton shape;
        shape.setFilePath("shapes/beam.png");
        QVariantMap back = entry("back", "sliderbox", &reversed);
        // The value is mirrored within the slider's range: 30 of 0 to 100 is read as 70.
        back.insert("reverse", true);
        QVariantMap constant = entry("k", "constant");
        constant.insert("default", 2.5);
        const QVariantMap values = collectLightControlValues(
            {entry("size", "sliderbox", &slider), back, entry("on", "checkbox", &check),
             entry("c", "color", &colour), entry("shape", "lightshape", &shape), constant,
             entry("nodefault", "value")});
        QCOMPARE(values.value("size").toDouble(), 30.0);
        QCOMPARE(values.value("back").toDouble(), 70.0);
        QCOMPARE(values.value("on").toBool(), true);
        QCOMPARE(values.value("c").toUInt(), 0xff123456u);
        QCOMPARE(values.value("shape").toString(), QStringLiteral("shapes/beam.ies"));
        QCOMPARE(values.value("k").toDouble(), 2.5);
        // An entry with no widget and no default adds no key, not even an empty one.
        QVERIFY(!values.contains("nodefault"));
    }

    void missingOrWrongWidgetsGiveNothing()
    {
        QCheckBox check;
        CoSliderBox slider;
        slider.setRange(0, 10);
        slider.setValue(4);
        // In the first four entries the widget is absent or does not fit the named control, so
        // they must be skipped, not read through a wrong cast.
        const QVariantMap values = collectLightControlValues(
            {entry("a", "sliderbox"), entry("b", "sliderbox", &check), entry("c", "color", &check),
             entry("d", "checkbox", &slider), entry("a2", "sliderbox", &slider), entry("a2", "checkbox", &check)});
        QVERIFY(!values.contains("a"));
        QVERIFY(!values.contains("b"));
        QVERIFY(!values.contains("c"));
        QVERIFY(!values.contains("d"));
        // A later entry of the same name wins.
        QCOMPARE(values.value("a2").userType(), int(QMetaType::Bool));
    }

    void groupTypes_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("expected");
        const QStringList none8{"none", "none", "none", "none", "none", "none", "none", "none"};
        // A name is pos_, the slot, ies_number and, when rotated, a further 1: slot 2 of 3 is
        // pos_23, or pos_231 rotated.
        QTest::newRow("three") << QVariantMap{{"ies_number", 3}, {"ies_rotate", false}}
                               << QStringList{"pos_13", "pos_23", "pos_33", "none", "none", "none", "none", "none"};
        QTest::newRow("three rotated") << QVariantMap{{"ies_number", 3}, {"ies_rotate", true}}
                                       << QStringList{"pos_131", "pos_231", "pos_331", "none",
                                                      "none",    "none",    "none",    "none"};
        QTest::newRow("zero") << QVariantMap{{"ies_number", 0}} << none8;
        // Slots end at 8 though ten are asked for; pos_110 is slot 1 followed by 10, with no
        // decimal part from the double.
        QTest::newRow("ten") << QVariantMap{{"ies_number", 10.0}}
                             << QStringList{"pos_110", "pos_210", "pos_310", "pos_410",
                                            "pos_510", "pos_610", "pos_710", "pos_810"};
        QTest::newRow("missing") << QVariantMap{{"size", 3}} << QStringList();
    }

    void groupTypes()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, expected);
        const QVariantMap result = addLightGroupTypes(values);
        // An empty list marks the case where ies_number is missing and the map must come back
        // unchanged.
        if (expected.isEmpty()) {
            QCOMPARE(result, values);
            return;
        }
        // Slots count from 1 and the list from 0. Unused slots must hold the text none, since a
        // missing key would read as an empty string.
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(result.value(QStringLiteral("grouptype%1").arg(i)).toString(), expected.at(i - 1));
        QVERIFY(!result.contains("grouptype9"));
    }

    void tintControl_data()
    {
        QTest::addColumn<QVariantList>("controls");
        QTest::addColumn<bool>("tint");
        QTest::addColumn<QColor>("colour");
        const QColor start(1, 2, 3);
        QTest::newRow("three parts") << QVariantList{QVariantMap{{"name", "$tint"}, {"default", "255,128,0"}}}
                                     << true << QColor(255, 128, 0);
        // The return value tells that a $tint control exists, not that its colour could be read,
        // so an incomplete default still gives true.
        QTest::newRow("two parts keeps colour") << QVariantList{QVariantMap{{"name", "$tint"}, {"default", "255,128"}}}
                                                << true << start;
        QTest::newRow("empty part keeps colour") << QVariantList{QVariantMap{{"name", "$tint"}, {"default", "1,,3"}}}
                                                 << true << start;
        QTest::newRow("no tint control") << QVariantList{QVariantMap{{"name", "tint"}, {"default", "9,9,9"}}}
                                         << false << start;
        QTest::newRow("first one counts")
            << QVariantList{QVariantMap{{"name", "$tint"}, {"default", "10,20,30"}},
                            QVariantMap{{"name", "$tint"}, {"default", "40,50,60"}}}
            << true << QColor(10, 20, 30);
    }

    void tintControl()
    {
        QFETCH(QVariantList, controls);
        QFETCH(bool, tint);
        QFETCH(QColor, colour);
        // Must equal start in the data rows, which is how an untouched colour is recognised.
        QColor result(1, 2, 3);
        QCOMPARE(lightTintOfControls(controls, &result), tint);
        QCOMPARE(result, colour);
    }
};

int main(int argc, char** argv)
{
    // Widgets need a QApplication, so it is created before the tests build theirs.
    QApplication app(argc, argv);
    TestLightControlValues test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lightcontrolvalues.moc"
