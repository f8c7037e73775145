/*
 * Keeps a stack of overlay pictures, filled by dropping files on the page, and previews them with
 * the photo. m_layers holds the settings and m_model the names on show; a row means the same layer
 * in both, so each change to the stack has to reach both. refreshLayerControls copies the current
 * layer into the controls, and onValueChanged copies the controls back and starts a preview.
 * buildActionProperty packs the stack into the list that goes to the worker.
 */
#include "editor/film/EditorPropertyOverlayTest.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/film/FilterOverlayTestWorker.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListView>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTransform>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The picture files a layer can come from, tested in this order.
bool isOverlayPicture(const QUrl& url)
{
    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        return false;
    // Only the name is tested and the file is not opened: "leaf.PNG" passes, "leaf.svg" does not.
    const QString suffix = lowerCaseSuffix(url.toLocalFile());
    for (const char* known : {"gif", "png", "bmp", "jpg", "jpeg"}) {
        if (suffix == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

// Looks for the dot in the file name alone, so "/pics.v2/leaf" gives an empty suffix and not
// "v2/leaf". Only the last part counts: "leaf.tar.GZ" gives "gz".
QString lowerCaseSuffix(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

EditorPropertyOverlayTest::EditorPropertyOverlayTest(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterOverlayTestWorker)
{
    // The layer list travels inside a QVariant, and registering the type under this name lets Qt
    // find it by name, as queued connections need.
    qRegisterMetaType<QVector<QVariantMap>>("QVector<QVariantMap>");
    setActionName(QStringLiteral("Overlaytest"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    m_model = new QStandardItemModel(this);
    m_list = new QListView(content);
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list);
    connect(m_list, &QListView::clicked, this, &EditorPropertyOverlayTest::onListItemClicked);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    // The three buttons share one slot, which tells them apart by sender().
    const auto listButton = [&](const QString& text) {
        auto* button = new CoIconButton(content);
        button->setText(text);
        buttons->addWidget(button);
        connect(button, &CoIconButton::clicked, this, &EditorPropertyOverlayTest::onListButton);
        return button;
    };
    m_up = listButton(tr("▲"));
    m_down = listButton(tr("▼"));
    m_delete = listButton(tr("Del"));
    layout->addLayout(buttons);

    m_blend = new BlendModeComboBox(content);
    m_blend->setMaxVisibleItems(m_blend->count());
    // The starting blend mode and, below, the starting opacity are set before their signals are
    // connected, so building the page does not start a preview.
    m_blend->setBlendMode(ColorUtil::Overlay);
    WheelEventEater::instance()->attachComboBox(m_blend);
    layout->addWidget(m_blend);
    connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyOverlayTest::onValueChanged);

    m_opacity = new CoSliderBox(false, content);
    m_opacity->setSliderType(CoSlider::Bar);
    m_opacity->setLabel(tr("opacity"));
    m_opacity->setRange(0, 50, 100);
    m_opacity->setValue(100);
    m_opacity->setTracking(false);
    layout->addWidget(m_opacity);
    connect(m_opacity, &CoSliderBox::valueChanged, this, &EditorPropertyOverlayTest::onValueChanged);

    m_stretch = new QCheckBox(tr("stretch"), content);
    m_stretch->setChecked(true);
    layout->addWidget(m_stretch);
    // clicked is not emitted by setChecked, so filling the box from a layer does not look like an
    // edit.
    connect(m_stretch, &QCheckBox::clicked, this, &EditorPropertyOverlayTest::onValueChanged);
    m_reverse = new QCheckBox(tr("reverse"), content);
    layout->addWidget(m_reverse);
    connect(m_reverse, &QCheckBox::clicked, this, &EditorPropertyOverlayTest::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyOverlayTest::onButtonClicked);
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyOverlayTest::onButtonClicked);
    }
    setMaskEnabled(true);
    // Without this Qt delivers no drag or drop events to the page, and dropping is how layers are
    // added here.
    setAcceptDrops(true);
    disableLayerControls();
}

EditorPropertyOverlayTest::~EditorPropertyOverlayTest()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyOverlayTest::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyOverlayTest::deactivate()
{
    // The stack does not outlive the page's use: result, rows and layers go together, which keeps
    // model and vector equal in length.
    m_result = QImage();
    m_model->removeRows(0, m_model->rowCount());
    m_layers.clear();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyOverlayTest::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Overlaytest"), QVariantMap());
    property.setText(tr("filter/overlaytest"));
    QVector<QVariantMap> list;
    list.reserve(m_layers.size());
    // The list keeps the order of the stack, first row first. qAsConst stops the loop from
    // detaching the vector, and the blend mode is stored by its name.
    for (const OverlayLayer& layer : qAsConst(m_layers))
        list.append(QVariantMap{{QStringLiteral("opacity"), layer.opacity},
                     {QStringLiteral("blend"), ColorUtil::blendModeName(layer.blend)},
                     {QStringLiteral("path"), layer.path},
                     {QStringLiteral("stretch"), layer.stretch}});
    // The reverse flag belongs to the whole page, unlike the opacity, blend, path and stretch that
    // each layer has for itself.
    property.insert({{QStringLiteral("transform"), QTransform()},
                     {QStringLiteral("reverse"), m_reverse->isChecked()},
                     {QStringLiteral("overlayList"), QVariant::fromValue(list)}});
    return property;
}

void EditorPropertyOverlayTest::loadActionProperty()
{
    disableLayerControls();
    // onValueChanged ends in a preview even when no row is current, so loading always starts one.
    onValueChanged();
}

void EditorPropertyOverlayTest::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyOverlayTest::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

// Only the first URL decides whether a drag is welcome, while dropEvent tests each one. The
// emptiness test must stay before first(), which may not be called on an empty list.
bool EditorPropertyOverlayTest::acceptsOverlayDrag(const QMimeData* data)
{
    return data && data->hasUrls() && !data->urls().isEmpty() && isOverlayPicture(data->urls().first());
}

void EditorPropertyOverlayTest::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void EditorPropertyOverlayTest::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsOverlayDrag(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Adds one layer for each picture and skips other files, so two pictures and a text file give two
// layers. New layers take the blend mode now shown in the box and keep OverlayLayer's defaults for
// opacity and stretch. A drop without any picture is ignored and starts no preview.
void EditorPropertyOverlayTest::dropEvent(QDropEvent* event)
{
    const int blend = ColorUtil::blendModeAt(m_blend->currentIndex());
    bool added = false;
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    for (const QUrl& url : urls) {
        if (!isOverlayPicture(url))
            continue;
        OverlayLayer layer;
        layer.path = url.toLocalFile();
        layer.name = QFileInfo(layer.path).completeBaseName();
        layer.blend = blend;
        m_layers.append(layer);
        m_model->appendRow(new QStandardItem(layer.name));
        added = true;
    }
    if (!added) {
        event->ignore();
        return;
    }
    // No new row is made current here, so the controls go on following the row chosen before and
    // stay disabled if there was none.
    refreshLayerControls();
    event->accept();
    startPreview();
}

// Gives -1 when no layer is current. The row comes from the view but is used on m_layers, so it is
// checked against that size as well.
int EditorPropertyOverlayTest::currentRow() const
{
    const QModelIndex index = m_list->currentIndex();
    if (!index.isValid() || index.row() >= m_layers.size())
        return -1;
    return index.row();
}

void EditorPropertyOverlayTest::disableLayerControls()
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_up, m_down, m_delete, m_opacity, m_stretch, m_reverse,
                                                             m_blend})
        control->setEnabled(false);
}

void EditorPropertyOverlayTest::refreshLayerControls()
{
    const int row = currentRow();
    if (row < 0) {
        disableLayerControls();
        return;
    }
    // The ends of the stack cannot move outwards: with three layers, row 0 has no up and row 2 no
    // down.
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row < m_layers.size() - 1);
    for (QWidget* control : std::initializer_list<QWidget*>{m_delete, m_opacity, m_stretch, m_reverse, m_blend})
        control->setEnabled(true);
    const OverlayLayer& layer = m_layers.at(row);
    // Each setter could otherwise trigger onValueChanged, which writes all controls into the
    // current layer. Setting the opacity first would then overwrite this layer's stretch and blend
    // with those of the layer shown before.
    for (QObject* control : std::initializer_list<QObject*>{m_opacity, m_stretch, m_blend})
        control->blockSignals(true);
    m_opacity->setValue(layer.opacity);
    m_stretch->setChecked(layer.stretch);
    m_blend->setBlendMode(layer.blend);
    for (QObject* control : std::initializer_list<QObject*>{m_opacity, m_stretch, m_blend})
        control->blockSignals(false);
}

void EditorPropertyOverlayTest::startPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

// Also serves the reverse box, whose state is read when the action is built and so needs no copy
// into a layer.
void EditorPropertyOverlayTest::onValueChanged()
{
    const int row = currentRow();
    if (row >= 0) {
        OverlayLayer& layer = m_layers[row];
        layer.opacity = int(m_opacity->value());
        layer.stretch = m_stretch->isChecked();
        layer.blend = ColorUtil::blendModeAt(m_blend->currentIndex());
    }
    startPreview();
}

void EditorPropertyOverlayTest::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}

void EditorPropertyOverlayTest::onListItemClicked(const QModelIndex&)
{
    // A click only changes which layer the controls show, not the picture, so no preview is
    // started.
    refreshLayerControls();
}

void EditorPropertyOverlayTest::onListButton()
{
    const int row = currentRow();
    if (row < 0)
        return;
    QObject* from = sender();
    if (from == m_up || from == m_down) {
        const int to = from == m_up ? row - 1 : row + 1;
        if (to < 0 || to >= m_layers.size())
            return;
        m_layers.move(row, to);
        // A move by one place swaps two neighbours, so renaming these two rows brings the model in
        // line without moving any item.
        m_model->item(row)->setText(m_layers.at(row).name);
        m_model->item(to)->setText(m_layers.at(to).name);
        // The selection follows the moved layer, so pressing the button again moves the same one
        // further.
        m_list->setCurrentIndex(m_model->index(to, 0));
    } else if (from == m_delete) {
        // Vector and model each lose the same row before the controls are refreshed, since
        // refreshLayerControls reads the layer at whichever row the view then has as current.
        m_layers.remove(row);
        m_model->removeRow(row);
    } else {
        return;
    }
    refreshLayerControls();
    startPreview();
}
