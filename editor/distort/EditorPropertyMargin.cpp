#include "editor/distort/EditorPropertyMargin.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/core/WidgetChildUtil.h"
#include "editor/distort/FilterMarginWorker.h"
#include "editor/distort/MarginPageSupport.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/objects/EditorObjectControlItem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kBackKey = QStringLiteral("Editor/Filter.MarginBack");

CoSliderBox* makeSlider(QWidget* parent, const QString& label, bool percent, int maximum)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label + (percent ? QStringLiteral(" (%)") : QStringLiteral(" (px)")));
    box->setRange(0, maximum);
    box->setTracking(false);
    box->setValue(0);
    return box;
}

CoIconButton* makeUnitSwitch(QWidget* parent, bool checked)
{
    auto* button = new CoIconButton(QStringLiteral("editor_switch_pixel_percent"), parent);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

} // namespace

EditorPropertyMargin::EditorPropertyMargin(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterMarginWorker)
{
    setActionName(QStringLiteral("Margin"));
    QWidget* content = contentFrame();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    m_insideBox = new QCheckBox(tr("filteroption/insidemargin"), content);
    top->addWidget(m_insideBox, 1, Qt::AlignLeft);
    m_marginUnit = makeUnitSwitch(content, true);
    top->addWidget(m_marginUnit, 0, Qt::AlignRight);
    grid->addLayout(top, 0, 0, 1, 2);

    static const char* const icons[SideCount] = {"editor_margin_nsew", "editor_margin_top", "editor_margin_bottom",
                                                 "editor_margin_left", "editor_margin_right"};
    static const char* const labels[SideCount] = {"margin", "option/margin.top", "option/margin.bottom",
                                                  "option/margin.left", "option/margin.right"};
    for (int side = 0; side < SideCount; ++side) {
        grid->addWidget(MarginPage::rowIcon(content, QLatin1String(icons[side])), side + 1, 0);
        const QString label = tr(labels[side]);
        m_pixel[side] = makeSlider(content, label, false, 1000);
        m_percent[side] = makeSlider(content, label, true, 100);
        grid->addWidget(m_pixel[side], side + 1, 1);
        grid->addWidget(m_percent[side], side + 1, 1);
    }

    m_roundUnit = makeUnitSwitch(content, true);
    grid->addWidget(m_roundUnit, 6, 1, Qt::AlignRight);
    grid->addWidget(MarginPage::rowIcon(content, QStringLiteral("editor_round")), 7, 0);
    m_roundPixel = makeSlider(content, tr("round"), false, 1000);
    m_roundPercentBox = makeSlider(content, tr("round"), true, 100);
    grid->addWidget(m_roundPixel, 7, 1);
    grid->addWidget(m_roundPercentBox, 7, 1);
    contentLayout()->addLayout(grid);

    auto* fillRow = new QHBoxLayout;
    fillRow->setContentsMargins(0, 0, 0, 0);
    m_fillButton = new BackgroundBrushButton(content, false, true);
    fillRow->addWidget(m_fillButton);
    fillRow->addSpacing(m_roundPercentBox->spinBoxAreaWidth());
    contentLayout()->addLayout(fillRow);

    addCompareButton(0);
    addCancelButton();
    addApplyButton();

    connect(m_insideBox, &QCheckBox::stateChanged, this, &EditorPropertyMargin::onValueChanged);
    connect(m_marginUnit, &QAbstractButton::clicked, this, &EditorPropertyMargin::onValueChanged);
    connect(m_roundUnit, &QAbstractButton::clicked, this, &EditorPropertyMargin::onValueChanged);
    for (int side = 0; side < SideCount; ++side) {
        connect(m_pixel[side], &CoSliderBox::valueChanged, this, &EditorPropertyMargin::onValueChanged);
        connect(m_percent[side], &CoSliderBox::valueChanged, this, &EditorPropertyMargin::onValueChanged);
    }
    connect(m_roundPixel, &CoSliderBox::valueChanged, this, &EditorPropertyMargin::onValueChanged);
    connect(m_roundPercentBox, &CoSliderBox::valueChanged, this, &EditorPropertyMargin::onValueChanged);
    connect(m_fillButton, &BackgroundBrushButton::brushChanged, this, &EditorPropertyMargin::onValueChanged);
    connect(m_pixel[AllSides], &CoSliderBox::temporaryValueChanged, this,
            &EditorPropertyMargin::onSliderTemporaryChanged);
    connect(m_percent[AllSides], &CoSliderBox::temporaryValueChanged, this,
            &EditorPropertyMargin::onSliderTemporaryChanged);
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyMargin::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyMargin::onButtonClicked);
    }
    updateUnitVisibility();
}

EditorPropertyMargin::~EditorPropertyMargin()
{
    // A run still in flight writes through the worker.
    stopRuns();
    delete m_worker;
}

void EditorPropertyMargin::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyMargin::deactivate()
{
    // Closed without apply (the title bar's close, a page switch): the objects go back too.
    m_shift.moveTo(editorArea(), QPoint());
    m_result = QImage();
    CoConfigStore::setValue(kBackKey, m_fillButton->brush());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyMargin::buildActionProperty(bool)
{
    const bool percent = m_marginUnit->isChecked();
    const bool roundPercent = m_roundUnit->isChecked();
    CoSliderBox* const* sides = percent ? m_percent : m_pixel;
    ActionProperty property(QStringLiteral("Margin"), QVariantMap());
    property.setText(tr("filter/margin"));
    property[QStringLiteral("inside")] = m_insideBox->isChecked();
    property[QStringLiteral("marginPercent")] = percent;
    property[QStringLiteral("marginTop")] = sides[Top]->value();
    property[QStringLiteral("marginBottom")] = sides[Bottom]->value();
    property[QStringLiteral("marginLeft")] = sides[Left]->value();
    property[QStringLiteral("marginRight")] = sides[Right]->value();
    property[QStringLiteral("roundPercent")] = roundPercent;
    property[QStringLiteral("round")] = (roundPercent ? m_roundPercentBox : m_roundPixel)->value();
    property[QStringLiteral("backgroundBrush")] = m_fillButton->brush();
    updateApplyEnabled(property.parameters());
    return property;
}

void EditorPropertyMargin::updateApplyEnabled(const QVariantMap& parameters)
{
    if (!applyButton())
        return;
    bool unchanged = true;
    for (const char* key : {"marginTop", "marginBottom", "marginLeft", "marginRight", "round"})
        unchanged = unchanged && MarginPage::storedInt(parameters.value(QLatin1String(key))) == 0;
    applyButton()->setEnabled(!unchanged || historyFlag());
}

void EditorPropertyMargin::refreshPreview()
{
    const QImage source = sourceImage();
    if (source.isNull()) {
        // Nothing to preview; the task must not stay open.
        finishTask();
        return;
    }
    processImage(source, buildActionProperty(false));
}

void EditorPropertyMargin::loadActionProperty()
{
    if (historyFlag())
        setObjectLayerVisible(false);
    const QSize size = sourceImageSize();
    const int w = size.width();
    const int h = size.height();
    blockChildSignals(this, true);
    m_roundPixel->setValue(0);
    m_roundPercentBox->setValue(0);
    m_roundPixel->setRange(0, qRound(std::max(w, h) * 0.5));
    const int shorter = std::max(1, std::min(w, h));
    m_roundPercentBox->setRange(0, std::min(qRound(std::max(w, h) * 100.0 / shorter), 500));
    blockChildSignals(this, false);

    limitPixelRanges();
    m_shift.forget();
    blockChildSignals(this, true);
    for (int side = 0; side < SideCount; ++side) {
        m_pixel[side]->setValue(0);
        m_percent[side]->setValue(0);
    }
    m_fillButton->setBrush(CoConfigStore::value(kBackKey, QString()).toString());

    const QVariantMap parameters = actionProperty().parameters();
    if (!parameters.isEmpty()) {
        m_insideBox->setChecked(parameters.value(QStringLiteral("inside")).toBool());
        const bool percent = parameters.value(QStringLiteral("marginPercent")).toBool();
        m_marginUnit->setChecked(percent);
        CoSliderBox** sides = percent ? m_percent : m_pixel;
        const int values[SideCount] = {0, MarginPage::storedInt(parameters.value(QStringLiteral("marginTop"))),
                                       MarginPage::storedInt(parameters.value(QStringLiteral("marginBottom"))),
                                       MarginPage::storedInt(parameters.value(QStringLiteral("marginLeft"))),
                                       MarginPage::storedInt(parameters.value(QStringLiteral("marginRight")))};
        for (int side = Top; side < SideCount; ++side)
            sides[side]->setValue(std::clamp(values[side], 0, int(sides[side]->maximum())));
        if (values[Top] == values[Bottom] && values[Top] == values[Left] && values[Top] == values[Right])
            sides[AllSides]->setValue(sides[Top]->value());
        const bool roundPercent = parameters.value(QStringLiteral("roundPercent")).toBool();
        m_roundUnit->setChecked(roundPercent);
        CoSliderBox* round = roundPercent ? m_roundPercentBox : m_roundPixel;
        const int storedRound = MarginPage::storedInt(parameters.value(QStringLiteral("round")));
        round->setValue(std::clamp(storedRound, 0, int(round->maximum())));
        m_fillButton->setBrush(parameters.value(QStringLiteral("backgroundBrush")).toString());
        if (historyFlag())
            m_shift.moveTo(editorArea(), marginCentreShift(parameters, w, h));
    }
    blockChildSignals(this, false);

    buildActionProperty(false);
    updateUnitVisibility();
    requestPreview();
}

void EditorPropertyMargin::limitPixelRanges()
{
    const QSize size = sourceImageSize();
    int limit = std::min(size.width(), size.height()) / 2;
    if (!m_insideBox->isChecked())
        limit = std::max(limit, 100);
    limit = std::max(limit, 0);
    blockChildSignals(this, true);
    for (CoSliderBox* box : m_pixel)
        MarginPage::setClamped(box, limit);
    blockChildSignals(this, false);
}

void EditorPropertyMargin::updateUnitVisibility()
{
    const bool roundPercent = m_roundUnit->isChecked();
    m_roundPixel->setVisible(!roundPercent);
    m_roundPercentBox->setVisible(roundPercent);
    const bool percent = m_marginUnit->isChecked();
    for (int side = 0; side < SideCount; ++side) {
        m_pixel[side]->setVisible(!percent);
        m_percent[side]->setVisible(percent);
    }
}

void EditorPropertyMargin::copyToSides(CoSliderBox** sliders, int value)
{
    blockChildSignals(this, true);
    for (int side = Top; side < SideCount; ++side)
        sliders[side]->setValue(value);
    blockChildSignals(this, false);
}

void EditorPropertyMargin::onSliderTemporaryChanged()
{
    QObject* from = sender();
    if (from == m_pixel[AllSides])
        copyToSides(m_pixel, int(m_pixel[AllSides]->value()));
    else if (from == m_percent[AllSides])
        copyToSides(m_percent, int(m_percent[AllSides]->value()));
}

void EditorPropertyMargin::onValueChanged()
{
    QObject* from = sender();
    if (from == m_insideBox)
        limitPixelRanges();
    else if (from == m_marginUnit || from == m_roundUnit)
        updateUnitVisibility();
    else if (from == m_pixel[AllSides])
        copyToSides(m_pixel, int(m_pixel[AllSides]->value()));
    else if (from == m_percent[AllSides])
        copyToSides(m_percent, int(m_percent[AllSides]->value()));
    requestPreview();
}

void EditorPropertyMargin::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyMargin::processFinished(const QImage& result, const ActionProperty& property, int filterResult)
{
    // A run that was cancelled or failed moves nothing and keeps the last result.
    if (filterResult != 0 || result.isNull()) {
        if (isProcessing())
            finishTask();
        return;
    }
    // A result arriving after the page closed moves nothing: the objects are back already.
    if (editorArea() && isActive() && !historyFlag())
        m_shift.moveTo(editorArea(), MarginPage::objectShift(property.parameters(), sourceImageSize()));
    keepFinishedResult(result, filterResult, m_result);
}

void EditorPropertyMargin::onButtonClicked()
{
    if (isProcessing())
        return;
    if (sender() == cancelButton()) {
        m_shift.moveTo(editorArea(), QPoint());
        closePage();
    } else if (sender() == applyButton()) {
        // A change whose preview has not run yet is applied too: the photo is processed again
        // and the objects take the shift of what is applied.
        const QVariantMap current = buildActionProperty(true).parameters();
        bool stale = m_result.isNull();
        for (auto it = current.begin(); it != current.end() && !stale; ++it)
            stale = lastProperty().value(it.key()) != it.value();
        if (historyFlag()) {
            setObjectLayerVisible(true);
            restoreObjectState();
        } else if (EditorArea* area = editorArea()) {
            if (stale)
                m_shift.moveTo(area, MarginPage::objectShift(current, sourceImageSize()));
            if (EditorObjectControlItem* objects = area->objectItem())
                objects->saveState();
        }
        // The objects stay where the applied photo puts them.
        m_shift.forget();
        apply(stale ? QImage() : m_result);
    }
}
