#include "editor/distort/EditorPropertyMatte.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/core/WidgetChildUtil.h"
#include "editor/distort/FilterMarginWorker.h"
#include "editor/distort/MarginPageSupport.h"
#include "editor/distort/FilterMatteWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "image/Image.h"
#include "image/ImageFormat.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kBackKey = QStringLiteral("Editor/Filter.MatteBack");
const QString kImagePathKey = QStringLiteral("Common/Object.ImagePath");

CoSliderBox* makeSlider(QWidget* parent, const QString& label, const QString& unit, int maximum)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label + unit);
    box->setRange(0, maximum);
    box->setTracking(false);
    box->setValue(0);
    return box;
}

} // namespace

EditorPropertyMatte::EditorPropertyMatte(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterMatteWorker)
{
    setActionName(QStringLiteral("Matte"));
    QWidget* content = contentFrame();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch(1);
    m_unit = new CoIconButton(QStringLiteral("editor_switch_pixel_percent"), content);
    m_unit->setCheckable(true);
    m_unit->setChecked(true);
    m_unit->setProperty("_style", QStringLiteral("minIcon"));
    top->addWidget(m_unit, 0, Qt::AlignRight);
    grid->addLayout(top, 0, 0, 1, 2);

    static const char* const icons[SideCount] = {"editor_margin_nsew", "editor_margin_top", "editor_margin_bottom",
                                                 "editor_margin_left", "editor_margin_right"};
    static const char* const labels[SideCount] = {"margin", "option/margin.top", "option/margin.bottom",
                                                  "option/margin.left", "option/margin.right"};
    for (int side = 0; side < SideCount; ++side) {
        grid->addWidget(MarginPage::rowIcon(content, QLatin1String(icons[side])), side + 1, 0);
        const QString label = tr(labels[side]);
        m_pixel[side] = makeSlider(content, label, QStringLiteral(" (px)"), 1000);
        m_percent[side] = makeSlider(content, label, QStringLiteral(" (%)"), 100);
        grid->addWidget(m_pixel[side], side + 1, 1);
        grid->addWidget(m_percent[side], side + 1, 1);
    }
    contentLayout()->addLayout(grid);

    contentLayout()->addSpacing(8);
    m_opacity = makeSlider(content, tr("opacity"), QStringLiteral(" (%)"), 100);
    m_opacity->setValue(100);
    contentLayout()->addWidget(m_opacity);

    contentLayout()->addWidget(new QLabel(tr("filter/matte.short"), content));

    auto* matteRow = new QHBoxLayout;
    matteRow->setContentsMargins(0, 0, 0, 0);
    m_pictureButton = new CoIconButton(QStringLiteral("object_image"), content);
    m_pictureButton->setToolTip(tr("cmd/selectmatteimage"));
    matteRow->addWidget(m_pictureButton, 0, Qt::AlignRight);
    m_fill = new CoBrushButton(content);
    m_fill->setTracking(true);
    matteRow->addWidget(m_fill, 1);
    matteRow->addSpacing(m_opacity->spinBoxAreaWidth());
    contentLayout()->addLayout(matteRow);

    addCompareButton(0);
    addCancelButton();
    addApplyButton();

    connect(m_unit, &QAbstractButton::clicked, this, &EditorPropertyMatte::onValueChanged);
    for (int side = 0; side < SideCount; ++side) {
        connect(m_pixel[side], &CoSliderBox::valueChanged, this, &EditorPropertyMatte::onValueChanged);
        connect(m_percent[side], &CoSliderBox::valueChanged, this, &EditorPropertyMatte::onValueChanged);
    }
    connect(m_opacity, &CoSliderBox::valueChanged, this, &EditorPropertyMatte::onValueChanged);
    connect(m_fill, &CoBrushButton::brushChanged, this, &EditorPropertyMatte::onValueChanged);
    connect(m_pixel[AllSides], &CoSliderBox::temporaryValueChanged, this,
            &EditorPropertyMatte::onSliderTemporaryChanged);
    connect(m_percent[AllSides], &CoSliderBox::temporaryValueChanged, this,
            &EditorPropertyMatte::onSliderTemporaryChanged);
    connect(m_pictureButton, &QAbstractButton::clicked, this, &EditorPropertyMatte::onButtonClicked);
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyMatte::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyMatte::onButtonClicked);
    }
    updateUnitVisibility();
}

EditorPropertyMatte::~EditorPropertyMatte()
{
    // A run still in flight writes through the worker.
    stopRuns();
    delete m_worker;
}

void EditorPropertyMatte::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyMatte::deactivate()
{
    // Closed without apply (the title bar's close, a page switch): the objects go back too.
    m_shift.moveTo(editorArea(), QPoint());
    m_picture = QImage();
    m_result = QImage();
    CoConfigStore::setValue(kBackKey, m_fill->brush().toString());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyMatte::buildActionProperty(bool)
{
    const bool percent = m_unit->isChecked();
    CoSliderBox* const* sides = percent ? m_percent : m_pixel;
    ActionProperty property(QStringLiteral("Matte"), QVariantMap());
    property.setText(tr("filter/matte"));
    property[QStringLiteral("inside")] = false;
    property[QStringLiteral("marginPercent")] = percent;
    property[QStringLiteral("marginTop")] = sides[Top]->value();
    property[QStringLiteral("marginBottom")] = sides[Bottom]->value();
    property[QStringLiteral("marginLeft")] = sides[Left]->value();
    property[QStringLiteral("marginRight")] = sides[Right]->value();
    property[QStringLiteral("roundPercent")] = false;
    property[QStringLiteral("round")] = 0;
    property[QStringLiteral("backgroundBrush")] = m_fill->brush().toString();
    property[QStringLiteral("backgroundImage")] = m_picture;
    property[QStringLiteral("opacity")] = m_opacity->value();
    return property;
}

void EditorPropertyMatte::refreshPreview()
{
    const QImage source = sourceImage();
    if (source.isNull()) {
        // Nothing to preview; the task must not stay open.
        finishTask();
        return;
    }
    processImage(source, buildActionProperty(false));
}

void EditorPropertyMatte::loadActionProperty()
{
    if (historyFlag())
        setObjectLayerVisible(false);
    const QSize size = sourceImageSize();
    const int w = size.width();
    const int h = size.height();
    blockChildSignals(this, true);
    const int limit = std::max(std::min(w, h) / 2, 100);
    for (CoSliderBox* box : m_pixel)
        MarginPage::setClamped(box, limit);
    m_shift.forget();
    for (int side = 0; side < SideCount; ++side) {
        m_pixel[side]->setValue(0);
        m_percent[side]->setValue(0);
    }
    const QString stored = CoConfigStore::stringValue(kBackKey);
    m_fill->setBrush(stored.isEmpty() ? CoBrush() : CoBrush(stored));
    m_opacity->setValue(100);

    const QVariantMap parameters = actionProperty().parameters();
    if (!parameters.isEmpty()) {
        const bool percent = parameters.value(QStringLiteral("marginPercent")).toBool();
        m_unit->setChecked(percent);
        CoSliderBox** sides = percent ? m_percent : m_pixel;
        const int values[SideCount] = {0, MarginPage::storedInt(parameters.value(QStringLiteral("marginTop"))),
                                       MarginPage::storedInt(parameters.value(QStringLiteral("marginBottom"))),
                                       MarginPage::storedInt(parameters.value(QStringLiteral("marginLeft"))),
                                       MarginPage::storedInt(parameters.value(QStringLiteral("marginRight")))};
        for (int side = Top; side < SideCount; ++side)
            sides[side]->setValue(std::clamp(values[side], 0, int(sides[side]->maximum())));
        if (values[Top] == values[Bottom] && values[Top] == values[Left] && values[Top] == values[Right])
            sides[AllSides]->setValue(sides[Top]->value());
        m_fill->setBrush(CoBrush(parameters.value(QStringLiteral("backgroundBrush")).toString()));
        m_picture = parameters.value(QStringLiteral("backgroundImage")).value<QImage>();
        m_opacity->setValue(std::clamp(MarginPage::storedInt(parameters.value(QStringLiteral("opacity"))), 0, 100));
        if (historyFlag())
            m_shift.moveTo(editorArea(), marginCentreShift(parameters, w, h));
    }
    blockChildSignals(this, false);

    updateUnitVisibility();
    requestPreview();
}

void EditorPropertyMatte::updateUnitVisibility()
{
    const bool percent = m_unit->isChecked();
    for (int side = 0; side < SideCount; ++side) {
        m_pixel[side]->setVisible(!percent);
        m_percent[side]->setVisible(percent);
    }
}

void EditorPropertyMatte::copyToSides(CoSliderBox** sliders, int value)
{
    blockChildSignals(this, true);
    for (int side = Top; side < SideCount; ++side)
        sliders[side]->setValue(value);
    blockChildSignals(this, false);
}

void EditorPropertyMatte::onSliderTemporaryChanged()
{
    QObject* from = sender();
    if (from == m_pixel[AllSides])
        copyToSides(m_pixel, int(m_pixel[AllSides]->value()));
    else if (from == m_percent[AllSides])
        copyToSides(m_percent, int(m_percent[AllSides]->value()));
}

void EditorPropertyMatte::onValueChanged()
{
    QObject* from = sender();
    if (from == m_unit)
        updateUnitVisibility();
    else if (from == m_pixel[AllSides])
        copyToSides(m_pixel, int(m_pixel[AllSides]->value()));
    else if (from == m_percent[AllSides])
        copyToSides(m_percent, int(m_percent[AllSides]->value()));
    else if (from == m_fill)
        // A newly chosen fill replaces the picture.
        m_picture = QImage();
    requestPreview();
}

void EditorPropertyMatte::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyMatte::processFinished(const QImage& result, const ActionProperty& property, int filterResult)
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

void EditorPropertyMatte::choosePicture()
{
    QString folder = CoConfigStore::stringValue(kImagePathKey);
    if (folder.isEmpty())
        folder = picturesPath();
    const QString filter =
            IMG::imageFileFilter(IMG::supportedFormats(false), {QStringLiteral("wmf"), QStringLiteral("emf")});
    const QStringList files =
            QFileDialog::getOpenFileNames(this, QString(), folder + QStringLiteral("/*.*"), filter);
    if (files.isEmpty())
        return;
    const QString path = files.first();
    const QString chosenFolder = QFileInfo(path).absolutePath();
    if (chosenFolder.isEmpty())
        return;
    CoConfigStore::setValue(kImagePathKey, chosenFolder);
    // A file that cannot be read gives no picture: the matte falls back to the fill.
    m_picture = IMG::Image(path).image();
    requestPreview();
}

void EditorPropertyMatte::onButtonClicked()
{
    if (isProcessing())
        return;
    QObject* from = sender();
    if (from == m_pictureButton) {
        choosePicture();
    } else if (from == cancelButton()) {
        m_shift.moveTo(editorArea(), QPoint());
        closePage();
    } else if (from == applyButton()) {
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
