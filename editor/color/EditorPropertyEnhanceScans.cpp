/*
 * Offers a choice of document clean-ups, shows just the controls the chosen one uses and runs the
 * worker again whenever a value changes. Control signals meet in onValueChanged(), which updates
 * the visibility and passes a new ActionProperty to processImage(); loading a step ends there too.
 * The worker keeps a cache between runs, which is reset whenever the page is entered or left. A
 * finished picture goes through processFinished() to m_result, and the buttons use it from there.
 */
#include "editor/color/EditorPropertyEnhanceScans.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterEnhanceScansWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, double value)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    box->setRange(0, 100);
    box->setDefaultValue(value);
    box->setValue(value);
    layout->addWidget(box);
    return box;
}

// A stored value as an int within the sliders' range; missing or unreadable ones give the default.
int storedInt(const ActionProperty& stored, const char* key, int fallback)
{
    // With a fallback of 50, a missing key or unreadable text gives 50, 140 is held at 100, and
    // 62.9 becomes 62 because the cast cuts off the fraction.
    bool ok = false;
    const double v = stored.valueOr(QLatin1String(key), fallback).toDouble(&ok);
    return ok && std::isfinite(v) ? int(std::clamp(v, 0.0, 100.0)) : fallback;
}

} // namespace

EditorPropertyEnhanceScans::EditorPropertyEnhanceScans(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterEnhanceScansWorker)
{
    setActionName(QStringLiteral("EnhanceScans"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    layout->addWidget(new QLabel(tr("type"), content));
    auto* types = new QVBoxLayout;
    types->setContentsMargins(11, 0, 0, 0);
    types->setSpacing(0);
    m_type = new QButtonGroup(this);
    const QList<QPair<QString, int>> buttons{{tr("filteroption/removeshadows"), RemoveShadows},
                                             {tr("filteroption/bwdocument"), BWDocument},
                                             {tr("filteroption/colordocument"), ColorDocument},
                                             {tr("object/text"), Text}};
    for (const auto& button : buttons) {
        auto* radio = new QRadioButton(button.first, content);
        // The button id is the type value itself: checkedId() goes straight into the stored step
        // and button(id) finds it again on loading. Renumbering the enum would therefore change
        // the meaning of steps already stored.
        m_type->addButton(radio, button.second);
        types->addWidget(radio);
    }
    // One button has to be checked from the start. Without it checkedId() is -1, which would hide
    // all the value controls and end up in the property as the type.
    m_type->button(RemoveShadows)->setChecked(true);
    layout->addLayout(types);
    m_amount = addBox(layout, content, tr("radius"), 50);
    m_strength = addBox(layout, content, tr("strength"), 50);
    m_shadow = addBox(layout, content, tr("filteroption/shadow"), 100);
    m_blockSize = addBox(layout, content, tr("radius"), 50);
    m_blockSize->setRange(0, 50, 100);
    m_preserve = new QCheckBox(tr("filteroption/preservecolor"), content);
    layout->addWidget(m_preserve);
    const QList<CoSliderBox*> boxes{m_amount, m_strength, m_shadow, m_blockSize};
    CoSliderBox::alignSpinBoxWidths(boxes);

    // idClicked comes from clicks only, not from setChecked(), so code that changes the type must
    // update the visibility itself.
    connect(m_type, &QButtonGroup::idClicked, this, &EditorPropertyEnhanceScans::onValueChanged);
    for (CoSliderBox* box : boxes)
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyEnhanceScans::onValueChanged);
    connect(m_preserve, &QCheckBox::stateChanged, this, &EditorPropertyEnhanceScans::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyEnhanceScans::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyEnhanceScans::onButtonClicked);
    }

    setToggleButtonsChecked(false);
    setMaskEnabled(true, 0);
    // Comes last because it needs the checked button and all the boxes to exist.
    updateVisibility();
}

EditorPropertyEnhanceScans::~EditorPropertyEnhanceScans()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyEnhanceScans::activate()
{
    EditorPropertyWidget::activate();
    // The cached estimate belongs to one photo, so it is dropped before the source for this visit
    // is prepared.
    m_worker->resetCache(QVariant());
    preparePreviewSource(false);
}

void EditorPropertyEnhanceScans::deactivate()
{
    m_result = QImage();
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyEnhanceScans::buildActionProperty(bool)
{
    // All six values are written whatever the type, hidden ones included. With Text chosen,
    // "amount" and "blocksize" are still stored, so they survive a change of type.
    ActionProperty property(QStringLiteral("EnhanceScans"),
                            {{"type", m_type->checkedId()},
                             {"amount", m_amount->value()},
                             {"strength", m_strength->value()},
                             {"shadow", m_shadow->value()},
                             {"blocksize", m_blockSize->value()},
                             {"preserve", m_preserve->isChecked()}});
    property.setText(tr("filter/enhancescans"));
    return property;
}

void EditorPropertyEnhanceScans::updateVisibility()
{
    // The two document types show amount, strength and shadow, RemoveShadows shows block size and
    // preserve, and Text shows none. m_amount and m_blockSize carry the same label, so they must
    // not be visible together.
    const int type = m_type->checkedId();
    const bool document = type == ColorDocument || type == BWDocument;
    m_amount->setVisible(document);
    m_strength->setVisible(document);
    m_shadow->setVisible(document);
    m_blockSize->setVisible(type == RemoveShadows);
    m_preserve->setVisible(type == RemoveShadows);
}

void EditorPropertyEnhanceScans::loadActionProperty()
{
    // Blocked so that filling in the controls does not start a run for each of them.
    blockChildSignals(this, true);
    m_type->button(RemoveShadows)->setChecked(true);
    m_amount->setValue(50);
    m_strength->setValue(50);
    m_shadow->setValue(100);
    m_blockSize->setValue(50);
    m_preserve->setChecked(false);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        // A type without a button (the grey conversion of stored steps) keeps the default.
        const double type = stored.valueOr(QStringLiteral("type"), -1).toDouble();
        // The limits keep the cast to int defined, which it is not for a double outside the range
        // of int. A missing type arrives as -1, finds no button and leaves RemoveShadows checked,
        // while 1 selects BWDocument.
        if (std::isfinite(type) && type >= -1e6 && type <= 1e6) {
            if (QAbstractButton* button = m_type->button(int(type)))
                button->setChecked(true);
        }
        m_amount->setValue(storedInt(stored, "amount", 50));
        m_strength->setValue(storedInt(stored, "strength", 50));
        m_shadow->setValue(storedInt(stored, "shadow", 100));
        m_blockSize->setValue(storedInt(stored, "blocksize", 50));
        m_preserve->setChecked(stored.valueOr(QStringLiteral("preserve"), false).toBool());
    }
    updateVisibility();
    blockChildSignals(this, false);
    // The blocked signals started nothing, so the one run for the loaded values is requested here.
    onValueChanged();
}

void EditorPropertyEnhanceScans::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // The cancelable flag is not used; each run is started with the same arguments.
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyEnhanceScans::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    // The only place where m_result can receive a picture; the rest of the class just reads or
    // clears it.
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyEnhanceScans::onValueChanged()
{
    // This slot serves all the controls, so the visibility is also refreshed when only a slider
    // has moved.
    updateVisibility();
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyEnhanceScans::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
