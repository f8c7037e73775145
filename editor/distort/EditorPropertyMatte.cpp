/*
 * Lays a picture or a fill behind the photo, with margins around it and a set opacity. The
 * controls hold the state: buildActionProperty() packs them into a parameter map, and
 * loadActionProperty() sets them to defaults and then lays a recorded map over them. The side
 * sliders and the worker are handed to EditorMarginSidesPage, while the opacity, fill and picture
 * are kept here. A picture arrives later through the loader's loaded signal, so a new fill,
 * leaving the page and destroying it each cancel the loader first.
 */
#include "editor/distort/EditorPropertyMatte.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/distort/MarginPageSupport.h"
#include "editor/distort/FilterMarginWorker.h"
#include "editor/distort/FilterMatteWorker.h"
#include "editor/pageparts/PagePictureLoader.h"
#include "image/ImageFormat.h"
#include "editor/area/EditorArea.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kBackKey = QStringLiteral("Editor/Filter.MatteBack");
// The Replace Image page uses the same key, so both pages open their file dialog in the folder
// last picked from in either.
const QString kImagePathKey = QStringLiteral("Common/Object.ImagePath");

} // namespace

EditorPropertyMatte::EditorPropertyMatte(EditorArea* area, QWidget* parent)
    : EditorMarginSidesPage(area, parent, new FilterMatteWorker)
    , m_loader(new PagePictureLoader(this))
{
    setActionName(QStringLiteral("Matte"));
    QWidget* content = contentFrame();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch(1);
    m_unit = makeUnitSwitch(content, true);
    top->addWidget(m_unit, 0, Qt::AlignRight);
    grid->addLayout(top, 0, 0, 1, 2);
    addSideRows(grid, content);
    contentLayout()->addLayout(grid);

    contentLayout()->addSpacing(8);
    m_opacity = makeSlider(content, tr("opacity"), QStringLiteral(" (%)"), 100);
    // Set before the signals are connected below, so this starting value asks for no preview.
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
    // Keeps free as much width as the opacity slider's spin box area takes, so the fill button
    // stops short of that column.
    matteRow->addSpacing(m_opacity->spinBoxAreaWidth());
    contentLayout()->addLayout(matteRow);

    addPageButtons();

    connect(m_unit, &QAbstractButton::clicked, this, &EditorPropertyMatte::onValueChanged);
    connect(m_opacity, &CoSliderBox::valueChanged, this, &EditorPropertyMatte::onValueChanged);
    connect(m_fill, &CoBrushButton::brushChanged, this, &EditorPropertyMatte::onValueChanged);
    connect(m_pictureButton, &QAbstractButton::clicked, this, &EditorPropertyMatte::onButtonClicked);
    connect(m_loader, &PagePictureLoader::busyChanged, this, &EditorPropertyWidget::setWaiting);
    connect(m_loader, &PagePictureLoader::loaded, this, [this](const QString&, const QImage& picture) {
        // A file that cannot be read gives no picture: the matte falls back to the fill.
        m_picture = picture;
        requestPreview();
    });
    updateUnitVisibility();
}

EditorPropertyMatte::~EditorPropertyMatte()
{
    // A picture still being read lets go of the overlay it holds.
    m_loader->cancel();
}

void EditorPropertyMatte::deactivate()
{
    // The cancel comes before the picture is dropped: a picture delivered afterwards would fill
    // m_picture again on a page that is already left.
    m_loader->cancel();
    m_picture = QImage();
    CoConfigStore::setValue(kBackKey, m_fill->brush().toString());
    EditorMarginSidesPage::deactivate();
}

// The flag is not used, so a preview and the applied action carry the same parameters. The page
// has no controls for inside margins or rounding, so these are written as fixed values.
ActionProperty EditorPropertyMatte::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Matte"), QVariantMap());
    property.setText(tr("filter/matte"));
    property[QStringLiteral("inside")] = false;
    writeSides(&property);
    property[QStringLiteral("roundPercent")] = false;
    property[QStringLiteral("round")] = 0;
    property[QStringLiteral("backgroundBrush")] = m_fill->brush().toString();
    property[QStringLiteral("backgroundImage")] = m_picture;
    property[QStringLiteral("opacity")] = m_opacity->value();
    return property;
}

void EditorPropertyMatte::loadActionProperty()
{
    if (historyFlag())
        setObjectLayerVisible(false);
    const QSize size = sourceImageSize();
    const int w = size.width();
    const int h = size.height();
    // Each setter below would otherwise report a change of its own. With the signals blocked, the
    // page asks for one preview at the end, when all values are in place.
    blockChildSignals(this, true);
    // The pixel sliders reach half the shorter side, but at least 100. A photo of 4000 x 3000
    // gives 1500; one of 150 x 120 would give 60 and gets 100.
    const int limit = std::max(std::min(w, h) / 2, 100);
    for (CoSliderBox* box : m_pixel)
        MarginPage::setClamped(box, limit);
    m_shift.forget();
    clearSides();
    const QString stored = CoConfigStore::stringValue(kBackKey);
    m_fill->setBrush(stored.isEmpty() ? CoBrush() : CoBrush(stored));
    m_opacity->setValue(100);

    const QVariantMap parameters = actionProperty().parameters();
    // Without recorded parameters m_picture is not touched here; deactivate() emptied it when the
    // page was last left.
    if (!parameters.isEmpty()) {
        loadSides(parameters);
        m_fill->setBrush(CoBrush(parameters.value(QStringLiteral("backgroundBrush")).toString()));
        m_picture = parameters.value(QStringLiteral("backgroundImage")).value<QImage>();
        // A recorded 250 becomes 100 and a recorded -5 becomes 0.
        m_opacity->setValue(std::clamp(MarginPage::storedInt(parameters.value(QStringLiteral("opacity"))), 0, 100));
        if (historyFlag())
            m_shift.moveTo(editorArea(), marginCentreShift(parameters, w, h));
    }
    blockChildSignals(this, false);

    updateUnitVisibility();
    requestPreview();
}

void EditorPropertyMatte::ownValueChanged(QObject* from)
{
    // Without the cancel, a picture still loading would arrive later and cover the fill just
    // chosen. Loading an action sets the brush with signals blocked, so a recorded picture is not
    // lost this way.
    if (from == m_fill) {
        // A newly chosen fill replaces the picture, and one still being drawn.
        m_loader->cancel();
        m_picture = QImage();
    }
}

void EditorPropertyMatte::choosePicture()
{
    QString folder = CoConfigStore::stringValue(kImagePathKey);
    if (folder.isEmpty())
        folder = picturesPath();
    const QString filter =
            IMG::imageFileFilter(IMG::supportedFormats(false), {QStringLiteral("wmf"), QStringLiteral("emf")});
    // The dialog lets several files be marked, but only the first is taken. An empty list means
    // that it was cancelled.
    const QStringList files =
            QFileDialog::getOpenFileNames(this, QString(), folder + QStringLiteral("/*.*"), filter);
    if (files.isEmpty())
        return;
    pickFile(files.first());
}

void EditorPropertyMatte::pickFile(const QString& path)
{
    const QString chosenFolder = QFileInfo(path).absolutePath();
    if (chosenFolder.isEmpty())
        return;
    // The folder is remembered before the file is read, so it is kept even if the picture turns
    // out to be unreadable.
    CoConfigStore::setValue(kImagePathKey, chosenFolder);
    m_loader->load(path);
}

void EditorPropertyMatte::ownButtonClicked(QObject* from)
{
    if (from == m_pictureButton)
        choosePicture();
}
