/*
 * Builds a popup with a shape list, a rotation slider and two buttons, and keeps two
 * shape-and-angle pairs: the current one and the one it started with. The list and slider handlers
 * write the current pair; onClosed() decides which pair is reported. setShape() sets both pairs,
 * so it belongs before the popup is shown.
 */
#include "common/widgets/BrushShapePopup.h"

#include "common/shell/AppLog.h"
#include "common/widgets/BrushShapeItemDelegate.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>

BrushShapePopup::BrushShapePopup(QWidget* parent)
    : CoPopup(parent, Qt::Popup)
{
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(8);

    m_shapeList = new CoImageListWidget(content);
    m_shapeList->setObjectName(QStringLiteral("shapeList"));
    m_shapeList->setItemSize(QSize(48, 48));
    m_shapeList->setColumnCount(4);
    m_shapeList->setTextVisible(isTestingMode());
    // The tips take the items' grey until a style sheet gives the list its colours.
    m_shapeList->setItemColor(Qt::darkGray);
    m_shapeList->setItemDelegate(new BrushShapeItemDelegate);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 0;
    // The list gets nine tenths of the free screen height less 260, at most 84 and at least 0. A
    // height of 360 gives 324 - 260 = 64; 1080 gives 712, cut to 84. Without a screen the result
    // is 0.
    m_shapeList->setFixedHeight(std::max(0, std::min(84, int(0.9 * available) - 260)));
    grid->addWidget(m_shapeList, 0, 0, 1, 2);

    auto* label = new QLabel(tr("rotate/rotate") + QStringLiteral(" (°)"), content);
    m_rotationBox = new CoSliderBox(false, content);
    m_rotationBox->setRange(-180, {-135, -90, -45, 0, 45, 90, 135}, 180);
    m_rotationBox->setValue(0);
    m_rotationBox->setTracking(true);
    CoSliderBox::alignSpinBoxWidths({m_rotationBox});
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_rotationBox, 1, 1);

    m_buttonBox = new QDialogButtonBox(content);
    m_buttonBox->setObjectName(QStringLiteral("bottom"));
    auto* ok = new CoIconButton(m_buttonBox);
    ok->setText(tr("ok"));
    auto* cancel = new CoIconButton(m_buttonBox);
    cancel->setText(tr("cancel"));
    m_buttonBox->addButton(ok, QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(cancel, QDialogButtonBox::RejectRole);
    grid->addWidget(m_buttonBox, 2, 0, 1, 2);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &BrushShapePopup::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &BrushShapePopup::reject);

    setContentWidget(content);
    setCloseButtonVisible(false);

    connect(m_shapeList, &CoImageListWidget::fileSelected, this, &BrushShapePopup::onFileSelected);
    connect(m_rotationBox, &CoSliderBox::valueChanged, this, &BrushShapePopup::onSliderChanged);
    connect(this, &CoPopup::closed, this, &BrushShapePopup::onClosed);
    loadShapes();
}

QStringList BrushShapePopup::shapes()
{
    return {QStringLiteral("000"), QStringLiteral("002"), QStringLiteral("004"), QStringLiteral("014")};
}

void BrushShapePopup::loadShapes()
{
    QVariantMap data;
    // Every item points at the live angle, so one repaint turns them all.
    data.insert(QStringLiteral("angle"), QVariant::fromValue<void*>(&m_currentAngle));
    CoImageListCategory category;
    for (const QString& shape : shapes()) {
        // One string serves as name, title and path; the path is what fileSelected hands back as
        // the shape.
        CoImageListItem item;
        item.name = shape;
        item.title = shape;
        item.filePath = shape;
        item.color = Qt::darkGray;
        item.data = data;
        category.items.append(item);
    }
    m_shapeList->setItems({category});
}

void BrushShapePopup::setShape(const QString& shape, int angle)
{
    // The given pair also becomes the one a cancelled, tracked popup goes back to.
    m_currentShape = m_initialShape = shape;
    m_currentAngle = m_initialAngle = angle;
    m_shapeList->setCurrentFilePath(shape);
    // With its signals blocked, the slider does not run onSliderChanged(), which would report the
    // caller's own values back to it while tracking. The earlier blocking state is put back
    // afterwards.
    const bool blocked = m_rotationBox->blockSignals(true);
    m_rotationBox->setValue(angle);
    m_rotationBox->blockSignals(blocked);
    m_shapeList->updateItem(-1);
}

// Without tracking, a zero result emits nothing. With tracking, one more signal goes out however
// the popup closes, so the last pair a listener gets is the final one: after setShape("002", 0)
// and a drag to 45, a cancel emits "002" with 0.
void BrushShapePopup::onClosed()
{
    if (!m_tracking) {
        if (result() != 0)
            emit shapeChanged(m_currentShape, m_currentAngle);
        return;
    }
    // Live changes were reported already; a cancel or a hover that never became a choice
    // takes them back.
    if (result() != 0 && m_shapeList->activeFilePath() == m_shapeList->currentFilePath())
        emit shapeChanged(m_currentShape, m_currentAngle);
    else
        emit shapeChanged(m_initialShape, m_initialAngle);
}

void BrushShapePopup::onFileSelected(QString filePath, bool doubleClick)
{
    // The path that comes with a double click is not stored; the popup accepts the current pair as
    // it stands.
    if (doubleClick) {
        accept();
        return;
    }
    m_currentShape = filePath;
    if (m_tracking)
        emit shapeChanged(m_currentShape, m_currentAngle);
    m_shapeList->updateItem(-1);
}

// The conversion cuts toward zero, so 44.9 becomes 44 and -44.9 becomes -44. The angle must be
// stored before the list is updated, because the tiles read it through their pointer while
// painting.
void BrushShapePopup::onSliderChanged(double value)
{
    // Whole degrees; a fraction is dropped.
    m_currentAngle = int(value);
    if (m_tracking)
        emit shapeChanged(m_currentShape, m_currentAngle);
    m_shapeList->updateItem(-1);
}
