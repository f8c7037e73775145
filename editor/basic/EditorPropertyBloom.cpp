/*
 * Builds three sliders from a table and converts between their values and a stored action. A
 * slider change asks for a new preview, startProcessing hands the source and the action to the
 * worker, and processFinished keeps the image. The key held by each slider links it to the
 * action's parameters and to the presets, so saving, loading and choosing a preset all walk the
 * same list.
 */
#include "editor/basic/EditorPropertyBloom.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterBloomWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QVBoxLayout>

namespace {

const char* const NameProperty = "_name";

QString nameOf(const CoSliderBox* box)
{
    return box->property(NameProperty).toString();
}

} // namespace

EditorPropertyBloom::EditorPropertyBloom(EditorArea* area, QWidget* parent)
    : EditorSliderPresetPage(area, parent)
    , m_worker(new FilterBloomWorker)
{
    setActionName(QStringLiteral("Bloom"));
    struct Control {
        const char* name;
        const char* label;
        int minimum;
        int stop;
        int maximum;
        int initial;
    };
    // The names become the parameter keys of stored actions, so renaming one makes loading fall
    // back to the default for older actions.
    const Control controls[] = {
        {"alpha", QT_TR_NOOP("level"), 30, 50, 100, 50},
        {"radius", QT_TR_NOOP("filter/blur"), 0, 50, 100, 50},
        {"contrast", QT_TR_NOOP("color/contrast"), 0, 50, 100, 50},
    };
    for (const Control& control : controls) {
        CoSliderBox* box = makeBox(false, tr(control.label), contentFrame());
        box->setProperty(NameProperty, QString::fromLatin1(control.name));
        // The three-point range is used only when the stop lies strictly between the ends, as in
        // 30, 50, 100.
        if (control.minimum < control.stop && control.stop < control.maximum)
            box->setRange(control.minimum, control.stop, control.maximum);
        else
            box->setRange(control.minimum, control.maximum);
        box->setValue(control.initial);
        box->setDefaultValue(control.initial);
        contentLayout()->addWidget(box);
        m_sliders.append(box);
        // Connected after the initial value is set, so that building the page does not ask for
        // previews.
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyBloom::onValueChanged);
    }

    addPageButtons();
    setMaskEnabled(true, 0);
}

EditorPropertyBloom::~EditorPropertyBloom()
{
    // Runs use m_worker, so they have to end before it is deleted.
    stopRuns();
    delete m_worker;
}

CoSliderBox* EditorPropertyBloom::slider(const QString& name) const
{
    for (CoSliderBox* box : m_sliders) {
        if (nameOf(box) == name)
            return box;
    }
    return nullptr;
}

void EditorPropertyBloom::activate()
{
    EditorPropertyWidget::activate();
    // The glow's blur is wide: previews run on a screen-sized copy.
    preparePreviewSource(true);
}

void EditorPropertyBloom::deactivate()
{
    // Releases the last result, so previewResultImage returns a null image until another run
    // finishes.
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyBloom::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Bloom"), QVariantMap());
    property.setText(tr("filter/bloom"));
    property[QStringLiteral("blendMode")] = ColorUtil::blendModeName(ColorUtil::Screen);
    // Fractions are cut off, and the clamp comes before the cast because a negative value would
    // wrap to a huge uint.
    for (const CoSliderBox* box : m_sliders)
        property[nameOf(box)] = uint(std::max(0, int(box->value())));
    return property;
}

// Signals are blocked while the sliders are set, so loading leads to one refresh at the end
// instead of one per slider. Each slider goes to its default first, which stands when the action
// lacks its key. The previous blocking state is put back afterwards.
void EditorPropertyBloom::loadActionProperty()
{
    const QVariantMap stored = actionProperty().parameters();
    for (CoSliderBox* box : m_sliders) {
        const bool wasBlocked = box->blockSignals(true);
        box->setValue(box->defaultValue());
        if (stored.contains(nameOf(box)))
            box->setValue(stored.value(nameOf(box)).toInt());
        box->blockSignals(wasBlocked);
    }
    refreshPreview();
}

void EditorPropertyBloom::onValueChanged()
{
    refreshPreview();
}

void EditorPropertyBloom::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyBloom::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

QList<QAction*> EditorPropertyBloom::presetMenuActions(QObject* parent)
{
    return levelActions(m_worker, parent, keyedSliders());
}

void EditorPropertyBloom::choosePreset(const QAction* action)
{
    // Only the sliders' own keys are taken over; the level's blend mode is not.
    takeLevel(action, keyedSliders());
}

// Pairs each key with its slider, for building the preset menu and for applying a chosen entry.
EditorSliderPresetPage::KeyedBoxes EditorPropertyBloom::keyedSliders() const
{
    KeyedBoxes boxes;
    for (CoSliderBox* box : m_sliders)
        boxes.append({nameOf(box), box});
    return boxes;
}
