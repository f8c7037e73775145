/*
 * Lets the user choose either an aspect ratio or a pixel rectangle, by means of two checkable
 * group boxes kept in opposite states. The constructor loads the ratio from the settings,
 * setLimits fits the pixel fields to the image, and accepting writes the ratio back if that mode
 * is active. The caller asks isRatioMode to learn whether ratio or cropRect holds the answer.
 */
#include "editor/dialogs/CropRatioDialog.h"

#include "common/pickers/WheelEventEater.h"
#include "common/shell/CoConfigStore.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kRatioXKey = QStringLiteral("Editor/CropRatioX");
const QString kRatioYKey = QStringLiteral("Editor/CropRatioY");

} // namespace

CropRatioDialog::CropRatioDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("custom"));

    m_sizeBox = new QGroupBox(tr("size"), this);
    m_sizeBox->setCheckable(true);
    m_sizeBox->setChecked(false);
    m_ratioBox = new QGroupBox(tr("ratio"), this);
    m_ratioBox->setCheckable(true);
    m_ratioBox->setChecked(true);

    m_widthSpin = new QSpinBox(m_sizeBox);
    m_widthSpin->setMinimum(1);
    m_heightSpin = new QSpinBox(m_sizeBox);
    m_heightSpin->setMinimum(1);
    m_xSpin = new QSpinBox(m_sizeBox);
    m_ySpin = new QSpinBox(m_sizeBox);
    m_ratioXSpin = new QSpinBox(m_ratioBox);
    // The range has to be set before the stored value, since a spin box starts with 0 to 99 and
    // would cut a stored 120 to 99.
    m_ratioXSpin->setRange(1, 9999);
    m_ratioYSpin = new QSpinBox(m_ratioBox);
    m_ratioYSpin->setRange(1, 9999);
    m_ratioXSpin->setValue(CoConfigStore::intValue(kRatioXKey, 1));
    m_ratioYSpin->setValue(CoConfigStore::intValue(kRatioYKey, 1));
    m_widthMaxLabel = new QLabel(m_sizeBox);
    m_heightMaxLabel = new QLabel(m_sizeBox);

    auto* ratioRow = new QHBoxLayout(m_ratioBox);
    ratioRow->addWidget(new QLabel(tr("width") + QStringLiteral(" : ") + tr("height"), m_ratioBox));
    ratioRow->addWidget(m_ratioXSpin);
    ratioRow->addWidget(new QLabel(QStringLiteral(":"), m_ratioBox));
    ratioRow->addWidget(m_ratioYSpin);
    ratioRow->addStretch();

    auto* grid = new QGridLayout(m_sizeBox);
    grid->addWidget(new QLabel(tr("width") + QStringLiteral(" (px)"), m_sizeBox), 0, 0);
    grid->addWidget(m_widthSpin, 0, 1);
    grid->addWidget(m_widthMaxLabel, 0, 2);
    grid->addWidget(new QLabel(tr("height") + QStringLiteral(" (px)"), m_sizeBox), 1, 0);
    grid->addWidget(m_heightSpin, 1, 1);
    grid->addWidget(m_heightMaxLabel, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("X"), m_sizeBox), 2, 0);
    grid->addWidget(m_xSpin, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y"), m_sizeBox), 3, 0);
    grid->addWidget(m_ySpin, 3, 1);

    auto* boxes = new QVBoxLayout;
    boxes->addWidget(m_ratioBox);
    boxes->addWidget(m_sizeBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    auto* outer = new QHBoxLayout(this);
    // Ties the dialog to its layout's size hint, so the user can't resize it and it follows the
    // length of the limit labels.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setSpacing(10);
    outer->addLayout(boxes);
    outer->addWidget(buttons);

    for (QSpinBox* spin : {m_widthSpin, m_heightSpin, m_xSpin, m_ySpin, m_ratioXSpin, m_ratioYSpin})
        WheelEventEater::instance()->attachWidget(spin);

    connect(buttons, &QDialogButtonBox::accepted, this, &CropRatioDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the initial check states are set, so the slot does not run during
    // construction.
    connect(m_sizeBox, &QGroupBox::toggled, this, &CropRatioDialog::onGroupBoxToggled);
    connect(m_ratioBox, &QGroupBox::toggled, this, &CropRatioDialog::onGroupBoxToggled);
}

CropRatioDialog::~CropRatioDialog() = default;

void CropRatioDialog::setLimits(int width, int height)
{
    m_maxWidth = width > 0 ? width : 1;
    m_maxHeight = height > 0 ? height : 1;
    // Narrowing a range also lowers a value that is now too large, so width and height fit the
    // image and the subtractions below can't go negative.
    m_widthSpin->setRange(1, m_maxWidth);
    m_heightSpin->setRange(1, m_maxHeight);
    // Only the first call presets the size, to 100 or to the image's side if that is smaller;
    // later calls keep the entered values as far as they fit.
    if (m_firstLimits) {
        m_widthSpin->setValue(std::min(m_maxWidth, 100));
        m_heightSpin->setValue(std::min(m_maxHeight, 100));
    }
    m_xSpin->setRange(0, m_maxWidth);
    m_ySpin->setRange(0, m_maxHeight);
    // Pulls the rectangle back inside: 750 + 100 in an 800 pixel wide image moves X to 700.
    if (m_xSpin->value() + m_widthSpin->value() > m_maxWidth)
        m_xSpin->setValue(m_maxWidth - m_widthSpin->value());
    if (m_ySpin->value() + m_heightSpin->value() > m_maxHeight)
        m_ySpin->setValue(m_maxHeight - m_heightSpin->value());
    m_widthMaxLabel->setText(tr("crop/max").arg(m_maxWidth));
    m_heightMaxLabel->setText(tr("crop/max").arg(m_maxHeight));
    m_firstLimits = false;
}

bool CropRatioDialog::isRatioMode() const
{
    // The size box alone decides, which works because the two boxes are kept opposite.
    return !m_sizeBox->isChecked();
}

QSize CropRatioDialog::ratio() const
{
    return QSize(m_ratioXSpin->value(), m_ratioYSpin->value());
}

QRect CropRatioDialog::cropRect() const
{
    return QRect(m_xSpin->value(), m_ySpin->value(), m_widthSpin->value(), m_heightSpin->value());
}

void CropRatioDialog::onGroupBoxToggled(bool checked)
{
    QObject* from = sender();
    QGroupBox* other = from == m_sizeBox ? m_ratioBox : from == m_ratioBox ? m_sizeBox : nullptr;
    // Changing the other box makes it emit toggled and run this slot again, but by then the first
    // box already has the wanted state, so nothing more is emitted and the chain ends. Unchecking
    // one box thus checks the other.
    if (other)
        other->setChecked(!checked);
}

void CropRatioDialog::onAccepted()
{
    // Returning without accept leaves the dialog open.
    if (m_sizeBox->isChecked()) {
        const int w = m_widthSpin->value(), h = m_heightSpin->value();
        if (!(w > 0 && w <= m_maxWidth && h > 0 && h <= m_maxHeight))
            return;
    } else {
        const int x = m_ratioXSpin->value(), y = m_ratioYSpin->value();
        if (!(x > 0 && y > 0))
            return;
        // Stored only on OK in ratio mode; cancelling or choosing a size leaves the settings as
        // they were.
        CoConfigStore::setValue(kRatioXKey, x);
        CoConfigStore::setValue(kRatioYKey, y);
    }
    accept();
}
