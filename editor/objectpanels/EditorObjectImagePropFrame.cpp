/*
 * Builds and runs the property panel of image objects, and creates such objects from files, the
 * clipboard, pictures in memory and stickers. Widget changes go to the live items among m_items,
 * while loadFromItem() fills the widgets from an item with m_updating set, so that filling them
 * does not write back. m_lastState keeps the style of the item last loaded or edited;
 * newImageItem() starts from it and saveLastState() stores it. Files are read on other threads and
 * wait in m_waiting, from which takeWaitingFiles() places them in the order they were asked for.
 * With m_multi set, only the widgets that suit several objects are built.
 */
#include "editor/objectpanels/EditorObjectImagePropFrame.h"

#include "common/pickers/CoBrushTiles.h"

#include "common/fs/RegularFile.h"
#include "common/graphics/GraphicsView.h"
#include "common/pages/CommWidget.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/IconTools.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "editor/pageparts/EditorShapeListWidget.h"
#include "editor/filter/ColorUtil.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorColorPanel.h"
#include "editor/objectpanels/EditorMaskPanel.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objectpanels/EditorObjectBackgroundPopup.h"
#include "editor/objectpanels/EditorObjectBrushPopup.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/EditorObjectStickerListPopup.h"
#include "editor/objectpanels/ObjectStyleRows.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/scene/EditorImageItem.h"
#include "image/ImageFormat.h"
#include "image/Loader.h"
#include "common/widgets/RefusalNotice.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

namespace {
// One folder is remembered for all groups, since this key holds no group name, unlike the one
// lastStateKey() makes.
const char* const kImagePathKey = "Common/Object.ImagePath";

// What the colour and mask panels work on: the rendered picture of a vector object, else the
// bitmap itself (not the already masked or filtered one).
QImage shownPicture(const EditorObjectImageItem* item)
{
    return item->mode() == EditorObjectImageItem::Vector ? item->displayImage() : item->image();
}
} // namespace

// Builds the rows first, then the parameter frame, then the template item. loadFromItem() has to
// come last because it writes to nearly all of these widgets. With multi set, the grid holds just
// opacity and blend mode, so code that touches the other widgets must test m_multi or the widget's
// pointer.
EditorObjectImagePropFrame::EditorObjectImagePropFrame(const QString& groupName, void* hostContext, QWidget* parent,
                                                       bool multi)
    : EditorObjectPropFrame(parent)
    , m_groupName(groupName)
    , m_hostContext(hostContext)
    , m_multi(multi)
{
    setObjectName(QStringLiteral("editorObjectProperty"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    WheelEventEater* eater = WheelEventEater::instance();

    // Fills the two member pointers passed by reference. Slider and box set each other; the
    // exchange ends because QSpinBox emits valueChanged only when its value really changes. The
    // frame listens to the slider alone, so a typed number reaches onSliderValueChanged() by way
    // of the slider.
    auto sliderRow = [&](int at, const QString& text, CoSlider*& slider, QSpinBox*& box, int min,
                         const std::vector<int>& stops, int max) {
        slider = new CoSlider(this);
        slider->setRange(min, stops, max);
        box = new QSpinBox(this);
        box->setRange(min, max);
        eater->attachWidget(box);
        grid->addWidget(new QLabel(text, this), at, 0);
        grid->addWidget(slider, at, 1);
        grid->addWidget(box, at, 2);
        connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, qOverload<int>(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
        connect(slider, &CoSlider::valueChanged, this, &EditorObjectImagePropFrame::onSliderValueChanged);
    };
    auto smallButton = [this](const QString& text) {
        auto* button = new CoIconButton(this);
        button->setText(text);
        button->setFixedSize(32, 20);
        return button;
    };

    int row = 0;
    if (!m_multi) {
        auto* aspectRow = new QHBoxLayout;
        m_keepAspectBox = new QCheckBox(tr("filteroption/preserveaspectratio"), this);
        m_scaleButton = new CoIconButton(this);
        m_scaleButton->setText(tr("scale"));
        aspectRow->addWidget(m_keepAspectBox);
        aspectRow->addStretch();
        aspectRow->addWidget(m_scaleButton);
        grid->addLayout(aspectRow, row++, 0, 1, 3);

        m_antiAliasBox = new QCheckBox(tr("filteroption/antialias"), this);
        grid->addWidget(m_antiAliasBox, row++, 0, 1, 2);

        // Puts two groups of check box and button into one grid row and moves row on by one. The
        // widgets go back through pointers to the members, so they are set as soon as the call
        // returns and can be hidden or connected below.
        auto pairRow = [&](const QString& first, QCheckBox** firstBox, CoIconButton** firstButton,
                           const QString& second, QCheckBox** secondBox, CoIconButton** secondButton,
                           const QString& buttonText, bool boxed) {
            auto* pair = new QHBoxLayout;
            pair->setSpacing(6);
            auto group = [&](const QString& text, QCheckBox** box, CoIconButton** button) {
                auto* g = new QHBoxLayout;
                g->setContentsMargins(0, 0, 0, 0);
                *box = new QCheckBox(text, this);
                *button = smallButton(buttonText);
                if (boxed) {
                    (*button)->setStyleSheet(QStringLiteral("padding: 0px;"));
                    (*button)->useBoxColorSet();
                }
                g->addWidget(*box);
                g->addWidget(*button);
                g->addStretch();
                pair->addLayout(g);
            };
            group(first, firstBox, firstButton);
            group(second, secondBox, secondButton);
            grid->addLayout(pair, row++, 0, 1, 3);
        };
        pairRow(tr("background"), &m_backgroundBox, &m_backgroundButton, tr("filteroption/fill"), &m_fillBox,
                &m_fillButton, QString(), true);
        pairRow(tr("color/color"), &m_filterColorBox, &m_filterColorButton, tr("mask/masks"), &m_maskBox,
                &m_maskButton, QStringLiteral("..."), false);
        // Hidden until loadFromItem() knows the item: the mask box needs a bitmap, the mask button
        // a bitmap with its mask in use, and the colour button just the colour filter in use.
        m_filterColorButton->hide();
        m_maskBox->hide();
        m_maskButton->hide();

        sliderRow(row++, tr("angle"), m_angleSlider, m_angleBox, -180, {-90, 0, 90}, 180);
        // Dragging sends requestChangeAngle for the values on the way; the commit is asked for
        // once, at release.
        connect(m_angleSlider, &CoSlider::sliderReleased, this, &EditorObjectImagePropFrame::requestCommitStateChange);

        // clicked comes from the user only, not from setChecked(). That is why onCheckBoxClicked()
        // needs no m_updating test while loadFromItem() sets these boxes; toggled would need one.
        connect(m_keepAspectBox, &QCheckBox::clicked, this, &EditorObjectImagePropFrame::onCheckBoxClicked);
        connect(m_antiAliasBox, &QCheckBox::clicked, this, &EditorObjectImagePropFrame::onCheckBoxClicked);
        connect(m_backgroundBox, &QCheckBox::clicked, this, &EditorObjectImagePropFrame::onCheckBoxClicked);
        connect(m_fillBox, &QCheckBox::clicked, this, &EditorObjectImagePropFrame::onCheckBoxClicked);
        connect(m_scaleButton, &CoIconButton::clicked, this, &EditorObjectImagePropFrame::onScaleButtonClicked);
        connect(m_backgroundButton, &QAbstractButton::clicked, this,
                &EditorObjectImagePropFrame::onBackgroundButtonClicked);
        connect(m_fillButton, &QAbstractButton::clicked, this, &EditorObjectImagePropFrame::onFillBrushButtonClicked);
        connect(m_filterColorBox, &QAbstractButton::clicked, this, &EditorObjectImagePropFrame::onFilterColorUse);
        connect(m_maskBox, &QAbstractButton::clicked, this, &EditorObjectImagePropFrame::onMaskUse);
        connect(m_filterColorButton, &QAbstractButton::clicked, this,
                &EditorObjectImagePropFrame::onFilterColorButtonClicked);
        connect(m_maskButton, &QAbstractButton::clicked, this, &EditorObjectImagePropFrame::onMaskButtonClicked);
    }

    // The range starts at 10, so an item with an opacity of 5 shows as 10. The item keeps its 5
    // until the user moves the control, because onSliderValueChanged() does nothing while the
    // widgets are being filled.
    sliderRow(row++, tr("opacity"), m_opacitySlider, m_opacityBox, 10, {}, 100);
    connect(m_opacitySlider, &CoSlider::sliderPressed, this, &EditorObjectImagePropFrame::requestEnterFastMode);
    connect(m_opacitySlider, &CoSlider::sliderReleased, this, &EditorObjectImagePropFrame::requestLeaveFastMode);

    auto* blendLabel = new QLabel(tr("blendmode/blendmode.short"), this);
    if (tr("blendmode/blendmode") != tr("blendmode/blendmode.short"))
        blendLabel->setToolTip(tr("blendmode/blendmode"));
    m_blendBox = new CompositionModeComboBox(this);
    m_blendBox->setTracking(true);
    m_blendBox->setMaxVisibleItems(m_blendBox->count());
    eater->attachComboBox(m_blendBox);
    grid->addWidget(blendLabel, row, 0);
    grid->addWidget(m_blendBox, row++, 1, 1, 2);
    connect(m_blendBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorObjectImagePropFrame::onCompositionModeChanged);

    // Has to run before the next statement, which hands m_decorationFrame to the parameter frame.
    if (!m_multi)
        buildDecorationFrame();
    m_paramFrame = new EditorObjectParamFrame(m_decorationFrame, tr("decoration/shapes"), false, this);
    layout->addWidget(m_paramFrame);
    m_paramFrame->setGroupEnabled(EditorObjectParamFrame::OutlineGroup, true);
    // loadFromItem() switches OwnGroup by item only in the single form, so what is set here stays
    // in force for several objects.
    if (m_multi) {
        m_paramFrame->setGroupEnabled(EditorObjectParamFrame::OwnGroup, false);
        m_paramFrame->setGroupEnabled(EditorObjectParamFrame::TransformGroup, false);
    }
    ObjectStyleRows::relayRequests(m_paramFrame, this);
    connect(m_paramFrame, &EditorObjectParamFrame::parameterChanged, this,
            &EditorObjectImagePropFrame::onParameterChanged);

    // An item in no scene, owned by the frame. It gives the widgets something to show while no
    // image object is live: currentImageItem() falls back to it, whereas liveImages() leaves it
    // out, so slots that edit live images do not touch it.
    m_template = std::make_unique<EditorObjectImageItem>();
    if (!m_groupName.isEmpty()) {
        const QVariantMap stored = ObjectStyleRows::readLastState(lastStateKey(m_groupName));
        if (!stored.isEmpty())
            m_template->loadBaseProperties(stored, 0);
    }
    m_paramFrame->setItems({m_template.get()});
    // Besides filling the widgets this sets m_lastState, so an object added before any other was
    // selected already takes the stored style.
    loadFromItem(m_template.get());
}

// Builds two pages, the clip forms and the shape files, of which updateBitmapOptionWidgets() shows
// one according to the current tab. Called for the single form only, so the widgets made here must
// not be used when m_multi is set.
void EditorObjectImagePropFrame::buildDecorationFrame()
{
    WheelEventEater* eater = WheelEventEater::instance();
    m_decorationFrame = new QFrame(this);
    auto* box = new QVBoxLayout(m_decorationFrame);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    m_decorationTabs = new CoTabWidget(0, m_decorationFrame);
    m_decorationTabs->addTab(0, tr("option/basic"));
    m_decorationTabs->addTab(1, tr("decoration/shapes"));
    // The tab widget acts as a switch alone; the two pages are widgets of their own, added to the
    // box layout below it.
    m_decorationTabs->setPagesVisible(false);
    box->addWidget(m_decorationTabs);
    connect(m_decorationTabs, &CoTabWidget::valueChanged, this, &EditorObjectImagePropFrame::onDecorationChanged);

    // Unlike sliderRow() in the constructor, this ties slider and box to each other but not to the
    // frame. Each caller connects the one that should report: the box for the rounding, the slider
    // for the margin.
    auto pairedSlider = [&](QWidget* parent, int min, int max, CoSlider*& slider, QSpinBox*& spin) {
        slider = new CoSlider(parent);
        slider->setRange(min, max);
        spin = new QSpinBox(parent);
        spin->setRange(min, max);
        eater->attachWidget(spin);
        connect(slider, &CoSlider::valueChanged, spin, &QSpinBox::setValue);
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
    };

    m_basicPage = new QWidget(m_decorationFrame);
    auto* basic = new QGridLayout(m_basicPage);
    basic->setContentsMargins(0, 0, 0, 0);
    m_clipGroup = new QButtonGroup(this);
    // The ids are the item's clip types: loadFromItem() looks a button up by clipType(), and
    // onClipButtonClicked() passes the checked id to setClipType(). Changing one here would select
    // another clip. Id 1 is the round button below, which has a row of its own for its amount.
    const struct {
        const char* text;
        int id;
    } clips[] = {{QT_TR_NOOP("object/rectangle"), 0}, {QT_TR_NOOP("object/circle"), 2}, {QT_TR_NOOP("object/ellipse"), 3}};
    auto* clipRow = new QHBoxLayout;
    for (const auto& clip : clips) {
        auto* radio = new QRadioButton(tr(clip.text), m_basicPage);
        m_clipGroup->addButton(radio, clip.id);
        clipRow->addWidget(radio);
    }
    clipRow->addStretch();
    basic->addLayout(clipRow, 0, 0, 1, 3);
    auto* round = new QRadioButton(tr("round"), m_basicPage);
    m_clipGroup->addButton(round, 1);
    pairedSlider(m_basicPage, 1, 100, m_roundSlider, m_roundBox);
    basic->addWidget(round, 1, 0);
    basic->addWidget(m_roundSlider, 1, 1);
    basic->setColumnStretch(1, 1);
    basic->addWidget(m_roundBox, 1, 2);
    m_roundSlider->setEnabled(false);
    m_roundBox->setEnabled(false);
    // toggled, not clicked, because it also fires when another button of the group takes over or
    // when code checks the button, so the amount is open to editing just while the round form is
    // chosen.
    connect(round, &QRadioButton::toggled, m_roundSlider, &QWidget::setEnabled);
    connect(round, &QRadioButton::toggled, m_roundBox, &QWidget::setEnabled);
    connect(m_clipGroup, &QButtonGroup::idClicked, this,
            &EditorObjectImagePropFrame::onClipButtonClicked);
    connect(m_roundBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &EditorObjectImagePropFrame::onSpinBoxValueChanged);
    box->addWidget(m_basicPage);

    m_shapesPage = new QWidget(m_decorationFrame);
    auto* shapes = new QVBoxLayout(m_shapesPage);
    shapes->setContentsMargins(0, 0, 0, 0);
    m_shapeList = new EditorShapeListWidget(m_shapesPage);
    m_shapeList->setVisibleRows(2.8f);
    buildShapeList(m_shapeList);
    connect(m_shapeList, &CoImageListWidget::fileSelected, this, &EditorObjectImagePropFrame::onShapeFileSelected);
    shapes->addWidget(m_shapeList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_stretchGroup = new QButtonGroup(this);
    m_stretchGroup->setExclusive(true);
    // Order and names both matter. The first two land at index 0 and 1 of m_shapeButtons, where
    // loadFromItem() picks one by shapeStretch(), and the object name tells onShapeButtonClicked()
    // which button was pressed.
    for (const char* icon : {"shape_nostretch", "shape_stretch", "common_fliph", "common_flipv"}) {
        auto* button = new CoIconButton(QLatin1String(icon), m_shapesPage);
        button->setObjectName(QLatin1String(icon));
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setMinimumWidth(32);
        // The list grows after this test, so its size is 0 and 1 for the two stretch buttons,
        // which become an exclusive pair, and 2 and 3 for the flips, which stay plain push
        // buttons.
        if (m_shapeButtons.size() < 2) {
            button->setCheckable(true);
            m_stretchGroup->addButton(button);
        }
        m_shapeButtons.append(button);
        buttons->addWidget(button);
        connect(button, &CoIconButton::clicked, this, &EditorObjectImagePropFrame::onShapeButtonClicked);
    }
    buttons->addStretch();
    shapes->addLayout(buttons);
    auto* margin = new QHBoxLayout;
    margin->addWidget(new QLabel(tr("margin"), m_shapesPage));
    pairedSlider(m_shapesPage, 0, 100, m_marginSlider, m_marginBox);
    margin->addWidget(m_marginSlider, 1);
    margin->addWidget(m_marginBox);
    shapes->addLayout(margin);
    connect(m_marginSlider, &CoSlider::sliderPressed, this, &EditorObjectImagePropFrame::requestEnterFastMode);
    connect(m_marginSlider, &CoSlider::sliderReleased, this, &EditorObjectImagePropFrame::requestLeaveFastMode);
    connect(m_marginSlider, &CoSlider::valueChanged, this, &EditorObjectImagePropFrame::onSliderValueChanged);
    box->addWidget(m_shapesPage);
    m_shapesPage->hide();
}

EditorObjectImagePropFrame::~EditorObjectImagePropFrame()
{
    // A frame that never showed an object would only store the template's style over the one
    // the other frame of the dialog keeps.
    if (m_showedObject)
        saveLastState();
    // m_current may be the template, which is destroyed with the members after this body. Left
    // connected, its destroyed signal would run onItemDestroyed() on a frame already half torn
    // down.
    if (m_current)
        disconnect(m_current, nullptr, this, nullptr);
}

// A group named "Page" gives "Page/Object.LastState.Image". The constructor reads under this key
// and saveLastState() writes under it, so frames of the same group share one stored style.
QString EditorObjectImagePropFrame::lastStateKey(const QString& groupName)
{
    return groupName + QStringLiteral("/Object.LastState.Image");
}

QString EditorObjectImagePropFrame::fileFilter()
{
    // The formats the picture reader decodes, and the metafiles drawn as vectors.
    return IMG::imageFileFilter(IMG::supportedFormats(false), {QStringLiteral("wmf"), QStringLiteral("emf")});
}

QString EditorObjectImagePropFrame::startFolder() const
{
    const QString folder = CoConfigStore::stringValue(QString::fromLatin1(kImagePathKey));
    return folder.isEmpty() ? picturesPath() : folder;
}

// Keeps the folder, not the file: "/a/b/c.png" stores "/a/b".
void EditorObjectImagePropFrame::storeFolder(const QString& filePath)
{
    CoConfigStore::setValue(QString::fromLatin1(kImagePathKey), QFileInfo(filePath).absolutePath());
}

// In a view of 1000 x 1000 a bitmap has a box of 800 x 800: one of 4000 x 3000 becomes 800 x 600,
// one of 500 x 300 stays as it is. A vector has a box of 250 x 250 and is fitted to it in both
// directions, so 100 x 50 grows to 250 x 125. An empty size is not scaled.
QSize EditorObjectImagePropFrame::initialObjectSize(const QSizeF& naturalSize, bool vector, const QRectF& visible)
{
    // A vector picture fills a quarter of the view; a bitmap is only ever made smaller.
    const double share = vector ? 0.25 : 0.8;
    const QSizeF box(int(visible.width() * share), int(visible.height() * share));
    QSizeF size = naturalSize;
    if (!size.isEmpty() && (vector || size.width() > box.width() || size.height() > box.height()))
        size.scale(box, Qt::KeepAspectRatio);
    return QSize(int(size.width()), int(size.height()));
}

// The item returned is in no scene yet: the caller either passes it to place() or deletes it.
EditorObjectImageItem* EditorObjectImagePropFrame::newImageItem(EditorObjectControlItem* control) const
{
    // The style of the object shown last, at full opacity and with its own aspect ratio; the
    // picture comes after, as loading a style clears it.
    auto* item = new EditorObjectImageItem;
    if (!m_lastState.isEmpty())
        item->loadBaseProperties(m_lastState, 0);
    // Set after the style is loaded, as the load would otherwise bring back the opacity and aspect
    // choice of the earlier object.
    item->setOpacityPercent(100);
    item->setKeepAspectRatio(true);
    item->setRefSize(control->imageRect().size());
    return item;
}

// Sizes the item for the visible part of the canvas, centres it there and hands it to the control.
// The item must already hold its picture, since the size is worked out from it.
EditorObjectImageItem* EditorObjectImagePropFrame::place(EditorObjectControlItem* control, EditorObjectImageItem* item)
{
    // Without a view, or with one that shows nothing, the whole image area takes the place of the
    // visible part, so there is still a box to fit into and a centre.
    QRectF visible = control->view() ? control->view()->visualRect() : QRectF();
    if (visible.isEmpty())
        visible = control->imageRect();
    QSizeF natural = item->naturalSize();
    if (natural.isEmpty())
        natural = QSizeF(item->image().size());
    const QSize size = initialObjectSize(natural, item->mode() == EditorObjectImageItem::Vector, visible);
    const int w = size.width(), h = size.height();
    // The rectangle lies around the item's own origin, so setting the position to the centre of
    // the view centres the picture. Halving whole numbers keeps the corner on whole coordinates: a
    // width of 801 starts at -400.
    item->setRect(QRectF(-(w / 2), -(h / 2), w, h));
    item->setPos(visible.center());
    // Added last, so the control receives an item whose size and position are already set.
    control->addObject(item);
    return item;
}

// Returns null even when the file was accepted, because addFile() only queues it; the item comes
// later with convertedFileDone. The queued flag tells an accepted file from one turned down at
// once, so the folder is remembered for the former.
EditorObjectImageItem* EditorObjectImagePropFrame::addImageObject(EditorObjectControlItem* control)
{
    if (!control)
        return nullptr;
    const QString path = QFileDialog::getOpenFileName(this, QString(), startFolder(), fileFilter());
    if (path.isEmpty())
        return nullptr;
    bool queued = false;
    EditorObjectImageItem* item = addFile(control, path, &queued);
    if (item || queued)
        storeFolder(path);
    return item;
}

// Queues the chosen files in the order the dialog lists them; their items arrive later with
// convertedFileDone. The folder of the first path is stored whatever becomes of the files, while a
// cancelled dialog gives an empty list and stores nothing.
QList<EditorObjectImageItem*> EditorObjectImagePropFrame::addImageObjects(QList<EditorObjectImageItem*>& out,
                                                                          EditorObjectControlItem* control)
{
    if (!control)
        return out;
    const QStringList paths = QFileDialog::getOpenFileNames(this, QString(), startFolder(), fileFilter());
    for (const QString& path : paths) {
        if (EditorObjectImageItem* item = addFile(control, path, nullptr))
            out.append(item);
    }
    if (!paths.isEmpty())
        storeFolder(paths.first());
    return out;
}

EditorObjectImageItem* EditorObjectImagePropFrame::addImageObjectFromFile(EditorObjectControlItem* control,
                                                                          const QString& path)
{
    return addFile(control, path, nullptr);
}

// Looks at the start of the file, queues it and starts the reading on another thread. The result
// is null on each path, so a caller who must know whether work is under way passes queued.
EditorObjectImageItem* EditorObjectImagePropFrame::addFile(EditorObjectControlItem* control, const QString& path,
                                                           bool* queued)
{
    if (queued)
        *queued = false;
    if (!control || path.isEmpty())
        return nullptr;
    // Only a regular file is looked into: a FIFO or device would block the read.
    const QByteArray head = RegularFile::read(path, 8, true);
    // The file could not be read. It never enters the queue, so neither fileRefused nor
    // convertedFileDone follows, and queued stays false.
    if (head.isNull())
        return nullptr;
    // Shared, because both m_waiting and the lambda of the watcher hold the entry, and
    // takeWaitingFiles() goes on using it after taking it off the list.
    auto waiting = std::make_shared<WaitingFile>();
    waiting->path = path;
    waiting->control = control;
    // The content decides, not the file name: a drawing saved with a .png ending still goes the
    // vector way.
    waiting->vector = EditorObjectImageVector::isSvgData(head) || EditorObjectImageVector::isWmfData(head)
                      || EditorObjectImageVector::isEmfData(head);
    // Entered before any reading starts. The order of the list is therefore the order of the
    // calls, and onBitmapLoaded() can find the entry by its path.
    m_waiting.append(waiting);
    if (queued)
        *queued = true;
    // A large or slow picture is decoded, a drawing checked and read, on a pool thread: the
    // window keeps painting. The watcher goes with the frame: a frame closed meanwhile takes
    // nothing, and the task holds only its own copy of the path.
    if (waiting->vector) {
        auto* watcher = new QFutureWatcher<EditorObjectImageVector::Prepared>(this);
        connect(watcher, &QFutureWatcher<EditorObjectImageVector::Prepared>::finished, this, [this, watcher, waiting] {
            waiting->prepared = watcher->result();
            waiting->ready = true;
            watcher->deleteLater();
            takeWaitingFiles();
        });
        // The future is set after the finished signal is connected; the other way round, a task
        // that ends at once could finish unnoticed and its entry would hold up the queue.
        watcher->setFuture(QtConcurrent::run([path] {
            return EditorObjectImageVector::prepareVectorFile(path, EditorObjectImageItem::MaxVectorFileSize);
        }));
    } else {
        if (!m_loader) {
            // The editor's open decodes on the same kind of thread: one picture at a time, in order.
            m_loader = new IMG::Loader(this);
            connect(m_loader, &IMG::Loader::loaded, this, &EditorObjectImagePropFrame::onBitmapLoaded);
        }
        m_loader->load(path, QSize(), 0, 0);
    }
    return nullptr;
}

// Hands a decoded bitmap to the entries that wait for its path. Entries already marked ready are
// passed over, so asking again for a file whose first picture is still queued behind a slow
// drawing does not replace that picture.
void EditorObjectImagePropFrame::onBitmapLoaded(const QString& path, const IMG::Image& image)
{
    // The loader reads a file asked for twice while it waits only once: both take the picture.
    bool taken = false;
    for (const std::shared_ptr<WaitingFile>& file : qAsConst(m_waiting)) {
        if (!file->vector && !file->ready && file->path == path) {
            file->picture = image.image();
            // The refusal text is kept only for a null image; takeWaitingFiles() passes it on when
            // no item could be made.
            file->refusal = image.isNull() ? image.refusalText() : QString();
            file->ready = true;
            taken = true;
        }
    }
    // Called after the loop and not within it, because it removes entries from m_waiting, which
    // must not change while it is being walked.
    if (taken)
        takeWaitingFiles();
}

// control must not be null: when nobody listens to fileRefused, its view is where the notice is
// shown.
void EditorObjectImagePropFrame::sayRefused(EditorObjectControlItem* control, const QString& path, const QString& why)
{
    // The page that listens tells of it its own way; without one (the collage and batch pages)
    // the words come over the canvas, as a refused duplicate or paste says them.
    if (isSignalConnected(QMetaMethod::fromSignal(&EditorObjectImagePropFrame::fileRefused))) {
        emit fileRefused(path, why);
        return;
    }
    RefusalNotice::show(control->view(), why);
}

// Takes finished files from the front only. If a slow drawing A is followed by a small bitmap B, B
// becomes ready first but the loop stops at A; once A is done, one call places A and then B, so
// the order the user chose is kept.
void EditorObjectImagePropFrame::takeWaitingFiles()
{
    // A slot connected to convertedFileDone may delete the frame. The guard then ends the loop
    // before m_waiting is read again.
    const QPointer<EditorObjectImagePropFrame> self(this);
    while (self && !m_waiting.isEmpty() && m_waiting.first()->ready) {
        // Off the list before any signal goes out, so a slot that leads back into this method
        // meets the next entry and not the same one twice.
        const std::shared_ptr<WaitingFile> file = m_waiting.takeFirst();
        EditorObjectImageItem* item = nullptr;
        // The control may have gone while the file was being read. Then no item is made and no
        // refusal is told, but convertedFileDone still goes out with null.
        if (EditorObjectControlItem* control = file->control.data()) {
            // Drawings are not asked about here. For a bitmap an empty text means that the control
            // takes the picture; any other text is the reason for turning it down.
            const QString full = file->vector ? QString() : control->objectPicturesRefusal({file->picture});
            if (!full.isEmpty()) {
                sayRefused(control, file->path, full);
                emit convertedFileDone(file->path, nullptr);
                continue;
            }
            item = newImageItem(control);
            const QSize size = file->vector ? item->setPreparedVector(file->prepared) : item->setImage(file->picture);
            // An empty size means that the item could not take the data. It was not placed yet, so
            // it is deleted here, and the null pointer leads to the refusal below.
            if (size.isEmpty()) {
                delete item;
                item = nullptr;
            } else {
                place(control, item);
            }
        }
        if (!item && file->control)
            emit fileRefused(file->path, file->vector ? file->prepared.error : file->refusal);
        // Sent once for each file that leaves the queue, with null when no item came of it (the
        // branch above sends its own before it goes on). A listener can thus count one signal per
        // queued file.
        emit convertedFileDone(file->path, item);
    }
}

// The picture is already in memory, so nothing is queued and the item returned is already placed.
// There is no file to name, which is why a refusal carries an empty path.
EditorObjectImageItem* EditorObjectImagePropFrame::addImageObjectFromImage(EditorObjectControlItem* control,
                                                                           const QImage& image)
{
    if (!control || image.isNull())
        return nullptr;
    const QString full = control->objectPicturesRefusal({image});
    if (!full.isEmpty()) {
        sayRefused(control, QString(), full);
        return nullptr;
    }
    auto* item = newImageItem(control);
    if (item->setImage(image).isEmpty()) {
        delete item;
        return nullptr;
    }
    return place(control, item);
}

// Files win over picture data. When a copied file also offers an image, the file is queued and the
// result is null, as for other files; an image alone is added at once and its item returned.
EditorObjectImageItem* EditorObjectImagePropFrame::addClipboardObject(EditorObjectControlItem* control)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!control || !data)
        return nullptr;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            // The first local file settles it, even if it cannot be read: neither further files
            // nor the picture data are tried after it.
            if (url.isLocalFile())
                return addImageObjectFromFile(control, url.toLocalFile());
        }
    }
    if (data->hasImage())
        return addImageObjectFromImage(control, qvariant_cast<QImage>(data->imageData()));
    return nullptr;
}

// Blocks in an event loop of its own until the popup closes, then returns the placed item, or null
// if nothing was chosen or the sticker was refused. The popup is made once and used again.
EditorObjectImageItem* EditorObjectImagePropFrame::addStickerObject(EditorObjectControlItem* control, QWidget* anchor,
                                                                    int anchorAlignment, int popupAlignment)
{
    if (!control)
        return nullptr;
    if (!m_stickerPopup)
        m_stickerPopup = new EditorObjectStickerListPopup(window());
    EditorObjectStickerListPopup* picker = m_stickerPopup;
    picker->setAnchor(anchor, anchorAlignment, popupAlignment, 0);
    picker->show();
    // Empties the choice of the previous time, so that closing the popup without picking reads as
    // no sticker and not as the last one.
    picker->clearSticker();
    // The inner loop goes on delivering events, so the frame or the control may be deleted during
    // it. Both are watched: self is tested before any member is touched, layer before control is
    // used.
    QPointer<EditorObjectImagePropFrame> self(this);
    QPointer<EditorObjectControlItem> layer(control);
    QEventLoop loop;
    connect(picker, &CoPopup::closed, &loop, &QEventLoop::quit);
    m_stickerLoop = &loop;
    loop.exec();
    if (!self)
        return nullptr;
    // It pointed to a local object of this call, so it must not outlive the loop.
    m_stickerLoop = nullptr;
    picker->hide();
    const QString sticker = picker->sticker();
    if (sticker.isEmpty() || !layer)
        return nullptr;
    auto* item = newImageItem(control);
    if (item->setStickerFile(sticker).isEmpty()) {
        delete item;
        return nullptr;
    }
    // A bitmap sticker is a picture like any other the project stores.
    const QString full = control->objectPicturesRefusal(EditorObjectControlItem::objectPictures({item}));
    if (!full.isEmpty()) {
        delete item;
        sayRefused(control, QString(), full);
        return nullptr;
    }
    return place(control, item);
}

// The first live image fills the widgets, though many slots then write to all live images.
// m_showedObject is set on the first real object and not taken back, which lets the destructor
// store the style even if the selection is empty by then.
void EditorObjectImagePropFrame::setItems(const QList<EditorObjectItem*>& items)
{
    m_items = guardObjectItems(items);
    EditorObjectImageItem* image = currentImageItem();
    if (image != m_template.get())
        m_showedObject = true;
    loadFromItem(image);
}

QList<EditorObjectItem*> EditorObjectImagePropFrame::items() const
{
    return liveObjectItems(m_items);
}

// Drops deleted items, which read as null, items of other types, and those with neither parent nor
// scene: such an item has left the canvas but still exists, and an edit to it would change
// something the user cannot see. The list is built anew at each call, so it must not be kept
// across an event loop.
QList<EditorObjectImageItem*> EditorObjectImagePropFrame::liveImages() const
{
    QList<EditorObjectImageItem*> images;
    for (const QPointer<EditorObjectItem>& item : m_items)
        if (item && item->type() == EditorObjectImageItem::Type && (item->parentItem() || item->scene()))
            images.append(static_cast<EditorObjectImageItem*>(item.data()));
    return images;
}

// Falls back to the template, so the widgets have something to show. Code that must change a real
// object takes liveImages().value(0) instead, which is null when there is none.
EditorObjectImageItem* EditorObjectImagePropFrame::currentImageItem() const
{
    const QList<EditorObjectImageItem*> images = liveImages();
    return images.isEmpty() ? m_template.get() : images.first();
}

// Makes item the current one, copies its style to m_lastState and fills the widgets from it. The
// earlier item is disconnected first; otherwise its rectChanged and destroyed signals would still
// act on the panel.
void EditorObjectImagePropFrame::loadFromItem(EditorObjectImageItem* item)
{
    if (m_current)
        disconnect(m_current, nullptr, this, nullptr);
    m_current = item;
    if (!item)
        return;
    connect(item, &EditorObjectItem::rectChanged, this, &EditorObjectImagePropFrame::onRectChanged);
    connect(item, &QObject::destroyed, this, &EditorObjectImagePropFrame::onItemDestroyed);
    m_lastState = item->saveBaseProperties(1);
    // Filling the widgets emits their change signals. While this is set, the connected slots
    // return early, so showing an object neither edits it nor asks for a commit.
    m_updating = true;
    const bool bitmap = item->mode() != EditorObjectImageItem::Vector;
    if (!m_multi) {
        onAngleChanged(item->rotation());
        m_fillBox->setChecked(item->fillBrushEnabled());
        redrawBrushButton(m_fillButton, item->fillBrush());
        m_fillButton->setVisible(item->fillBrushEnabled());
    }
    m_opacityBox->setValue(item->opacityPercent());
    m_blendBox->setCompositionMode(int(item->compositionMode()));
    if (!m_multi) {
        m_roundBox->setValue(item->roundAmount());
        m_keepAspectBox->setChecked(item->keepAspectRatio());
        m_keepAspectBox->setEnabled(!item->isDistortionEnabled());
        m_backgroundBox->setChecked(item->useBackground());
        redrawBrushButton(m_backgroundButton, item->backgroundBrush());
        m_backgroundButton->setVisible(item->useBackground());
        m_filterColorBox->setChecked(item->useFilterColor());
        m_filterColorButton->setVisible(item->useFilterColor());
        m_maskBox->setVisible(bitmap);
        m_maskBox->setChecked(item->useMask());
        m_maskButton->setVisible(bitmap && item->useMask());
        m_scaleButton->setVisible(bitmap);
        updateScaleButton();
        m_antiAliasBox->setChecked(item->bmpAntiAlias());
        m_antiAliasBox->setVisible(bitmap);
        if (item->decorationMode() == 1) {
            m_decorationTabs->setCurrentId(1, true);
        } else {
            m_decorationTabs->setCurrentId(0, true);
            // button() returns null for a clip type without a button; the choice then stays as it
            // was.
            if (QAbstractButton* clip = m_clipGroup->button(item->clipType()))
                clip->setChecked(true);
            // Set outright, since toggled comes only when the round button changes its state,
            // which it does not if it was already checked or already clear.
            m_roundSlider->setEnabled(item->clipType() == EditorObjectImageItem::RoundClip);
            m_roundBox->setEnabled(item->clipType() == EditorObjectImageItem::RoundClip);
        }
        m_shapeButtons.at(item->shapeStretch() ? 1 : 0)->setChecked(true);
        // The slider runs opposite to the stored value: a shape margin of 90 shows as 10, and
        // onSliderValueChanged() turns 10 back into 90. Both places must change together.
        m_marginSlider->setValue(100 - item->shapeMargin());
        if (!item->shapeFile().isEmpty())
            m_shapeList->setCurrentFilePath(item->shapeFile());
        m_shapeList->setSelectionCommitted(false);
        m_paramFrame->setGroupEnabled(EditorObjectParamFrame::OwnGroup, bitmap);
        // Enabling shows the header alone: an open decoration group is opened again.
        if (bitmap && m_paramFrame->isGroupSelected(EditorObjectParamFrame::OwnGroup))
            m_paramFrame->selectGroup(EditorObjectParamFrame::OwnGroup);
    }
    {
        // With no live object, as when the constructor shows the template, the item itself goes
        // into the list so that the parameter frame has values to load.
        QList<EditorObjectItem*> list = items();
        if (list.isEmpty())
            list.append(item);
        m_paramFrame->loadFromItems(list, item);
    }
    m_updating = false;
    // Needed here because onDecorationChanged() returned early when the tab was set above, so the
    // visible page may still be that of the previous item.
    updateBitmapOptionWidgets();
}

// A frame without a group name has no key to store under and keeps its style in memory only.
void EditorObjectImagePropFrame::saveLastState()
{
    if (m_groupName.isEmpty() || m_lastState.isEmpty())
        return;
    ObjectStyleRows::writeLastState(lastStateKey(m_groupName), m_lastState);
}

// Called after edits so that the next new object and the stored style follow them. Without a live
// image the template's style is taken.
void EditorObjectImagePropFrame::updateState()
{
    if (EditorObjectImageItem* image = currentImageItem())
        m_lastState = image->saveBaseProperties(1);
}

void EditorObjectImagePropFrame::updateBitmapOptionWidgets()
{
    if (m_multi)
        return;
    const bool shapes = m_decorationTabs->currentId() == 1;
    m_basicPage->setVisible(!shapes);
    m_shapesPage->setVisible(shapes);
}

// Shows an angle without sending it back. At 44.6 the widgets read 45; if their signals were not
// blocked, that 45 would go out as requestChangeAngle and turn the object. Blocking also cuts the
// link between the two, so each is set by itself.
void EditorObjectImagePropFrame::onAngleChanged(qreal angle)
{
    if (!m_angleBox)
        return;
    const int shown = int(std::lround(EditorObjectItem::normalizeAngle(angle)));
    const QSignalBlocker block(m_angleBox);
    const QSignalBlocker sliderBlock(m_angleSlider);
    m_angleBox->setValue(shown);
    m_angleSlider->setValue(shown);
}

// The template becomes current again, without a reload, so the widgets keep their last values. The
// parameter frame is emptied so that it does not go on working with the deleted item; m_items
// needs no care, as its pointers turn null by themselves.
void EditorObjectImagePropFrame::onItemDestroyed()
{
    m_current = m_template.get();
    m_paramFrame->setItems({});
}

void EditorObjectImagePropFrame::onRectChanged()
{
    updateScaleButton();
}

void EditorObjectImagePropFrame::updateScaleButton()
{
    if (!m_scaleButton)
        return;
    EditorObjectImageItem* item = currentImageItem();
    if (!item || item->mode() == EditorObjectImageItem::Vector) {
        m_scaleButton->setText(tr("scale"));
        return;
    }
    // Rounded to a tenth of a percent: a scale of 0.33333 gives 333.33, rounds to 333 and shows as
    // 33.3%. A vector has no such number and shows the plain word.
    const double percent = std::lround(item->imageScale() * 1000.0) / 10.0;
    m_scaleButton->setText(tr("scale") + QStringLiteral(": %1%").arg(percent));
}

void EditorObjectImagePropFrame::applyScale(double scale)
{
    EditorObjectImageItem* item = liveImages().value(0);
    // Written as a negated comparison so that it turns away NaN as well as zero and negative
    // values.
    if (!item || item->mode() == EditorObjectImageItem::Vector || !(scale > 0))
        return;
    item->setImageScale(scale);
    updateScaleButton();
    updateState();
}

void EditorObjectImagePropFrame::onScaleButtonClicked()
{
    if (m_updating || !m_scaleButton)
        return;
    clearHoverState(m_scaleButton);
    auto* menu = new QMenu(m_scaleButton);
    // The label is only for show; the factor travels with the action as a property, so one third
    // is applied as 1.0 / 3.0 and not read back from the text.
    const struct {
        const char* text;
        double scale;
    } entries[] = {{"\u2155", 0.2},       {"\u00bc", 0.25}, {"\u2153", 1.0 / 3.0}, {"\u00bd", 0.5},  {"\u2154", 2.0 / 3.0},
                   {"\u00be", 0.75},      {"100%", 1.0},    {"150%", 1.5},         {"200%", 2.0}};
    for (const auto& entry : entries)
        menu->addAction(QString::fromUtf8(entry.text))->setProperty("_scale", entry.scale);
    QAction* chosen = menu->exec(m_scaleButton->mapToGlobal(QPoint(0, m_scaleButton->height())));
    // deleteLater() frees the menu only once control is back in the event loop, so the chosen
    // action, which belongs to the menu, can still be read below. It is null when the menu was
    // dismissed.
    menu->deleteLater();
    if (chosen)
        applyScale(chosen->property("_scale").toDouble());
}

// Choosing the shapes tab gives all live images the list's active file, unlike a click in the
// list, which changes the first one only. Going back to the basic tab switches the mode and leaves
// the shape file set.
void EditorObjectImagePropFrame::onDecorationChanged(int tab)
{
    if (m_updating)
        return;
    for (EditorObjectImageItem* image : liveImages()) {
        if (tab == 1) {
            image->setDecorationMode(1);
            image->setShapeFile(m_shapeList->activeFilePath());
        } else {
            image->setDecorationMode(0);
        }
    }
    updateBitmapOptionWidgets();
}

void EditorObjectImagePropFrame::onClipButtonClicked()
{
    if (m_updating)
        return;
    const int id = m_clipGroup->checkedId();
    for (EditorObjectImageItem* image : liveImages())
        image->setClipType(id);
}

// Only the box reports the rounding. Moving the slider sets the box, which then brings the value
// here once.
void EditorObjectImagePropFrame::onSpinBoxValueChanged(int value)
{
    if (m_updating || sender() != m_roundBox)
        return;
    for (EditorObjectImageItem* image : liveImages())
        image->setRoundAmount(value);
    updateState();
}

// Serves several sliders and tells them apart by sender(). The angle is only asked for, not
// applied: the item is turned by whoever handles requestChangeAngle. The margin goes to the first
// live image, the opacity to all of them.
void EditorObjectImagePropFrame::onSliderValueChanged(int value)
{
    if (m_updating)
        return;
    if (sender() == m_angleSlider) {
        emit requestChangeAngle(value);
        return;
    }
    const QList<EditorObjectImageItem*> images = liveImages();
    if (sender() == m_marginSlider) {
        if (!images.isEmpty())
            images.first()->setShapeMargin(100 - value);
        return;
    }
    if (sender() != m_opacitySlider)
        return;
    for (EditorObjectImageItem* image : images)
        image->setOpacityPercent(value);
    if (!images.isEmpty())
        updateState();
}

void EditorObjectImagePropFrame::onCheckBoxClicked()
{
    QObject* from = sender();
    for (EditorObjectImageItem* image : liveImages()) {
        if (from == m_keepAspectBox)
            image->setKeepAspectRatio(m_keepAspectBox->isChecked());
        else if (from == m_antiAliasBox)
            image->setBmpAntiAlias(m_antiAliasBox->isChecked());
        else if (from == m_backgroundBox)
            image->setUseBackground(m_backgroundBox->isChecked());
        else if (from == m_fillBox)
            image->setFillBrushEnabled(m_fillBox->isChecked());
    }
    // The brush buttons follow their boxes even when no image is live, so box and button agree.
    if (from == m_backgroundBox)
        m_backgroundButton->setVisible(m_backgroundBox->isChecked());
    else if (from == m_fillBox)
        m_fillButton->setVisible(m_fillBox->isChecked());
    updateState();
}

// The stretch buttons set a state, so pressing one twice changes nothing more, while each press of
// a flip button mirrors the shape again.
void EditorObjectImagePropFrame::onShapeButtonClicked()
{
    const QString name = sender() ? sender()->objectName() : QString();
    bool changed = false;
    for (EditorObjectImageItem* image : liveImages()) {
        if (name == QLatin1String("shape_nostretch") || name == QLatin1String("shape_stretch"))
            image->setShapeStretch(name == QLatin1String("shape_stretch"));
        else if (name == QLatin1String("common_fliph") || name == QLatin1String("common_flipv"))
            image->flipShape(name == QLatin1String("common_fliph"));
        else
            continue;
        changed = true;
    }
    if (changed)
        updateState();
}

void EditorObjectImagePropFrame::onShapeFileSelected(QString shapeFile, bool doubleClick)
{
    Q_UNUSED(doubleClick)
    EditorObjectImageItem* image = liveImages().value(0);
    if (!image)
        return;
    // The current item only; a new shape file also drops the shape's mirroring.
    image->setShapeFile(shapeFile);
    updateState();
}

// The position in the list is not the mode's own number, so ColorUtil translates it. The
// m_updating test matters here: loadFromItem() changes the index too, and without the test just
// selecting an object would ask for a commit.
void EditorObjectImagePropFrame::onCompositionModeChanged(int index)
{
    if (m_updating)
        return;
    const auto mode = QPainter::CompositionMode(ColorUtil::compositionModeAt(index));
    for (EditorObjectImageItem* image : liveImages())
        image->setCompositionMode(mode);
    emit requestCommitStateChange();
}

void EditorObjectImagePropFrame::onParameterChanged(int type, QVariant value)
{
    if (m_updating)
        return;
    for (EditorObjectImageItem* image : liveImages()) {
        // This type changes no image here. It only brings the aspect box up to date: unticked or
        // ticked as the image has it, and locked while the value is true. With several objects the
        // box does not exist.
        if (type == 40) {
            // Several items: the last one decides.
            if (m_keepAspectBox) {
                m_keepAspectBox->setChecked(image->keepAspectRatio());
                m_keepAspectBox->setEnabled(!value.toBool());
            }
        } else if (type != 2) {
            // Image objects have no outline types.
            ObjectStyleRows::applyStyleParameter(image, type, value);
        }
    }
    updateState();
}

// ---- background and fill ----

void EditorObjectImagePropFrame::redrawBrushButton(CoIconButton* button, const CoBrush& brush)
{
    if (!button)
        return;
    // One pixel is left free on each side: a button of 32 x 20 gets a preview of 30 x 18.
    const QSize size = button->size() - QSize(2, 2);
    QImage normal;
    QImage disabled;
    CoBrush copy = brush;
    bool pending = false;
    copy.drawPreview(size, &normal, &disabled, &pending);
    button->setIconPixmaps(QPixmap::fromImage(normal), QPixmap::fromImage(disabled));
    // A user's fill tile still decoding: drawn again when it comes.
    if (pending && !m_tileRedraw) {
        m_tileRedraw = connect(CoBrushTiles::instance(), &CoBrushTiles::tileReady, this, [this] {
            // The wait ends before the redraw, so that a brush whose tile is still missing can
            // start a new one. A single connection serves both buttons, which is why both are
            // redrawn.
            disconnect(m_tileRedraw);
            m_tileRedraw = QMetaObject::Connection();
            if (EditorObjectImageItem* item = currentImageItem()) {
                redrawBrushButton(m_fillButton, item->fillBrush());
                redrawBrushButton(m_backgroundButton, item->backgroundBrush());
            }
        });
    }
}

// Runs for each change while the popup is open. Images and button follow at once, but m_lastState
// is left alone until onUpdateBackground() handles the popup's accepted signal.
void EditorObjectImagePropFrame::onUpdateBackgroundBrushLive(const CoBrush& brush)
{
    for (EditorObjectImageItem* image : liveImages())
        image->setBackgroundBrush(brush);
    if (EditorObjectImageItem* item = currentImageItem())
        redrawBrushButton(m_backgroundButton, item->backgroundBrush());
}

void EditorObjectImagePropFrame::onUpdateBackground()
{
    EditorObjectImageItem* item = liveImages().value(0);
    if (!item)
        return;
    redrawBrushButton(m_backgroundButton, item->backgroundBrush());
    updateState();
}

void EditorObjectImagePropFrame::onBackgroundButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    EditorObjectImageItem* item = liveImages().value(0);
    if (!button || !item)
        return;
    // This popup works on the item itself, while the one for the fill is given only the item's
    // brush.
    auto* popup = new EditorObjectBackgroundPopup(item, window());
    anchorPopup(popup, button);
    connect(popup, &CoPopup::accepted, this, &EditorObjectImagePropFrame::onUpdateBackground);
    connect(popup, &EditorObjectBackgroundPopup::requestBrushChanged, this,
            &EditorObjectImagePropFrame::onUpdateBackgroundBrushLive);
    popup->show();
}

void EditorObjectImagePropFrame::onUpdateFillBrushLive(const CoBrush& brush)
{
    for (EditorObjectImageItem* image : liveImages())
        image->setFillBrush(brush);
    if (EditorObjectImageItem* item = currentImageItem())
        redrawBrushButton(m_fillButton, item->fillBrush());
}

void EditorObjectImagePropFrame::onUpdateFillBrush()
{
    // The images already have the brush from the live updates, so accepting only redraws the
    // button and records the style.
    EditorObjectImageItem* item = liveImages().value(0);
    if (!item)
        return;
    redrawBrushButton(m_fillButton, item->fillBrush());
    updateState();
}

void EditorObjectImagePropFrame::onFillBrushButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    EditorObjectImageItem* item = liveImages().value(0);
    if (!button || !item)
        return;
    auto* popup = new EditorObjectBrushPopup(item->fillBrush(), window());
    anchorPopup(popup, button);
    connect(popup, &CoPopup::accepted, this, &EditorObjectImagePropFrame::onUpdateFillBrush);
    connect(popup, &EditorObjectBrushPopup::requestBrushChanged, this,
            &EditorObjectImagePropFrame::onUpdateFillBrushLive);
    popup->show();
}

// ---- colour filter and mask ----

void EditorObjectImagePropFrame::onFilterColorUse()
{
    m_filterColorButton->setVisible(m_filterColorBox->isChecked());
    if (EditorObjectImageItem* item = liveImages().value(0)) {
        item->setUseFilterColor(m_filterColorBox->isChecked());
        updateState();
    }
}

void EditorObjectImagePropFrame::onMaskUse()
{
    m_maskButton->setVisible(m_maskBox->isChecked());
    if (EditorObjectImageItem* item = liveImages().value(0)) {
        item->setUseMask(m_maskBox->isChecked());
        updateState();
    }
}

QWidget* EditorObjectImagePropFrame::panelHost() const
{
    if (!m_hostContext)
        return nullptr;
    // Every host hands in its page, a CommWidget (as its first base); panels open over its
    // main frame.
    auto* page = static_cast<CommWidget*>(m_hostContext);
    return page->mainFrame() ? page->mainFrame() : page;
}

QWidget* EditorObjectImagePropFrame::dialogWindow() const
{
    // Only the property dialog itself is hidden: walking further up would reach the main window.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        // The class is matched by name at run time. If it were renamed, the compiler would not
        // object, but this would return null and the dialog would stay open over the panels.
        if (w->inherits("EditorCommonPropertyDialog"))
            return w;
    }
    return nullptr;
}

// Gives the panel its stored settings and a picture to work on, shows it and hides the property
// dialog. The dialog comes back in onPanelFinished(), so it depends on the panel sending finished,
// whether accepted or not.
void EditorObjectImagePropFrame::openPanel(EditorPanel* panel, const QVariantMap& stored, const QImage& picture)
{
    connect(panel, &EditorPanel::finished, this, &EditorObjectImagePropFrame::onPanelFinished);
    // An object without stored settings leaves the panel at its own starting values.
    if (!stored.isEmpty()) {
        ActionProperty initial;
        initial.setParameters(stored);
        panel->setInitialActionProperty(initial);
    }
    auto* imageItem = new EditorImageItem;
    imageItem->setImage(picture);
    // The picture item was made for this panel alone. Its address is kept as a property so that
    // onPanelFinished() can delete it; the cast there must name the same type as the one stored
    // here.
    panel->setProperty("_imageItem", QVariant::fromValue(static_cast<void*>(imageItem)));
    panel->setImageItem(imageItem);
    panel->showPanel();
    if (QWidget* dialog = dialogWindow())
        dialog->hide();
}

void EditorObjectImagePropFrame::onFilterColorButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    EditorObjectImageItem* item = liveImages().value(0);
    if (!button || !item)
        return;
    clearHoverState(button);
    auto* panel = new EditorColorPanel(panelHost(), QMargins(), EditorPanel::Float);
    openPanel(panel, item->filterColor().toMap(), shownPicture(item));
}

void EditorObjectImagePropFrame::onMaskButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    EditorObjectImageItem* item = liveImages().value(0);
    if (!button || !item)
        return;
    clearHoverState(button);
    auto* panel = new EditorMaskPanel(panelHost(), QMargins(), EditorPanel::Float);
    openPanel(panel, item->mask().toMap(), shownPicture(item).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// Handles both kinds of panel. It frees what openPanel() made, stores the result if accepted, and
// brings the dialog back in either case.
void EditorObjectImagePropFrame::onPanelFinished(bool accepted)
{
    auto* panel = qobject_cast<EditorPanel*>(sender());
    if (!panel)
        return;
    delete static_cast<EditorImageItem*>(panel->property("_imageItem").value<void*>());
    panel->setProperty("_imageItem", QVariant());
    panel->setImageItem(nullptr);
    // This runs inside a signal of the panel, so the panel must not be deleted on the spot. It
    // lives until control returns to the event loop, and its result can still be read below.
    panel->deleteLater();
    if (accepted) {
        // Looked up again instead of being remembered from the click, since the object may have
        // been deleted while the panel was open. The result is dropped if no image is live.
        if (EditorObjectImageItem* item = liveImages().value(0)) {
            const ActionProperty result = panel->actionProperty();
            // The two panels return different things: for the colour panel all parameters are
            // stored, for the mask panel only the map under "_mask".
            if (qobject_cast<EditorColorPanel*>(panel))
                item->setFilterColor(result.parameters());
            else if (qobject_cast<EditorMaskPanel*>(panel))
                item->setMask(result.value(QStringLiteral("_mask")).toMap());
            updateState();
        }
    }
    if (QWidget* dialog = dialogWindow())
        dialog->show();
}
