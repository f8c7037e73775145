/*
 * Provides the shared controls for filters that work with a gradient ramp: type, colours, reverse,
 * angle, scale, opacity and a picked point. The constructor builds the grid, and finishPage then
 * puts it into the page with the point frame and the buttons. Changes to the controls end in
 * requestPreview; buildActionProperty gathers the state of all of them into one action,
 * startProcessing passes that action and the worker to the processor, and apply uses the image in
 * m_result.
 */
#include "editor/color/EditorGradientRampPage.h"

#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/CoGradientStyleButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/shell/pages/EditorPointSelectFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <vector>

namespace {

// A stored ramp of another type is no ramp: the button keeps what it shows.
bool storedGradient(const QVariant& value, QGradient* gradient)
{
    // QVariant::convert changes the variant in place, so it is tried on a copy. On failure
    // gradient is left untouched, which lets the caller fill it with a fallback beforehand.
    QVariant copy = value;
    if (value.userType() != qMetaTypeId<QGradient>() && !(copy.isValid() && copy.convert(qMetaTypeId<QGradient>())))
        return false;
    *gradient = copy.value<QGradient>();
    return true;
}

} // namespace

// Takes over worker, which the destructor deletes, so the caller must not delete it or share it
// with another page.
EditorGradientRampPage::EditorGradientRampPage(EditorArea* area, QWidget* parent, FilterWorker* worker,
                                               const Setup& setup)
    : EditorPropertyWidget(area, parent)
    , m_worker(worker)
    , m_actionName(setup.actionName)
    , m_textKey(setup.textKey)
    , m_compareMode(setup.compareMode)
    , m_screenSizedPreview(setup.screenSizedPreview)
{
    setActionName(setup.actionName);
    QWidget* content = contentFrame();
    // Made without a parent and placed only by finishPage, so further rows can still be added
    // between the two.
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);

    m_grid->addWidget(new QLabel(tr("type"), content), 0, 0);
    m_style = new CoGradientStyleButton(content);
    m_grid->addWidget(m_style, 0, 1);
    connect(m_style, &CoGradientStyleButton::styleChanged, this, &EditorGradientRampPage::onSliderBoxValueChanged);

    m_grid->addWidget(new QLabel(tr("object/gradient"), content), 1, 0);
    auto* gradientRow = new QHBoxLayout;
    gradientRow->setContentsMargins(0, 0, 0, 0);
    m_gradient = new CoGradientPolyButton(setup.presetFolder, QString::fromLatin1(setup.textKey), content);
    // Every change while the editor is open previews.
    m_gradient->setTracking(true);
    // A negative mode leaves the button in the edit mode it starts with.
    if (setup.editMode >= 0)
        m_gradient->setEditMode(setup.editMode);
    gradientRow->addWidget(m_gradient, 1);
    m_favorites = new CoIconButton(QStringLiteral("editor_favorite"), content);
    m_favorites->setToolTip(tr("favorites/favorites"));
    m_favorites->setProperty("_style", QStringLiteral("minIcon"));
    gradientRow->addWidget(m_favorites);
    m_grid->addLayout(gradientRow, 1, 1);
    connect(m_gradient, &CoGradientPolyButton::valueChanged, this, &EditorGradientRampPage::onValueChanged);
    connect(m_favorites, &QAbstractButton::clicked, this, &EditorGradientRampPage::onButtonClicked);

    m_reverse = new QCheckBox(tr("filteroption/reverse"), content);
    m_grid->addWidget(m_reverse, 2, 1);
    // QCheckBox::clicked is not emitted by setChecked, so resetRamp and loadRamp can set the box
    // without asking for a preview. They have to pass the direction to the gradient button
    // themselves for the same reason.
    connect(m_reverse, &QCheckBox::clicked, this, &EditorGradientRampPage::onSliderBoxValueChanged);

    m_angle = new CoSliderBox(false, content);
    m_angle->setSliderType(CoSlider::Bar);
    m_angle->setLabel(tr("angle"));
    m_angle->setRange(-180, std::vector<double>{-135, -90, -45, 0, 45, 90, 135}, 180);
    m_angle->setValue(0);
    m_scale = new CoSliderBox(false, content);
    m_scale->setSliderType(CoSlider::Bar);
    m_scale->setLabel(tr("scale"));
    m_scale->setRange(10, 100, 150);
    m_scale->setValue(100);
    m_opacity = new CoSliderBox(false, content);
    m_opacity->setSliderType(CoSlider::Bar);
    m_opacity->setLabel(tr("opacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(25);
    // Rows 0 to 2 hold the type, the gradient and the reverse box. The sliders take rows 3 to 5
    // across both columns, so the first free row is 6.
    int row = 3;
    for (CoSliderBox* box : {m_angle, m_scale, m_opacity}) {
        box->setTracking(true);
        m_grid->addWidget(box, row++, 0, 1, 2);
        connect(box, &CoSliderBox::valueChanged, this, &EditorGradientRampPage::onSliderBoxValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_angle, m_scale, m_opacity});
}

EditorGradientRampPage::~EditorGradientRampPage()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

// Call it once, when the grid is complete and before the page is used: m_point is made here, and
// deactivate, buildActionProperty and startFirstPreview use it unchecked.
void EditorGradientRampPage::finishPage()
{
    contentLayout()->addLayout(m_grid);

    m_point = new EditorPointSelectFrame(contentFrame());
    m_point->setPointMode(0);
    m_point->setContinuousUpdate(true);
    contentLayout()->addWidget(m_point);
    connect(m_point, &EditorPointSelectFrame::changed, this, &EditorGradientRampPage::onValueChanged);

    addCompareButton(m_compareMode);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()})
        connect(button, &QAbstractButton::clicked, this, &EditorGradientRampPage::onButtonClicked);
    setMaskEnabled(true, 0);
}

void EditorGradientRampPage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(m_screenSizedPreview);
}

void EditorGradientRampPage::deactivate()
{
    // Dropped so that apply cannot take an image from an earlier visit when the page is opened
    // again.
    m_result = QImage();
    m_point->reset();
    EditorPropertyWidget::deactivate();
}

// The ramp is stored as two gradients, one for colour and one for opacity, next to the plain
// values. loadRamp reads "gradientColor", "gradientOpacity" and "reverse" back, so those keys must
// stay the same in both; the opacity slider goes under "alpha".
ActionProperty EditorGradientRampPage::buildActionProperty(bool)
{
    ActionProperty property(m_actionName, QVariantMap());
    property.setText(tr(m_textKey));
    property[QStringLiteral("gradientColor")] = QVariant::fromValue(m_gradient->colorGradient());
    property[QStringLiteral("gradientOpacity")] = QVariant::fromValue(m_gradient->opacityGradient());
    property[QStringLiteral("smoothness")] = m_gradient->smoothness();
    property[QStringLiteral("reverse")] = m_reverse->isChecked();
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("scale")] = m_scale->value();
    property[QStringLiteral("style")] = m_style->styleName();
    property[QStringLiteral("alpha")] = m_opacity->value();
    property[QStringLiteral("pointparameters")] = m_point->pointMap();
    return property;
}

void EditorGradientRampPage::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorGradientRampPage::resetRamp()
{
    m_opacity->setValue(100);
    m_style->setStyle(0);
    m_angle->setValue(0);
    // Choosing the radial style disables the angle, so going back to style 0 has to enable it
    // again.
    m_angle->setEnabled(true);
    m_scale->setValue(100);
    m_scale->setEnabled(true);
    m_reverse->setChecked(false);
    m_gradient->loadPresets();
    // Setting the box above does not reach the gradient button, so its direction is cleared here
    // as well.
    m_gradient->setReversed(false);
}

// Restores only the gradients and the direction; the style, sliders and point of a stored action
// are not read here.
void EditorGradientRampPage::loadRamp(const ActionProperty& stored)
{
    const bool reverse = stored.value(QStringLiteral("reverse")).toBool();
    m_reverse->setChecked(reverse);
    // Both start as what the button shows now, so an action that holds only one usable gradient
    // replaces that one and keeps the other.
    QGradient color = m_gradient->colorGradient();
    QGradient opacity = m_gradient->opacityGradient();
    const bool hasColor = storedGradient(stored.value(QStringLiteral("gradientColor")), &color);
    const bool hasOpacity = storedGradient(stored.value(QStringLiteral("gradientOpacity")), &opacity);
    if (hasColor || hasOpacity)
        m_gradient->setGradient(color, opacity);
    // The direction is set even if neither gradient could be read, which keeps the button in step
    // with the reverse box.
    m_gradient->setReversed(reverse);
}

void EditorGradientRampPage::startFirstPreview()
{
    // Only hands the image to the point frame. A preview is requested from here only through the
    // frame's changed signal, by way of onValueChanged.
    m_point->setImage(sourceImage());
}

void EditorGradientRampPage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorGradientRampPage::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorGradientRampPage::onSliderBoxValueChanged()
{
    // The style button, the reverse box and the three sliders share this slot. The first two need
    // a further control brought up to date, while a slider goes straight to the preview.
    QObject* from = sender();
    if (from == m_style)
        m_angle->setEnabled(m_style->style() != RadialStyle);
    else if (from == m_reverse)
        m_gradient->setReversed(m_reverse->isChecked());
    // Comes last so that the preview is requested with the new direction already in the gradient
    // button.
    requestPreview();
}

void EditorGradientRampPage::onValueChanged()
{
    requestPreview();
}

void EditorGradientRampPage::onButtonClicked()
{
    QObject* from = sender();
    // Handled before the check for a run in progress, so the favourites open even while a preview
    // is being computed; cancel and apply are ignored until it is done.
    if (from == m_favorites) {
        clearHoverState(m_favorites);
        auto* popup = new CoGradientFavoritesPopup(2, window());
        // The popup deletes itself when closed, so no pointer to it is kept.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setAnchor(m_favorites, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
        popup->show();
        popup->setPolyGradients(m_gradient->colorGradient(), m_gradient->opacityGradient());
        // Connected only after the current gradients were passed in, so filling the popup cannot
        // come back as a choice made by the user.
        connect(popup, &CoGradientFavoritesPopup::polyGradientsChanged, this,
                &EditorGradientRampPage::onGradientFavoritesPolyChanged);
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

void EditorGradientRampPage::onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient)
{
    // A chosen favourite replaces both gradients together, and the preview is requested here
    // without relying on the button's own signal.
    m_gradient->setGradient(colorGradient, opacityGradient);
    requestPreview();
}
