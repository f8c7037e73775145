/*
 * Builds the HDR page: fixed sliders and a skin tone check box and, in testing mode, a list of
 * tone mapping operators whose controls are created at run time. Each operator parameter is a
 * descriptor map in m_operatorParameters, and its control, if it has one, is stored in the same
 * map under "widget". onTonemapChanged rebuilds these, updateRelatedControls enables or disables
 * them, and tonemapParameters reads their values back. Changes end in refreshPreview;
 * buildActionProperty collects the settings, and startProcessing passes them to the worker the
 * page owns.
 */
#include "editor/hdr/EditorPropertyHDR.h"

#include "common/pickers/WheelEventEater.h"
#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/workers/FilterHDRWorker.h"
#include "editor/workers/TonemapCatalogue.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <vector>

namespace {

// Null when the descriptor has no control, as with the fixed parameter types. The pointer is
// stored as a QObject pointer and must be read back as that same type, or the variant yields null.
QWidget* widgetOf(const QVariantMap& descriptor)
{
    return qobject_cast<QWidget*>(descriptor.value(QStringLiteral("widget")).value<QObject*>());
}

} // namespace

EditorPropertyHDR::EditorPropertyHDR(EditorArea* area, QWidget* parent)
    : EditorSliderPresetPage(area, parent)
    , m_stateHolder(new WidgetStateHolder(this))
{
    setActionName(QStringLiteral("Hdr"));
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addLayout(top);

    m_amount = makeBox(false, tr("amount"), contentFrame());
    m_amount->setRange(0, {20, 40, 50, 60, 80}, 100);
    m_amount->setValue(50);
    m_radius = makeBox(false, tr("radius"), contentFrame());
    m_radius->setRange(1, {5, 30, 60, 80}, 100);
    m_radius->setValue(100);
    m_vibrance = makeBox(false, tr("filter/hdr") + QStringLiteral(" (") + tr("filter/vibrance") + QStringLiteral(")"),
                         contentFrame());
    m_vibrance->setRange(0, {20, 40, 50, 60, 80}, 100);
    m_vibrance->setValue(50);
    m_skintones = new QCheckBox(tr("filteroption/protectskintones"), contentFrame());
    m_skintones->setChecked(true);
    m_skintones->setEnabled(false);
    m_brightness = makeBox(false, tr("color/bright"), contentFrame());
    m_brightness->setRange(-100, 0, 100);
    m_brightness->setValue(0);
    m_brightness->hide();

    for (CoSliderBox* box : {m_amount, m_radius, m_vibrance})
        contentLayout()->addWidget(box);
    contentLayout()->addWidget(m_skintones);
    QList<CoSliderBox*> aligned{m_amount, m_radius, m_vibrance, m_brightness};
    // Outside testing mode m_operator, m_operatorContainer and m_operatorLayout stay null, so code
    // that uses them has to check or be reachable only through the operator list. The "more"
    // button that reveals the brightness slider is also added only here.
    if (isTestingMode()) {
        m_operator = new QComboBox(contentFrame());
        // The table ends with an entry whose key is empty. The operator's type string travels as
        // item data, which onTonemapChanged and buildActionProperty read back.
        for (const TonemapOperatorMenuEntry* e = tonemapOperatorMenu(); e->key[0] != '\0'; ++e)
            m_operator->addItem(tr(e->key), QString::fromLatin1(e->type));
        m_operator->setMaxVisibleItems(m_operator->count());
        WheelEventEater::instance()->attachComboBox(m_operator);
        contentLayout()->addWidget(m_operator);
        m_operatorContainer = new QWidget(contentFrame());
        m_operatorLayout = new QVBoxLayout(m_operatorContainer);
        m_operatorLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout()->addWidget(m_operatorContainer);
        addMoreButton(contentLayout());
        // Connected after the list is filled, because the first addItem already changes the
        // current index from -1 to 0 and would start a rebuild and a preview in the middle of
        // construction.
        connect(m_operator, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &EditorPropertyHDR::onTonemapChanged);
    }
    contentLayout()->addWidget(m_brightness);
    CoSliderBox::alignSpinBoxWidths(aligned);

    for (CoSliderBox* box : {m_amount, m_radius, m_vibrance, m_brightness}) {
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHDR::onSliderBoxValueChanged);
        m_stateHolder->addSliderBox(box);
    }
    m_stateHolder->addButton(m_skintones);
    // clicked, unlike toggled, is not emitted by setChecked, so only the user's own clicks ask for
    // a preview here.
    connect(m_skintones, &QCheckBox::clicked, this, &EditorPropertyHDR::onSliderBoxValueChanged);

    addPageButtons();
    m_worker = new FilterHDRWorker;
    setToggleButtonsChecked(false, -1);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyHDR::~EditorPropertyHDR()
{
    // Runs hold the worker pointer given to them in startProcessing, so they must end before it is
    // deleted.
    stopRuns();
    delete m_worker;
}

void EditorPropertyHDR::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

// Besides the held image this also resets the worker's cache, so nothing cached for this visit is
// carried into the next.
void EditorPropertyHDR::deactivate()
{
    m_resultImage = QImage();
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyHDR::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Hdr"), QVariantMap());
    property.setText(tr("filter/hdr"));
    property[QStringLiteral("type")] = 1;
    property[QStringLiteral("amount")] = m_amount->value();
    property[QStringLiteral("radius")] = m_radius->value();
    property[QStringLiteral("vibrance")] = m_vibrance->value();
    property[QStringLiteral("brightness")] = m_brightness->value();
    property[QStringLiteral("skintones")] = m_skintones->isChecked();
    QVariantMap tonemap = tonemapParameters();
    // The entry is written only if the chosen operator has parameters, so the property has no
    // "tonemap" key outside testing mode or before an operator has been picked. The operator's
    // name goes into the same map, under "type".
    if (!tonemap.isEmpty() && m_operator) {
        tonemap.insert(QStringLiteral("type"), m_operator->currentData().toString());
        property[QStringLiteral("tonemap")] = tonemap;
    }
    return property;
}

// Sets the defaults first and commits them, then puts the stored action's values on top. The state
// holder has thus seen the defaults, not the stored values, when commit runs. The operator and its
// parameters are not read back.
void EditorPropertyHDR::loadActionProperty()
{
    blockChildSignals(this, true);
    m_amount->setValue(50);
    m_radius->setValue(100);
    m_vibrance->setValue(50);
    m_brightness->setValue(0);
    m_skintones->setChecked(true);
    m_skintones->setEnabled(true);
    m_stateHolder->commit();
    m_worker->resetCache(QVariant());
    const ActionProperty property = actionProperty();
    if (!property.parameters().isEmpty()) {
        m_amount->setValue(property.value(QStringLiteral("amount")).toInt());
        m_radius->setValue(property.value(QStringLiteral("radius")).toInt());
        m_vibrance->setValue(property.value(QStringLiteral("vibrance")).toInt());
        m_brightness->setValue(property.value(QStringLiteral("brightness")).toInt());
        m_skintones->setChecked(property.value(QStringLiteral("skintones")).toBool());
    }
    // Signals stay blocked across both rounds of setValue, so the whole load asks for one preview,
    // through the call below.
    blockChildSignals(this, false);
    onSliderBoxValueChanged();
}

void EditorPropertyHDR::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // isFinal on the property decides the kind of run; the bool argument is unused.
    const bool final = property.isFinal();
    if (final)
        setWaitingCancelable(true);
    processor()->process(m_worker, source, property, final ? 1 : 0, 0, 100);
}

void EditorPropertyHDR::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // The load's own preview is the first capture; a later one means the user changed something.
    keepHeldResult(m_stateHolder, result, filterResult, 1);
}

// Brightness still goes into the property while hidden, since buildActionProperty does not look at
// visibility.
void EditorPropertyHDR::moreButtonToggled(int, bool on)
{
    m_brightness->setVisible(on);
}

QList<QAction*> EditorPropertyHDR::presetMenuActions(QObject* parent)
{
    // Amount and radius alone make up a level. choosePreset must name the same keys and sliders;
    // vibrance, brightness and skin tones are left as they are.
    return levelActions(m_worker, parent, {{QStringLiteral("amount"), m_amount}, {QStringLiteral("radius"), m_radius}});
}

void EditorPropertyHDR::choosePreset(const QAction* action)
{
    takeLevel(action, {{QStringLiteral("amount"), m_amount}, {QStringLiteral("radius"), m_radius}});
}

void EditorPropertyHDR::onSliderBoxValueChanged()
{
    // This slot serves several controls, and only a vibrance change may switch the check box: at
    // vibrance 0 it is greyed out, at other values it can be used.
    if (sender() == m_vibrance)
        m_skintones->setEnabled(m_vibrance->value() != 0);
    refreshPreview();
}

// Reads "minimum,stop,...,maximum": "0,10,50" gives a range of 0 to 50 with a stop at 10, and
// "0,50" the same range without stops. Text with fewer than two parts falls back to 0-100, and a
// part that is not a number counts as 0.
void EditorPropertyHDR::applyRangeText(CoSliderBox* box, const QString& range)
{
    const QStringList parts = range.split(QLatin1Char(','));
    if (parts.size() < 2) {
        box->setRange(0, 100);
        return;
    }
    const double minimum = parts.first().trimmed().toDouble();
    const double maximum = parts.last().trimmed().toDouble();
    std::vector<double> stops;
    for (int i = 1; i + 1 < parts.size(); ++i)
        stops.push_back(parts.at(i).trimmed().toDouble());
    if (stops.empty())
        box->setRange(minimum, maximum);
    else
        box->setRange(minimum, stops, maximum);
}

void EditorPropertyHDR::onTonemapChanged()
{
    if (!m_operator || !m_operatorLayout)
        return;
    // The descriptors are what leads back to the old controls, so these are deleted before the
    // list is cleared. Deleting at once is possible because the signal came from the operator list
    // and not from one of them.
    for (const QVariant& item : qAsConst(m_operatorParameters)) {
        if (QWidget* w = widgetOf(item.toMap())) {
            m_operatorLayout->removeWidget(w);
            delete w;
        }
    }
    m_operatorParameters.clear();
    const QString name = m_operator->currentData().toString();
    m_operatorParameters = name.isEmpty() ? QVariantList() : tonemapParameterList(name);
    QList<CoSliderBox*> aligned{m_amount, m_radius};
    for (QVariant& item : m_operatorParameters) {
        // toMap returns a copy, so the descriptor with its new "widget" entry has to be written
        // back to the list at the end of the loop body; otherwise later reads would find no
        // control.
        QVariantMap descriptor = item.toMap();
        const QString type = descriptor.value(QStringLiteral("type")).toString();
        const QString label = tr(descriptor.value(QStringLiteral("dispname")).toString().toUtf8().constData());
        const QString def = descriptor.value(QStringLiteral("def")).toString();
        if (type == QLatin1String("checkbox")) {
            auto* check = new QCheckBox(label, m_operatorContainer);
            check->setChecked(def == QLatin1String("true"));
            m_operatorLayout->addWidget(check);
            connect(check, &QCheckBox::clicked, this, &EditorPropertyHDR::onTonemapControlChanged);
            descriptor.insert(QStringLiteral("widget"), QVariant::fromValue<QObject*>(check));
        } else if (type == QLatin1String("slider") || type == QLatin1String("sliderint")) {
            auto* box = makeBox(type == QLatin1String("slider"), label, m_operatorContainer);
            applyRangeText(box, descriptor.value(QStringLiteral("range")).toString());
            // The default is set before the connection is made, so creating the controls asks for
            // no previews; one follows when all are there.
            box->setValue(def.toDouble());
            m_operatorLayout->addWidget(box);
            connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHDR::onTonemapControlChanged);
            descriptor.insert(QStringLiteral("widget"), QVariant::fromValue<QObject*>(box));
            aligned.append(box);
        }
        // Types without a control, such as "int" or "bool", keep their descriptor unchanged, and
        // tonemapParameters later sends their default.
        item = descriptor;
    }
    // Runs after the loop because a control may depend on a check box that comes later in the
    // list.
    updateRelatedControls();
    CoSliderBox::alignSpinBoxWidths(aligned);
    refreshPreview();
}

void EditorPropertyHDR::onTonemapControlChanged()
{
    // The enabled states follow the click first, then the preview is asked for. A disabled control
    // still sends its value, as tonemapParameters does not check for it.
    updateRelatedControls();
    refreshPreview();
}

// Collects a value for each descriptor of a known type: from the live control for check boxes and
// sliders, from the default text for the fixed types. Other types are left out. The result is
// empty when no operator has been set up, which buildActionProperty relies on.
QVariantMap EditorPropertyHDR::tonemapParameters() const
{
    QVariantMap map;
    for (const QVariant& item : m_operatorParameters) {
        const QVariantMap d = item.toMap();
        const QString name = d.value(QStringLiteral("name")).toString();
        const QString type = d.value(QStringLiteral("type")).toString();
        const QString def = d.value(QStringLiteral("def")).toString();
        QWidget* w = widgetOf(d);
        if (type == QLatin1String("checkbox")) {
            auto* check = qobject_cast<QCheckBox*>(w);
            map.insert(name, check ? check->isChecked() : false);
        } else if (type == QLatin1String("slider") || type == QLatin1String("sliderint")) {
            auto* box = qobject_cast<CoSliderBox*>(w);
            // Both slider types arrive as a double, because the two sides of the choice share that
            // type; "sliderint" is no exception.
            map.insert(name, box ? box->value() : def.toDouble());
        } else if (type == QLatin1String("bool")) {
            map.insert(name, def == QLatin1String("true"));
        } else if (type == QLatin1String("int")) {
            // toInt does not round: a default of "1.5" fails to parse and gives 0.
            map.insert(name, def.toInt());
        } else if (type == QLatin1String("float")) {
            map.insert(name, def.toFloat());
        } else if (type == QLatin1String("double")) {
            map.insert(name, def.toDouble());
        }
    }
    return map;
}

// Enables each control by the names in its "related" text, all of which must hold. "a,-b" means
// that a has to be on and b off; one condition that fails is enough to disable the control.
void EditorPropertyHDR::updateRelatedControls()
{
    // The lookup is filled first, so a name may refer to any place in the list. The copied maps
    // hold the same control pointers, so the check box states read below are current.
    QHash<QString, QVariantMap> byName;
    for (const QVariant& item : qAsConst(m_operatorParameters)) {
        const QVariantMap d = item.toMap();
        byName.insert(d.value(QStringLiteral("name")).toString(), d);
    }
    for (const QVariant& item : qAsConst(m_operatorParameters)) {
        const QVariantMap d = item.toMap();
        QWidget* control = widgetOf(d);
        if (!control)
            continue;
        bool enabled = true;
        // Splitting an empty text gives one empty part, which is skipped, so a control without
        // relations stays enabled.
        for (QString part : d.value(QStringLiteral("related")).toString().split(QLatin1Char(','))) {
            part = part.trimmed();
            if (part.isEmpty())
                continue;
            const bool negated = part.startsWith(QLatin1Char('-'));
            if (negated)
                part.remove(0, 1);
            const QVariantMap other = byName.value(part);
            const QString type = other.value(QStringLiteral("type")).toString();
            bool on;
            if (type == QLatin1String("checkbox")) {
                auto* check = qobject_cast<QCheckBox*>(widgetOf(other));
                if (!check)
                    continue;
                on = check->isChecked();
            } else if (type == QLatin1String("bool")) {
                on = other.value(QStringLiteral("def")).toString() == QLatin1String("true");
            } else {
                // Only on/off parameters can be a condition. A name that is not in the list gives
                // an empty map and ends up here too, without effect.
                continue;
            }
            // For "-b" with b checked both sides are true, so the control is disabled; for "a"
            // with a unchecked both are false, with the same outcome.
            if (on == negated)
                enabled = false;
        }
        control->setEnabled(enabled);
    }
}
