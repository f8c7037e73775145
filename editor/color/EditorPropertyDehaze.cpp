/*
 * Builds a haze removal page on top of EditorHazeMapPage, which receives the FilterDehazeWorker
 * from the constructor. Box changes and test radio clicks meet in onValueChanged, which builds the
 * parameters, adds the test mode if there is one and calls processImage. The test row exists only
 * together with m_cutoff, so code that touches it checks that pointer first.
 */
#include "editor/color/EditorPropertyDehaze.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterDehazeWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A stored value as an int; missing or unreadable ones give the default.
int storedInt(const ActionProperty& stored, const char* key, int fallback)
{
    bool ok = false;
    const double v = stored.valueOr(QLatin1String(key), fallback).toDouble(&ok);
    return ok && v == v ? int(std::clamp(v, -1e6, 1e6)) : fallback;
}

} // namespace

EditorPropertyDehaze::EditorPropertyDehaze(EditorArea* area, QWidget* parent)
    : EditorHazeMapPage(area, parent, new FilterDehazeWorker)
{
    setActionName(QStringLiteral("Dehaze"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    m_amount = addBox(layout, content, tr("amount"), 0, 100, 50);
    m_shadow = addBox(layout, content, tr("highlights/lightenshadows"), 0, 150, 0);
    addMoreButton(layout);
    addMapBoxes(layout, content);
    QList<CoSliderBox*> boxes{m_amount, m_shadow, m_tolerance};
    if (m_cutoff) {
        boxes << m_cutoff;
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        m_testGroup = new QButtonGroup(this);
        const QStringList names{tr("filter/dehaze"), QStringLiteral("Dark"), QStringLiteral("Trans")};
        // The id is the index in names and later becomes "test_mode": 0 is the normal view, 1 is
        // "Dark" and 2 is "Trans".
        for (int id = 0; id < names.size(); ++id) {
            auto* radio = new QRadioButton(names[id], content);
            radio->setChecked(id == 0);
            m_testGroup->addButton(radio, id);
            row->addWidget(radio);
        }
        layout->addLayout(row);
        connect(m_testGroup, &QButtonGroup::idClicked, this,
                &EditorPropertyDehaze::onTestTypeClicked);
    }
    for (CoSliderBox* box : boxes)
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyDehaze::onValueChanged);
    CoSliderBox::alignSpinBoxWidths(boxes);

    addPageButtons();
}

FilterDehazeWorker* EditorPropertyDehaze::worker() const
{
    // The cast holds because the constructor passes a FilterDehazeWorker to the base class; a
    // worker of another type there would make it undefined.
    return static_cast<FilterDehazeWorker*>(m_worker);
}

ActionProperty EditorPropertyDehaze::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Dehaze"),
                            {{"amount", m_amount->value()}, {"dehaze_shadow", m_shadow->value()}});
    addMapValues(&property);
    property.setText(tr("filter/dehaze"));
    // Building the parameters also sets the apply button, so its state follows each change of a
    // value. The amount is cut to a whole number before it is compared with 0.
    if (applyButton())
        applyButton()->setEnabled(int(m_amount->value()) != 0 || historyFlag());
    return property;
}

void EditorPropertyDehaze::moreButtonToggled(int, bool on)
{
    m_tolerance->setVisible(on);
}

void EditorPropertyDehaze::loadActionProperty()
{
    m_worker->resetCache(QVariant());
    blockChildSignals(this, true);
    m_amount->setValue(50);
    m_shadow->setValue(0);
    m_tolerance->setValue(40);
    if (m_cutoff) {
        // Has to be set by hand, as setChecked does not emit idClicked and onTestTypeClicked is
        // therefore not called.
        m_testType = 0;
        m_testGroup->button(0)->setChecked(true);
        m_cutoff->setValue(100);
    }
    const ActionProperty stored = actionProperty();
    // Only these three values are read back; the cutoff and the test type start from 100 and 0 on
    // each load.
    if (!stored.parameters().isEmpty()) {
        m_amount->setValue(storedInt(stored, "amount", 50));
        m_shadow->setValue(storedInt(stored, "dehaze_shadow", 0));
        m_tolerance->setValue(storedInt(stored, "tolerance", 40));
    }
    blockChildSignals(this, false);
    // Compares with the default of 40, so a stored tolerance of 60 gives true and an untouched one
    // gives false.
    setToggleButtonsChecked(int(m_tolerance->value()) != 40);
    onValueChanged();
}

void EditorPropertyDehaze::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyDehaze::onValueChanged()
{
    ActionProperty property = buildActionProperty(false);
    // Added here and not in buildActionProperty, so parameters built by another caller carry no
    // test mode.
    if (m_cutoff)
        property[QStringLiteral("test_mode")] = m_testType;
    processImage(sourceImage(), property);
}

void EditorPropertyDehaze::onTestTypeClicked(int id)
{
    // Stored before the call, because onValueChanged reads the member to fill in the test mode.
    m_testType = id;
    onValueChanged();
}
