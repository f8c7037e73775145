#include "editor/color/EditorPropertyGradientMap.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "editor/color/FilterGradientMapWorker.h"
#include "editor/filter/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A stored ramp of another type is no ramp: the button keeps what it shows.
bool storedGradient(const QVariant& value, QGradient* gradient)
{
    QVariant copy = value;
    if (value.userType() != qMetaTypeId<QGradient>() && !(copy.isValid() && copy.convert(qMetaTypeId<QGradient>())))
        return false;
    *gradient = copy.value<QGradient>();
    return true;
}

} // namespace

EditorPropertyGradientMap::EditorPropertyGradientMap(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterGradientMapWorker)
{
    setActionName(QStringLiteral("GradientMap"));
    QWidget* content = contentFrame();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(new QLabel(tr("object/gradient"), content), 0, 0);
    auto* gradientRow = new QHBoxLayout;
    gradientRow->setContentsMargins(0, 0, 0, 0);
    m_gradient = new CoGradientPolyButton(QStringLiteral("://res/filter/grd"), QStringLiteral("filter/gradientmap"),
                                          content);
    // The map takes colours only: the preview leaves the opacity ramp out.
    m_gradient->setEditMode(1);
    m_gradient->setTracking(true);
    gradientRow->addWidget(m_gradient, 1);
    m_favorites = new CoIconButton(QStringLiteral("editor_favorite"), content);
    m_favorites->setToolTip(tr("favorites/favorites"));
    m_favorites->setProperty("_style", QStringLiteral("minIcon"));
    gradientRow->addWidget(m_favorites);
    grid->addLayout(gradientRow, 0, 1);
    connect(m_gradient, &CoGradientPolyButton::valueChanged, this, &EditorPropertyGradientMap::onValueChanged);
    connect(m_favorites, &QAbstractButton::clicked, this, &EditorPropertyGradientMap::onButtonClicked);

    m_reverse = new QCheckBox(tr("filteroption/reverse"), content);
    grid->addWidget(m_reverse, 1, 1);
    connect(m_reverse, &QCheckBox::clicked, this, &EditorPropertyGradientMap::onValueChanged);

    grid->addWidget(new QLabel(tr("blendmode/blendmode.short"), content), 2, 0);
    m_blend = new BlendModeComboBox(content);
    m_blend->setMaxVisibleItems(m_blend->count());
    WheelEventEater::instance()->attachComboBox(m_blend);
    grid->addWidget(m_blend, 2, 1);
    connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyGradientMap::onSliderBoxValueChanged);

    m_opacity = new CoSliderBox(false, content);
    m_opacity->setSliderType(CoSlider::Bar);
    m_opacity->setLabel(tr("opacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(25);
    m_opacity->setTracking(true);
    grid->addWidget(m_opacity, 3, 0, 1, 2);
    connect(m_opacity, &CoSliderBox::valueChanged, this, &EditorPropertyGradientMap::onSliderBoxValueChanged);
    contentLayout()->addLayout(grid);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyGradientMap::onButtonClicked);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyGradientMap::onButtonClicked);

    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyGradientMap::~EditorPropertyGradientMap()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyGradientMap::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyGradientMap::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyGradientMap::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("GradientMap"), QVariantMap());
    property.setText(tr("filter/gradientmap"));
    property[QStringLiteral("gradient")] = QVariant::fromValue(m_gradient->gradient());
    property[QStringLiteral("gradientColor")] = QVariant::fromValue(m_gradient->colorGradient());
    property[QStringLiteral("gradientOpacity")] = QVariant::fromValue(m_gradient->opacityGradient());
    property[QStringLiteral("smoothness")] = m_gradient->smoothness();
    property[QStringLiteral("reverse")] = m_reverse->isChecked();
    property[QStringLiteral("blend")] = m_blend->currentData().toString();
    property[QStringLiteral("alpha")] = m_opacity->value();
    return property;
}

void EditorPropertyGradientMap::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyGradientMap::loadActionProperty()
{
    const QList<QObject*> controls{m_opacity, m_blend, m_reverse, m_gradient};
    for (QObject* control : controls)
        control->blockSignals(true);
    m_opacity->setValue(100);
    m_blend->setBlendMode(ColorUtil::Normal);
    m_reverse->setChecked(false);
    m_gradient->loadPresets();
    m_gradient->setReversed(false);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        // Stored maps are outside input: an opacity that is not a number reads as 0.
        const double alpha = saved.value(QStringLiteral("alpha")).toDouble();
        m_opacity->setValue(std::isfinite(alpha) ? int(std::clamp(alpha, -1e6, 1e6)) : 0);
        // An unknown key gives mode 0, "normal".
        m_blend->setBlendMode(ColorUtil::blendModeFromName(saved.value(QStringLiteral("blend")).toString()));
        const bool reverse = saved.value(QStringLiteral("reverse")).toBool();
        m_reverse->setChecked(reverse);
        QGradient color = m_gradient->colorGradient();
        QGradient opacity = m_gradient->opacityGradient();
        const bool hasColor = storedGradient(saved.value(QStringLiteral("gradientColor")), &color);
        const bool hasOpacity = storedGradient(saved.value(QStringLiteral("gradientOpacity")), &opacity);
        if (hasColor || hasOpacity)
            m_gradient->setGradient(color, opacity);
        m_gradient->setReversed(reverse);
    }
    for (QObject* control : controls)
        control->blockSignals(false);
    requestPreview();
}

void EditorPropertyGradientMap::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyGradientMap::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyGradientMap::onSliderBoxValueChanged()
{
    requestPreview();
}

void EditorPropertyGradientMap::onButtonClicked()
{
    QObject* from = sender();
    if (from == m_favorites) {
        clearHoverState(m_favorites);
        auto* popup = new CoGradientFavoritesPopup(2, window());
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setAnchor(m_favorites, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
        popup->show();
        popup->setPolyGradients(m_gradient->colorGradient(), m_gradient->opacityGradient());
        connect(popup, &CoGradientFavoritesPopup::polyGradientsChanged, this,
                &EditorPropertyGradientMap::onGradientFavoritesPolyChanged);
        return;
    }
    // A result still on its way would be passed over for the one before it.
    if (isProcessing())
        return;
    if (from == cancelButton())
        closePage();
    else if (from == applyButton())
        apply(m_result);
}

void EditorPropertyGradientMap::onValueChanged()
{
    if (sender() == m_reverse)
        m_gradient->setReversed(m_reverse->isChecked());
    requestPreview();
}

void EditorPropertyGradientMap::onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient)
{
    m_gradient->setGradient(colorGradient, opacityGradient);
    requestPreview();
}
