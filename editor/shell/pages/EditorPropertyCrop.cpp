/*
 * Runs the crop page: it connects the option widgets to the rubber band, describes the chosen crop
 * as an action property and passes that to a worker. The band holds the live frame, and its
 * changed signal enables or disables the buttons. Apply, save and copy share one path through
 * buildActionProperty and processOnSource, and the property's name decides in processFinished what
 * becomes of the result. A usable frame is remembered when the page is left and restored on the
 * next load if it fits the image.
 */
#include "editor/shell/pages/EditorPropertyCrop.h"

#include "browser/viewer/ClipboardServices.h"
#include "common/dialogs/SaveImageFileDialog.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/WritableLocations.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/CoIconButton.h"
#include "editor/basic/FilterCropWorker.h"
#include "editor/dialogs/CropRatioDialog.h"
#include "editor/distort/FilterTrimWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/ImageUtil.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/shell/pages/EditorCropRubberBand.h"
#include "image/Image.h"
#include "image/encode/ImageEncoder.h"
#include "editor/area/EditorArea.h"
#include "common/widgets/RefusalNotice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

const QString kRect = QStringLiteral("rect");

QString modeName(int mode)
{
    switch (mode) {
    case EditorCropRubberBand::PerspectiveShape:
        return QStringLiteral("perspective");
    case EditorCropRubberBand::EllipseShape:
        return QStringLiteral("circular");
    default:
        return QStringLiteral("rectangle");
    }
}

} // namespace

EditorPropertyCrop_ListView::EditorPropertyCrop_ListView(QWidget* parent)
    : QListView(parent)
{
}

// The height is just a starting value, since fillRatioList fixes the list's height to its rows.
QSize EditorPropertyCrop_ListView::sizeHint() const
{
    return QSize(QScrollArea().sizeHint().height(), 300);
}

// The band is created before the widgets because the brush button and the grid buttons take their
// first state from the settings it loads. Without an area there are no save, copy and trim
// buttons, so later code tests those pointers.
EditorPropertyCrop::EditorPropertyCrop(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_cropWorker(new FilterCropWorker(false))
    , m_trimWorker(new FilterTrimWorker)
{
    setActionName(QStringLiteral("Crop"));
    m_band = new EditorCropRubberBand(this);

    m_perspectiveBox = new QCheckBox(tr("crop/perspectivecrop"), contentFrame());
    contentLayout()->addWidget(m_perspectiveBox);

    m_optionPanel = new QWidget(contentFrame());
    auto* optionLayout = new QVBoxLayout(m_optionPanel);
    optionLayout->setContentsMargins(0, 0, 0, 0);
    m_circularBox = new QCheckBox(tr("crop/cropcircular"), m_optionPanel);
    optionLayout->addWidget(m_circularBox);

    m_brushRow = new QWidget(m_optionPanel);
    auto* brushLayout = new QHBoxLayout(m_brushRow);
    brushLayout->setContentsMargins(0, 0, 0, 0);
    brushLayout->addSpacing(30);
    m_brushButton = new CoBrushButton(m_brushRow);
    m_brushButton->setTransparentEnabled(true);
    m_brushButton->setTracking(true);
    m_brushButton->setBrush(m_band->backgroundBrush());
    brushLayout->addWidget(m_brushButton, 1);
    brushLayout->addStretch();
    optionLayout->addWidget(m_brushRow);

    m_model = new QStandardItemModel(this);
    m_list = new EditorPropertyCrop_ListView(m_optionPanel);
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet(QStringLiteral("padding: 4px;"));
    optionLayout->addWidget(m_list);
    contentLayout()->addWidget(m_optionPanel);

    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(new QLabel(tr("filteroption/grid"), contentFrame()));
    auto* grid2 = new QRadioButton(QStringLiteral("2x2"), contentFrame());
    auto* grid3 = new QRadioButton(QStringLiteral("3x3"), contentFrame());
    m_gridGroup = new QButtonGroup(this);
    m_gridGroup->addButton(grid2, 0);
    m_gridGroup->addButton(grid3, 1);
    (m_band->isThirdsGrid() ? grid3 : grid2)->setChecked(true);
    gridRow->addWidget(grid2);
    gridRow->addWidget(grid3);
    gridRow->addStretch();
    contentLayout()->addLayout(gridRow);

    const int mode = m_band->cropShape();
    m_perspectiveBox->setChecked(mode == EditorCropRubberBand::PerspectiveShape);
    m_circularBox->setChecked(mode == EditorCropRubberBand::EllipseShape);
    m_brushRow->setVisible(m_circularBox->isChecked());
    // toggled also fires for setChecked, so the brush row follows the box when loadActionProperty
    // sets it from code.
    connect(m_circularBox, &QCheckBox::toggled, m_brushRow, &QWidget::setVisible);

    if (area) {
        m_saveButton = new CoIconButton(bottomFrame());
        const QKeySequence saveKey(Qt::CTRL + Qt::Key_A);
        m_saveButton->setText(tr("crop/cropsave") + shortcutText(saveKey));
        m_saveButton->setShortcut(saveKey);
        m_copyButton = new CoIconButton(bottomFrame());
        const QKeySequence copyKey(Qt::CTRL + Qt::Key_B);
        m_copyButton->setText(tr("clipboard/copytoclipboard") + shortcutText(copyKey));
        m_copyButton->setShortcut(copyKey);
        m_trimButton = new CoIconButton(bottomFrame());
        m_trimButton->setText(tr("crop/trim"));
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(m_saveButton);
        column->addWidget(m_copyButton);
        column->addWidget(m_trimButton);
        bottomGrid()->addLayout(column, 0, 0, 1, 2);
    }
    addCancelButton();
    addApplyButton(tr("crop/crop"));

    connect(m_band, &EditorCropRubberBand::changed, this, &EditorPropertyCrop::onRubberBandChanged);
    // clicked, unlike toggled, does not fire for setChecked. The code can therefore bring the
    // boxes in line with the band without changing the band's shape in return.
    connect(m_circularBox, &QCheckBox::clicked, this, &EditorPropertyCrop::onCheckBoxClicked);
    connect(m_perspectiveBox, &QCheckBox::clicked, this, &EditorPropertyCrop::onCheckBoxClicked);
    connect(m_brushButton, &CoBrushButton::brushChanged, this, &EditorPropertyCrop::onBrushChanged);
    connect(m_list, &QListView::clicked, this, &EditorPropertyCrop::onListItemClicked);
    connect(m_gridGroup, &QButtonGroup::idClicked, this, &EditorPropertyCrop::onButtonGroupClicked);
    for (CoIconButton* button : {m_saveButton, m_copyButton, m_trimButton, cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyCrop::onButtonClicked);
    }
    fillRatioList();
    updateButtons();
}

EditorPropertyCrop::~EditorPropertyCrop()
{
    // A run still in flight writes into a worker.
    stopRuns();
    // The page owns the band, which has no parent item, and takes it out of the scene before
    // deleting it. The workers go last, after the runs have stopped.
    if (m_band) {
        if (m_band->scene())
            m_band->scene()->removeItem(m_band);
        delete m_band.data();
    }
    delete m_cropWorker;
    delete m_trimWorker;
}

void EditorPropertyCrop::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyCrop::deactivate()
{
    // Must come first: clear empties the frame and the next call resets the shape, and both are
    // what rememberCrop reads. After an apply the frame is already empty, and the crop remembered
    // then is kept.
    rememberCrop();
    m_band->clear();
    m_band->setCropShape(EditorCropRubberBand::RectangleShape);
    if (m_attached) {
        removeOverlayItem(m_band);
        m_attached = false;
    }
    EditorPropertyWidget::deactivate();
}

// A quadrilateral has to be convex, and the other shapes need a frame that is not empty. The
// buttons and their click handlers use this same test.
bool EditorPropertyCrop::isCropUsable() const
{
    if (m_band->cropShape() == EditorCropRubberBand::PerspectiveShape)
        return m_band->isConvex();
    return !m_band->rect().isEmpty();
}

ActionProperty EditorPropertyCrop::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Crop"), QVariantMap());
    property.setText(tr("crop/crop"));
    const int mode = m_band->cropShape();
    property[QStringLiteral("mode")] = modeName(mode);
    if (mode == EditorCropRubberBand::PerspectiveShape) {
        const QList<QPoint> points = m_band->points();
        // The keys follow the band's corner order, clockwise from the top left. loadActionProperty
        // reads them back in the same order.
        const char* const keys[] = {"tl", "tr", "br", "bl"};
        for (int i = 0; i < 4 && i < points.size(); ++i)
            property[QString::fromLatin1(keys[i])] = points.at(i);
        return property;
    }
    const QRect rect = m_band->rect();
    property[kRect] = rect;
    if (mode == EditorCropRubberBand::EllipseShape)
        property[QStringLiteral("backgroundBrush")] = m_band->backgroundBrush().toString();
    const QSize size = sourceImageSize();
    const QPoint centre = rect.center();
    // Objects are placed relative to the image centre, so they shift by the distance from the
    // crop's centre to the old one. For a 1000 x 800 image and a 400 x 300 frame at (100, 100) the
    // centre is (299, 249), which gives (201, 151). A perspective crop returns earlier and has no
    // such entry.
    property[QStringLiteral("objectTranslation")] =
        QPoint(size.width() / 2 - centre.x(), size.height() / 2 - centre.y());
    const QModelIndex current = m_list->currentIndex();
    // The list entry and the ratio are stored separately. An entry may be a marker such as (-3,
    // -3), and a corner drag may have swapped the band's ratio, so neither can be derived from the
    // other.
    property[QStringLiteral("cropType")] = current.isValid() ? current.data(RatioRole).toSize() : QSize(-3, -3);
    property[QStringLiteral("ratio")] = m_band->ratio();
    return property;
}

void EditorPropertyCrop::fillRatioList()
{
    // The row is read before the model is cleared, as clearing drops the current index. It is
    // limited to the new row count further down, because the list may have become shorter.
    const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : 0;
    m_model->clear();
    m_cropWorker->setImageSize(sourceImageSize());
    for (const FilterCropWorker::CropRatio& entry : m_cropWorker->ratioList()) {
        auto* item = new QStandardItem(entry.text);
        item->setData(entry.ratio, RatioRole);
        m_model->appendRow(item);
    }
    const int n = m_model->rowCount();
    if (n > 0)
        m_list->setCurrentIndex(m_model->index(qBound(0, row, n - 1), 0));
    // The whole list shows without scrolling; the style sheet's padding counts in the rows.
    m_list->ensurePolished();
    // Ten rows of 18 pixels with a frame of 1 give 180 + 6 + 2 = 188; the third of a row is spare
    // space. An empty list has no row to measure, so h is 0.
    const int h = n > 0 ? m_list->sizeHintForRow(0) : 0;
    m_list->setFixedHeight(n * h + h / 3 + 2 * m_list->frameWidth());
}

void EditorPropertyCrop::loadActionProperty()
{
    if (editorArea())
        setViewPanEnabled(false);
    m_band->clear();
    // The size has to be set before restoreCrop, since the band derives its first perspective
    // corners from it.
    m_band->setImageSize(sourceImageSize());
    // This method may run again while the page is open; the flag keeps the band from being added
    // to the overlay twice.
    if (!m_attached && editorArea()) {
        addOverlayItem(m_band);
        m_attached = true;
    }
    // Taken before restoreCrop, which may select the remembered row. A stored action goes back to
    // this row when its own crop type is not in the list. An invalid index has row -1, hence the
    // lower limit.
    const int row = std::max(m_list->currentIndex().row(), 0);
    fillRatioList();
    restoreCrop();

    const ActionProperty stored = actionProperty();
    // A stored action takes precedence over the remembered crop that restoreCrop has just set. A
    // mode text that is neither of the two names counts as a rectangle.
    if (!stored.parameters().isEmpty()) {
        m_list->setCurrentIndex(m_model->index(row, 0));
        const QString modeText = stored.value(QStringLiteral("mode")).toString();
        const int mode = modeText == QLatin1String("perspective") ? EditorCropRubberBand::PerspectiveShape
                         : modeText == QLatin1String("circular")  ? EditorCropRubberBand::EllipseShape
                                                                  : EditorCropRubberBand::RectangleShape;
        // The shape comes before the points, because entering the perspective shape replaces the
        // corners with its own.
        m_band->setCropShape(mode);
        if (mode == EditorCropRubberBand::PerspectiveShape) {
            m_band->setPoints({stored.value(QStringLiteral("tl")).toPoint(), stored.value(QStringLiteral("tr")).toPoint(),
                               stored.value(QStringLiteral("br")).toPoint(), stored.value(QStringLiteral("bl")).toPoint()});
        } else {
            m_band->setRect(stored.value(kRect).toRect());
            if (mode == EditorCropRubberBand::EllipseShape) {
                CoBrush brush(stored.value(QStringLiteral("backgroundBrush")).toString());
                // Full transparency stored as opacity 0 is turned into the Transparent type with
                // opacity 255, so a brush type chosen later is not invisible.
                if (brush.opacity() == 0) {
                    brush.setOpacity(255);
                    brush.setType(CoBrush::Transparent);
                }
                m_band->setBackgroundBrush(brush);
                m_brushButton->setBrush(brush);
            }
            const QSize cropType = stored.value(QStringLiteral("cropType")).toSize();
            for (int i = 0; i < m_model->rowCount(); ++i) {
                if (m_model->item(i)->data(RatioRole).toSize() == cropType) {
                    m_list->setCurrentIndex(m_model->index(i, 0));
                    break;
                }
            }
            // The stored ratio may be turned against the list entry, for example 2 x 3 under 3 x
            // 2, so it is set from its own value.
            m_band->setRatio(stored.value(QStringLiteral("ratio")).toSize());
        }
    }
    const int mode = m_band->cropShape();
    m_circularBox->setChecked(mode == EditorCropRubberBand::EllipseShape);
    m_perspectiveBox->setChecked(mode == EditorCropRubberBand::PerspectiveShape);
    m_optionPanel->setEnabled(mode != EditorCropRubberBand::PerspectiveShape);

    if (applyButton())
        applyButton()->setEnabled(false);
    if (m_trimButton) {
        // Trimming is offered just outside the history mode, and only for an image with a
        // transparent border to remove.
        m_trimButton->setVisible(!historyFlag());
        m_trimButton->setEnabled(!historyFlag() && hasTransparentBorder(sourceImage()));
    }
    updateButtons();
}

// Trim and cancel are left out because they do not depend on a frame. Save and copy may be null,
// hence the test.
void EditorPropertyCrop::updateButtons()
{
    const bool usable = isCropUsable();
    for (CoIconButton* button : {applyButton(), m_saveButton, m_copyButton}) {
        if (button)
            button->setEnabled(usable);
    }
}

// Only the name Trim selects the trim worker. CropSave and CropClipboard are crops with another
// use for the result, so they go to the crop worker as well.
void EditorPropertyCrop::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    FilterWorker* worker = property.name() == QLatin1String("Trim") ? static_cast<FilterWorker*>(m_trimWorker)
                                                                     : static_cast<FilterWorker*>(m_cropWorker);
    processor()->process(worker, source, property, 0, 0, 100);
}

// The state is saved after the shift, so that it contains the new positions. Without an area or an
// object item there is nothing to move.
void EditorPropertyCrop::moveObjects(const QPoint& offset)
{
    EditorArea* area = editorArea();
    if (!area || !area->objectItem())
        return;
    area->objectItem()->translateObjects(QPointF(offset));
    area->objectItem()->saveState();
}

void EditorPropertyCrop::processFinished(const QImage& result, const ActionProperty& property, int filterResult)
{
    // The task is ended before the result is looked at, so a failed or empty run finishes it too.
    if (isProcessing())
        finishTask();
    if (filterResult != 0 || result.isNull())
        return;
    const QString name = property.name();
    // The save and clipboard runs return before the code that moves objects and applies the
    // result, so they leave the edited image unchanged.
    if (name == QLatin1String("CropSave")) {
        IMG::Image image(result);
        QString error;
        const bool written = IMG::writeImageFile(image, property.value(QStringLiteral("filePath")).toString(),
                                                 property.value(QStringLiteral("fileFormat")).toString(), -1, &error);
        // A failed save stays until it is read; the saved note is a toast.
        if (written)
            postMessage(tr("msg/saved"));
        else
            RefusalNotice::show(this, tr("msg/failedtosave") + QLatin1Char(' ') + error);
        return;
    }
    if (name == QLatin1String("CropClipboard")) {
        copyImageToClipboard(editorArea(), result, imageName(), QStringLiteral("-crop"));
        return;
    }
    // In the history mode the objects get their state restored, otherwise they move along with the
    // crop. A perspective crop has no translation entry, so toPoint yields (0, 0) and they keep
    // their place.
    if (historyFlag())
        restoreObjectState();
    else
        moveObjects(property.value(QStringLiteral("objectTranslation")).toPoint());
    refreshImageItem();
    apply(result);
}

void EditorPropertyCrop::processOnSource(const ActionProperty& property)
{
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, property);
}

// A crop that is not usable returns early and leaves the earlier one in place. The perspective
// case stores just the points, so the remembered row, rectangle and ratio are not touched by it.
void EditorPropertyCrop::rememberCrop()
{
    const int mode = m_band->cropShape();
    if (mode == EditorCropRubberBand::PerspectiveShape) {
        if (!m_band->isConvex() || m_band->points().size() != 4)
            return;
        m_remembered = true;
        m_rememberedMode = mode;
        m_rememberedPoints = m_band->points();
        return;
    }
    if (m_band->rect().isEmpty())
        return;
    m_remembered = true;
    m_rememberedMode = mode;
    m_rememberedRow = std::max(m_list->currentIndex().row(), 0);
    m_rememberedRect = m_band->rect();
    m_rememberedRatio = m_band->ratio();
}

// Restores the whole crop or nothing: one corner outside the current image, or a rectangle that
// does not fit, leaves the band as it is.
void EditorPropertyCrop::restoreCrop()
{
    if (!m_remembered)
        return;
    const QSize size = sourceImageSize();
    if (m_rememberedMode == EditorCropRubberBand::PerspectiveShape) {
        // A corner may sit on the far edge itself.
        const QRect allowed(0, 0, size.width() + 1, size.height() + 1);
        for (const QPoint& p : m_rememberedPoints) {
            if (!allowed.contains(p))
                return;
        }
        m_band->setCropShape(m_rememberedMode);
        m_band->setPoints(m_rememberedPoints);
        return;
    }
    if (!QRect(QPoint(0, 0), size).contains(m_rememberedRect))
        return;
    // The list is refilled on each load, so the remembered row may no longer exist.
    if (m_rememberedRow < m_model->rowCount())
        m_list->setCurrentIndex(m_model->index(m_rememberedRow, 0));
    m_band->setCropShape(m_rememberedMode);
    m_band->setRect(m_rememberedRect);
    m_band->setRatio(m_rememberedRatio);
}

void EditorPropertyCrop::onRubberBandChanged()
{
    updateButtons();
}

// The circular box keeps its tick while the perspective shape is on, and clearing the perspective
// box goes back to that choice. The band's rectangle is not touched by a change of shape, so it is
// there again afterwards.
void EditorPropertyCrop::onCheckBoxClicked(bool checked)
{
    if (sender() == m_circularBox) {
        m_band->setCropShape(checked ? EditorCropRubberBand::EllipseShape : EditorCropRubberBand::RectangleShape);
    } else if (sender() == m_perspectiveBox) {
        if (checked)
            m_band->setCropShape(EditorCropRubberBand::PerspectiveShape);
        else
            m_band->setCropShape(m_circularBox->isChecked() ? EditorCropRubberBand::EllipseShape
                                                            : EditorCropRubberBand::RectangleShape);
        m_optionPanel->setEnabled(!checked);
    }
    updateButtons();
}

void EditorPropertyCrop::onBrushChanged(CoBrush brush)
{
    m_band->setBackgroundBrush(brush);
}

void EditorPropertyCrop::onButtonGroupClicked(int id)
{
    // The ids were given in the constructor: 0 is the 2x2 button and 1 the 3x3 button.
    m_band->setThirdsGrid(id != 0);
}

// Choosing an entry discards the present frame, and the next one is drawn under the new ratio. Two
// entries are markers: (-3, -3) becomes (-1, -1), which the band treats as free, and (-2, -2) asks
// for the values in a dialog.
void EditorPropertyCrop::onListItemClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QSize s = index.data(RatioRole).toSize();
    QSize ratio = s;
    if (s == QSize(-3, -3)) {
        ratio = QSize(-1, -1);
    } else if (s == QSize(-2, -2)) {
        // The dialog is created on first use and kept, but its limits are set each time because
        // the image may have changed size.
        if (!m_ratioDialog)
            m_ratioDialog = new CropRatioDialog(window());
        const QSize size = sourceImageSize();
        m_ratioDialog->setLimits(size.width(), size.height());
        if (m_ratioDialog->exec() != QDialog::Accepted)
            return;
        if (!m_ratioDialog->isRatioMode()) {
            const QRect rect = m_ratioDialog->cropRect();
            m_band->clear();
            // A frame given in pixels also sets the ratio, so 300 x 200 stays at 3:2 in later
            // drags.
            m_band->setRatio(rect.size());
            m_band->setRect(rect);
            return;
        }
        ratio = m_ratioDialog->ratio();
    }
    m_band->clear();
    m_band->setRatio(ratio);
}

void EditorPropertyCrop::onButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    if (button == cancelButton()) {
        closePage();
    } else if (button == applyButton()) {
        if (!isCropUsable())
            return;
        // The property and the remembered crop are both read from the band, so they have to be
        // taken before clear empties it.
        const ActionProperty property = buildActionProperty(true);
        rememberCrop();
        m_band->clear();
        processOnSource(property);
    } else if (button == m_trimButton) {
        ActionProperty property(QStringLiteral("Trim"), QVariantMap());
        property.setText(tr("crop/trim"));
        m_band->clear();
        if (!historyFlag())
            moveObjects(trimCenterOffset(sourceImage()));
        selectMenu(QStringLiteral("Trim"), property);
        closePage();
    } else if (button == m_saveButton) {
        if (!isCropUsable())
            return;
        const QString folder = imageFolder().isEmpty() ? picturesPath() : imageFolder();
        QString path, format;
        // Cancelling the dialog ends here, before anything is built or started. The frame is not
        // cleared for a save or a copy, so it can be used again.
        if (!getSaveImageFileName(window(), tr("save"), folder, imageName(), QStringLiteral("-crop"), path, format))
            return;
        ActionProperty property = buildActionProperty(true);
        property.setName(QStringLiteral("CropSave"));
        property[QStringLiteral("filePath")] = path;
        property[QStringLiteral("fileFormat")] = format;
        processOnSource(property);
    } else if (button == m_copyButton) {
        if (!isCropUsable())
            return;
        ActionProperty property = buildActionProperty(true);
        // The property is built as a normal crop and then renamed; startProcessing still picks the
        // crop worker, and processFinished recognizes the name.
        property.setName(QStringLiteral("CropClipboard"));
        processOnSource(property);
    }
}

// The band's margin for its handles is a fixed size on screen, so its bounds in item units change
// with the zoom.
void EditorPropertyCrop::onViewZoomChanged(double)
{
    m_band->refreshGeometry();
}

// Arrow keys move the frame by one view pixel. They are accepted even if the frame is empty or
// already at the border, while other keys stay unaccepted.
void EditorPropertyCrop::onSceneKeyEvent(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress || event->isAccepted())
        return;
    switch (event->key()) {
    case Qt::Key_Left:
        m_band->nudge(-1, 0);
        break;
    case Qt::Key_Up:
        m_band->nudge(0, -1);
        break;
    case Qt::Key_Right:
        m_band->nudge(1, 0);
        break;
    case Qt::Key_Down:
        m_band->nudge(0, 1);
        break;
    default:
        return;
    }
    event->accept();
}

// The base class sees the event first, and the band gets it just when it was not accepted there.
// Hover moves change the cursor but are not accepted here.
void EditorPropertyCrop::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    EditorPropertyWidget::onSceneMouseEvent(event);
    if (event->isAccepted())
        return;
    if (m_band->sceneMouseEvent(event))
        event->accept();
}
