/*
 * Drives a page that lays a gradient over the photo: controls feed buildActionProperty, the worker
 * renders from that property, and m_result holds the picture that the apply button passes on. A
 * derived page adds the gradient rows and the opacity box before finishGradientPage, because the
 * property is read straight from those widgets. Changes by the user go through
 * onSliderBoxValueChanged, onValueChanged or the favourites slot, and each of these ends in
 * requestPreview. Stored settings come back through loadRamp.
 */
#include "editor/pageparts/EditorGradientPageBase.h"

#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A stored ramp of another type is no ramp: the button keeps what it shows.
bool storedGradient(const QVariant& value, QGradient* gradient)
{
    // convert() changes the variant in place, so it is tried on a copy. When this returns false,
    // *gradient is untouched, and loadRamp relies on that to keep the ramp it filled in
    // beforehand.
    QVariant copy = value;
    if (value.userType() != qMetaTypeId<QGradient>() && !(copy.isValid() && copy.convert(qMetaTypeId<QGradient>())))
        return false;
    *gradient = copy.value<QGradient>();
    return true;
}

} // namespace

EditorGradientPageBase::EditorGradientPageBase(EditorArea* area, QWidget* parent, FilterWorker* worker,
                                               const Setup& setup)
    : EditorPropertyWidget(area, parent)
    , m_worker(worker)
    , m_actionName(setup.actionName)
    , m_textKey(setup.textKey)
    , m_presetFolder(setup.presetFolder)
    , m_editMode(setup.editMode)
    , m_compareMode(setup.compareMode)
    , m_screenSizedPreview(setup.screenSizedPreview)
{
    setActionName(setup.actionName);
    // The grid has no parent until finishGradientPage adds it to the content layout; its widgets
    // belong to the content frame from the start.
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
}

EditorGradientPageBase::~EditorGradientPageBase()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorGradientPageBase::addGradientRows(int row)
{
    QWidget* content = contentFrame();
    m_grid->addWidget(new QLabel(tr("object/gradient"), content), row, 0);
    auto* gradientRow = new QHBoxLayout;
    gradientRow->setContentsMargins(0, 0, 0, 0);
    m_gradient = new CoGradientPolyButton(m_presetFolder, QString::fromLatin1(m_textKey), content);
    // Every change while the editor is open previews.
    m_gradient->setTracking(true);
    if (m_editMode >= 0)
        m_gradient->setEditMode(m_editMode);
    gradientRow->addWidget(m_gradient, 1);
    m_favorites = new CoIconButton(QStringLiteral("editor_favorite"), content);
    m_favorites->setToolTip(tr("favorites/favorites"));
    m_favorites->setProperty("_style", QStringLiteral("minIcon"));
    gradientRow->addWidget(m_favorites);
    m_grid->addLayout(gradientRow, row, 1);
    connect(m_gradient, &CoGradientPolyButton::valueChanged, this, &EditorGradientPageBase::onValueChanged);
    connect(m_favorites, &QAbstractButton::clicked, this, &EditorGradientPageBase::onButtonClicked);

    m_reverse = new QCheckBox(tr("filteroption/reverse"), content);
    m_grid->addWidget(m_reverse, row + 1, 1);
    // clicked comes from the user alone, not from setChecked, so loadRamp and
    // resetGradientControls can set the box without starting a preview. It also means they must
    // pass the reverse flag to the ramp button themselves.
    connect(m_reverse, &QCheckBox::clicked, this, &EditorGradientPageBase::onSliderBoxValueChanged);
}

void EditorGradientPageBase::addOpacityBox(int row)
{
    m_opacity = new CoSliderBox(false, contentFrame());
    m_opacity->setSliderType(CoSlider::Bar);
    m_opacity->setLabel(tr("opacity"));
    m_opacity->setRange(0, 100);
    // Set before the connection below, so it requests no preview. The 25 lasts until a page calls
    // resetGradientControls, which puts 100.
    m_opacity->setValue(25);
    m_opacity->setTracking(true);
    m_grid->addWidget(m_opacity, row, 0, 1, 2);
    connect(m_opacity, &CoSliderBox::valueChanged, this, &EditorGradientPageBase::onSliderBoxValueChanged);
}

void EditorGradientPageBase::finishGradientPage(QWidget* belowGrid)
{
    contentLayout()->addLayout(m_grid);
    if (belowGrid)
        contentLayout()->addWidget(belowGrid);

    addCompareButton(m_compareMode);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    for (CoIconButton* button : {cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorGradientPageBase::onButtonClicked);
    setMaskEnabled(true, 0);
}

void EditorGradientPageBase::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(m_screenSizedPreview);
}

void EditorGradientPageBase::deactivate()
{
    // Drops the picture of this visit, so previewResultImage returns a null image until another
    // run delivers one.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// The flag is ignored: previews and the recorded action get the same values. The gradient button,
// reverse box and opacity box are used without a null check, so their rows must exist by now.
// "alpha" is the slider's own value from 0 to 100, not a fraction.
ActionProperty EditorGradientPageBase::buildActionProperty(bool)
{
    ActionProperty property(m_actionName, QVariantMap());
    property.setText(tr(m_textKey));
    property[QStringLiteral("gradientColor")] = QVariant::fromValue(m_gradient->colorGradient());
    property[QStringLiteral("gradientOpacity")] = QVariant::fromValue(m_gradient->opacityGradient());
    property[QStringLiteral("smoothness")] = m_gradient->smoothness();
    property[QStringLiteral("reverse")] = m_reverse->isChecked();
    property[QStringLiteral("alpha")] = m_opacity->value();
    return property;
}

void EditorGradientPageBase::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorGradientPageBase::resetGradientControls()
{
    m_opacity->setValue(100);
    m_reverse->setChecked(false);
    m_gradient->loadPresets();
    m_gradient->setReversed(false);
}

void EditorGradientPageBase::loadRamp(const ActionProperty& stored)
{
    const bool reverse = stored.value(QStringLiteral("reverse")).toBool();
    m_reverse->setChecked(reverse);
    // Starting from the ramps on show lets each half be restored alone: a property with a stored
    // colour ramp and no opacity ramp changes the colours and keeps the present opacity stops.
    // With neither stored, setGradient isn't called at all. A missing "reverse" entry reads as
    // false and clears the flag.
    QGradient color = m_gradient->colorGradient();
    QGradient opacity = m_gradient->opacityGradient();
    const bool hasColor = storedGradient(stored.value(QStringLiteral("gradientColor")), &color);
    const bool hasOpacity = storedGradient(stored.value(QStringLiteral("gradientOpacity")), &opacity);
    if (hasColor || hasOpacity)
        m_gradient->setGradient(color, opacity);
    m_gradient->setReversed(reverse);
}

void EditorGradientPageBase::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorGradientPageBase::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorGradientPageBase::onSliderBoxValueChanged()
{
    // Several controls share this slot, and sender() tells them apart. The ramp button takes the
    // new direction first, so that it agrees with the box when the preview is requested.
    if (sender() == m_reverse)
        m_gradient->setReversed(m_reverse->isChecked());
    requestPreview();
}

void EditorGradientPageBase::onValueChanged()
{
    requestPreview();
}

void EditorGradientPageBase::onButtonClicked()
{
    QObject* from = sender();
    // Handled ahead of the isProcessing() test, so the favourites open even while a preview is
    // being computed; cancel and apply do nothing until it is done.
    if (from == m_favorites) {
        clearHoverState(m_favorites);
        auto* popup = new CoGradientFavoritesPopup(2, window());
        // The popup deletes itself on closing, so no pointer to it is kept and each click makes a
        // new one.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setAnchor(m_favorites, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
        popup->show();
        popup->setPolyGradients(m_gradient->colorGradient(), m_gradient->opacityGradient());
        // Connected after the popup got the current ramps, so a change signal from that handover
        // can't come back as a user's choice.
        connect(popup, &CoGradientFavoritesPopup::polyGradientsChanged, this,
                &EditorGradientPageBase::onGradientFavoritesPolyChanged);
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

void EditorGradientPageBase::onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient)
{
    m_gradient->setGradient(colorGradient, opacityGradient);
    requestPreview();
}
