/*
 * Builds and runs the popup that edits an image, its draw type and its placement. setImage() loads
 * one set of values twice: m_current follows the controls, m_initial keeps the starting state.
 * Changes of type or file are emitted at once only while tracking is on; otherwise they wait in
 * m_current. Slider, OK and cancel handling is shared with the base class, which reaches these
 * values through the overridden hooks.
 */
#include "common/pickers/CoImageButtonPrivate.h"

#include "common/pickers/PickerPopupParts.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

namespace CoImageButtonPrivate {

namespace {

QString tr(const char* key)
{
    return QCoreApplication::translate("CoImageButtonPrivate::Popup", key);
}

CoSliderBox* addSliderRow(QGridLayout* grid, int row, const QString& label, double min, double mid, double max,
                          double value, QWidget* parent)
{
    CoSliderBox* box = PickerPopupParts::addSliderRow(grid, row, label, min, mid, max, parent);
    box->setValue(value);
    return box;
}

} // namespace

Popup::Popup(QWidget* parent)
    : PlacementPopup(parent)
{
    registerImageReferenceMetaType();
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(6);

    m_openButton = new CoIconButton(content);
    m_openButton->setText(tr("open"));
    grid->addWidget(m_openButton, 0, 1);

    grid->addWidget(new QLabel(tr("type"), content), 1, 0);
    auto* types = new QHBoxLayout;
    types->setContentsMargins(0, 0, 0, 0);
    m_typeGroup = new QButtonGroup(this);
    auto* stretch = new QRadioButton(tr("stretch"), content);
    auto* fill = new QRadioButton(tr("fill"), content);
    stretch->setChecked(true);
    // The ids equal the Stretch and Fill values of CoImageButton::DrawType, and they travel as the
    // draw type without conversion.
    m_typeGroup->addButton(stretch, 1);
    m_typeGroup->addButton(fill, 2);
    types->addWidget(stretch);
    types->addWidget(fill);
    grid->addLayout(types, 1, 1);

    m_angleBox = addSliderRow(grid, 2, tr("rotate/rotate") + QStringLiteral(" (\u00B0)"), -180, 0, 180, 0, content);
    m_hueBox = addSliderRow(grid, 3, tr("color/hue"), -180, 0, 180, 0, content);
    m_saturationBox = addSliderRow(grid, 4, tr("color/saturation"), -100, 0, 100, 0, content);
    // This picker's scale starts at 100 %.
    m_scaleBox = addSliderRow(grid, 5, tr("scale") + QStringLiteral(" (%)"), 100, 150, 200, 100, content);
    m_xBox = addSliderRow(grid, 6, QStringLiteral("X (%)"), -50, 0, 50, 0, content);
    m_yBox = addSliderRow(grid, 7, QStringLiteral("Y (%)"), -50, 0, 50, 0, content);
    CoSliderBox::alignSpinBoxWidths(sliderBoxes());

    m_buttonBox = PickerPopupParts::addOkCancelButtons(this, content, &m_restoreButton);
    grid->addWidget(m_buttonBox, 8, 0, 1, 2);

    connect(m_restoreButton, &CoIconButton::clicked, this, &Popup::onRestoreButtonClicked);
    connect(m_openButton, &CoIconButton::clicked, this, &Popup::onFileOpen);
    connect(m_typeGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &Popup::onTypeChanged);
    connectSliders();
    connect(this, &CoPopup::closed, this, &Popup::onClosed);

    setContentWidget(content);
    setCloseButtonVisible(false);
    // Comes last because it uses the scale, X and Y boxes and the restore button, which have to
    // exist by then.
    updateControls();
}

Popup::~Popup()
{
    m_current.image = CoReference<CoImageStringKey>();
    m_initial.image = CoReference<CoImageStringKey>();
}

// Call this before showing the popup; calling it again also replaces the starting state.
void Popup::setImage(const CoReference<CoImageStringKey>& image, int drawType, double scale, const QPoint& offset,
                     int angle, int hue, int saturation)
{
    m_current.image = image;
    m_current.drawType = drawType;
    // The cast limits the assignment to the placement part, so the image and draw type set just
    // above survive.
    static_cast<TilePlacement&>(m_current) = {scale, offset, angle, hue, saturation};
    m_initial = m_current;
    showValues();
    updateControls();
}

void Popup::showValues()
{
    {
        // Showing stored values is not a user's choice, so neither the group nor its buttons may
        // signal it.
        const QSignalBlocker blockGroup(m_typeGroup);
        for (QAbstractButton* button : m_typeGroup->buttons()) {
            const QSignalBlocker blockButton(button);
            // Exclusive groups keep one button checked; lift that to show "none".
            m_typeGroup->setExclusive(false);
            // A draw type that matches no id, such as 0, leaves both buttons unchecked.
            button->setChecked(m_typeGroup->id(button) == m_current.drawType);
            m_typeGroup->setExclusive(true);
        }
    }
    showPlacement(m_current);
}

void Popup::updateControls()
{
    m_scaleBox->setEnabled(true);
    // A stretched image at 100 % covers its area exactly, so there is nothing to shift. X and Y
    // open up at a larger scale, or for fill at any scale.
    const bool movable = m_scaleBox->value() > 100 || m_current.drawType != 1;
    m_xBox->setEnabled(movable);
    m_yBox->setEnabled(movable);
    // The image itself does not count here, since restoring does not touch it.
    m_restoreButton->setEnabled(m_current.drawType != 1 || !m_current.isDefault());
}

void Popup::emitValues(const Values& v)
{
    emit imageChanged(v.image, v.drawType, v.scale, v.offset, v.angle, v.hue, v.saturation);
}

// Clicking the type already chosen emits nothing, but the controls are still refreshed.
void Popup::onTypeChanged(int id)
{
    if (id != m_current.drawType) {
        m_current.drawType = id;
        if (m_tracking)
            emitValues(m_current);
    }
    updateControls();
}

void Popup::onFileOpen()
{
    // The popup is out of the way while the file is chosen and returns before the result is
    // examined, so it reappears after a cancel too.
    hide();
    const QString path = CoImageStringKey::openFile(this);
    show();
    if (path.isEmpty())
        return;
    // Creating the handle reads the file unless its image is already shared. If it cannot be
    // decoded, image() is null and the previous picture stays in place.
    const CoReference<CoImageStringKey> handle(path);
    if (handle.image().isNull())
        return;
    if (handle != m_current.image)
        m_current.image = handle;
    if (m_tracking)
        emitValues(m_current);
}

// Resets the type and the placement but keeps the chosen image. The controls are brought up to
// date before the change is reported.
void Popup::onRestoreButtonClicked()
{
    m_current.drawType = 1;
    static_cast<TilePlacement&>(m_current) = TilePlacement();
    showValues();
    reportChange();
}

void Popup::onClosed()
{
    reportClose(true);
}

} // namespace CoImageButtonPrivate
