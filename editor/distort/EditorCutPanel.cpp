/*
 * Builds the cut panel and keeps its sliders, guide lines and result preview in step.
 * preparePanel() restores recorded values and starts the scaled copy; onProcessFinished() receives
 * that copy as "Scale", places the band and asks for the first cut, and later receives the "Cut"
 * results for the second preview. The band itself lives in m_stretchPreview: slots write it with
 * sendLines() and read it back with lines(), in pixels of m_scaledImage. Control changes end in
 * buildProperty(), which gathers the parameters and schedules process(). Until the copy has
 * arrived extent() is 0 and the band sliders move nothing.
 */
#include "editor/distort/EditorCutPanel.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/ResourceCategory.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CompareButtonHelper.h"
#include "common/widgets/HelpPage.h"
#include "common/widgets/IconTools.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/distort/EditorCutItemDelegate.h"
#include "editor/distort/EditorImagePreviewWidget.h"
#include "editor/distort/EditorStretchPreviewWidget.h"
#include "editor/distort/EditorStretchRubberBand.h"
#include "editor/distort/FilterCutWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterWorkerSet.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMap>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOptionWidth = 240;
constexpr int kStripHeight = 40;
// Share of the image side before the first default line, and after the second: the lines lie at
// 35% and 65%.
constexpr double kDefaultBandEdge = 0.35;

// Stored numbers are outside input: what is no number reads as 0, then the slider's range holds.
double storedValue(const QVariant& value, double lo, double hi)
{
    // NaN has to go before the clamp, since its comparisons are all false and std::clamp would
    // hand it back. For a scale of 50 to 200, a text that is no number becomes 0 and then 50, and
    // 900 becomes 200.
    const double v = value.toDouble();
    return std::clamp(std::isfinite(v) ? v : 0.0, lo, hi);
}

CoSliderBox* makeBarSlider(bool decimal, const QString& label, double lo, double mid, double hi, double value,
                           QWidget* parent)
{
    auto* slider = new CoSliderBox(decimal, parent);
    slider->setSliderType(1);
    slider->setLabel(label);
    slider->setRange(lo, mid, hi);
    // The starting value doubles as the default value, so both change together when a caller
    // passes another number.
    slider->setValue(value);
    slider->setDefaultValue(value);
    return slider;
}

} // namespace

QString EditorCutPanel::backgroundKey()
{
    return QStringLiteral("Editor/Filter.TransformBack");
}

QString EditorCutPanel::shapeFolder()
{
    return QStringLiteral(":/res/filter/cut");
}

EditorCutPanel::EditorCutPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/scissor"));
    // Without a parent widget on the control layout, the panel itself becomes the parent of the
    // scroll area.
    QWidget* column = controlLayout()->parentWidget() ? controlLayout()->parentWidget() : this;

    m_shapeList = new CoImageListWidget;
    m_shapeList->setItemSize(QSize(70, 50));
    m_shapeList->setColumnCount(3);
    m_delegate = new EditorCutItemDelegate;
    m_shapeList->setItemDelegate(m_delegate);
    m_scaleSlider = makeBarSlider(false, tr("scale") + QStringLiteral(" (%)"), 50, 100, 200, 100, nullptr);
    m_backgroundButton = new BackgroundBrushButton(nullptr, false, true);
    // An empty setting leaves the button's own default fill, solid white.
    const QString storedBrush = CoConfigStore::stringValue(backgroundKey(), QString());
    if (!storedBrush.isEmpty())
        m_backgroundButton->setBrush(storedBrush);
    // Location 50 and width 30 describe the default band in percent: its lines at 35% and 65% are
    // centred on 50 and lie 30 apart. Change them together with kDefaultBandEdge.
    m_locationSlider = makeBarSlider(true, tr("filteroption/location"), 0, 50, 100, 50, nullptr);
    m_widthSlider = makeBarSlider(true, tr("width"), 0, 50, 100, 30, nullptr);
    m_distanceSlider = makeBarSlider(true, tr("distance"), 0, 50, 100, 10, nullptr);
    for (CoSliderBox* slider : {m_locationSlider, m_widthSlider, m_distanceSlider})
        slider->setFixedWidth(240);
    CoSliderBox::alignSpinBoxWidths({m_locationSlider, m_widthSlider, m_distanceSlider});

    // Side column: the shape list, the scale and the fill, scrolling vertically.
    auto* scroll = new CoScrollArea(Qt::Vertical, column);
    auto* frame = new QFrame;
    frame->setAttribute(Qt::WA_TranslucentBackground);
    frame->setAutoFillBackground(false);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_shapeList);
    frameLayout->addWidget(m_scaleSlider);
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->setContentsMargins(0, 0, 0, 0);
    backgroundRow->addWidget(m_backgroundButton);
    // Leaves as much room beside the button as the scale slider's spin box takes in the row above.
    backgroundRow->addSpacing(m_scaleSlider->spinBoxAreaWidth());
    frameLayout->addLayout(backgroundRow);
    frameLayout->addStretch();
    scroll->setWidget(frame);
    scroll->setWidgetResizable(true);
    controlLayout()->addWidget(scroll, 1);
    setContentMinimumWidth(kOptionWidth);

    // Image area: the guides beside the result, the band sliders below.
    m_stretchPreview = new EditorStretchPreviewWidget(this);
    // Matches the horizontal button, which is checked further down; guides and buttons have to
    // name the same orientation.
    m_stretchPreview->setMode(EditorStretchRubberBand::HorizontalPair);
    m_resultPreview = new EditorImagePreviewWidget(this);
    auto* previews = new QHBoxLayout;
    previews->setContentsMargins(0, 0, 0, 0);
    previews->addWidget(m_stretchPreview, 1);
    previews->addWidget(m_resultPreview, 1);
    leftLayout()->addLayout(previews, 1);

    auto* strip = new QWidget(this);
    strip->setMinimumHeight(kStripHeight);
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(7);
    auto* bandColumn = new QVBoxLayout;
    bandColumn->setContentsMargins(0, 0, 0, 0);
    bandColumn->setSpacing(7);
    for (CoSliderBox* slider : {m_locationSlider, m_widthSlider}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        slider->setParent(strip);
        row->addWidget(slider, 0, Qt::AlignRight | Qt::AlignTop);
        bandColumn->addLayout(row);
    }
    bandColumn->addStretch();
    grid->addLayout(bandColumn, 0, 0);
    m_distanceSlider->setParent(strip);
    grid->addWidget(m_distanceSlider, 0, 2, Qt::AlignHCenter | Qt::AlignTop);
    leftLayout()->addWidget(strip);
    // The orientation sits over the strip's top-left corner, outside its grid.
    auto* typeFrame = new QFrame(strip);
    typeFrame->setMinimumHeight(kStripHeight);
    auto* typeLayout = new QHBoxLayout(typeFrame);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    m_typeGroup = new QButtonGroup(this);
    auto* horizontal = new QRadioButton(tr("orientation/horizontal"), typeFrame);
    auto* vertical = new QRadioButton(tr("orientation/vertical"), typeFrame);
    // The button ids are the Orientation values. They are recorded as "type" and used by
    // preparePanel() to find the button again, so renumbering them would misread recorded actions.
    m_typeGroup->addButton(horizontal, Horizontal);
    m_typeGroup->addButton(vertical, Vertical);
    horizontal->setChecked(true);
    typeLayout->addWidget(horizontal);
    typeLayout->addWidget(vertical);
    // No layout manages this frame, so it takes its size from its contents here, after both
    // buttons are in.
    typeFrame->adjustSize();
    typeFrame->move(0, 0);

    addCompareButton(true);
    addCancelButton();
    addApplyButton();
    auto* compare = new CompareButtonHelper(compareButton());
    connect(compare, &CompareButtonHelper::pressed, this, &EditorCutPanel::onComparePress);
    connect(compare, &CompareButtonHelper::released, this, &EditorCutPanel::onCompareRelease);
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorCutPanel::onAccepted);

    connect(m_shapeList, &CoImageListWidget::fileSelected, this, &EditorCutPanel::onFileSelected);
    // Connected only after the starting values are set, so that building the sliders does not
    // already request a cut.
    for (CoSliderBox* slider : {m_scaleSlider, m_locationSlider, m_widthSlider, m_distanceSlider})
        connect(slider, &CoSliderBox::valueChanged, this, &EditorCutPanel::onSliderBoxChanged);
    connect(m_backgroundButton, &BackgroundBrushButton::brushChanged, this, &EditorCutPanel::onBackgroundChanged);
    connect(m_typeGroup, &QButtonGroup::idClicked, this, &EditorCutPanel::onTypeChanged);
    connect(m_stretchPreview, &EditorStretchPreviewWidget::changed, this, &EditorCutPanel::onChanged);
    connect(m_stretchPreview, &EditorStretchPreviewWidget::commit, this, &EditorCutPanel::onStretchCommit);

    applyThumbnailColors();
    // loadData() fills the list and works out m_selectedPath, so it has to run before the path is
    // made current; the scale slider's state in turn depends on the current shape.
    loadData();
    m_shapeList->setCurrentFilePath(m_selectedPath);
    m_scaleSlider->setEnabled(!FilterCutWorker::isStretchedShape(m_shapeList->activeFilePath()));

    // The keys are action names: process() looks its worker up by the name of m_currentProperty,
    // and onProcessFinished() tells the results apart by the same words.
    workerSet()->insert(QStringLiteral("Scale"), new FilterScaleWorker);
    workerSet()->insert(QStringLiteral("Cut"), new FilterCutWorker);
}

EditorCutPanel::~EditorCutPanel() = default;

// Collects the shape files by name prefix, then fills each category with the groups of its
// prefixes, in the order the category lists them. A file whose prefix no category names does not
// appear.
void EditorCutPanel::loadData()
{
    const QString folder = toResourceUrl(shapeFolder());
    const QList<ResourceCategory> categories = loadResourceCategories(shapeFolder());
    // Shapes one folder down, grouped by the name before the first "-".
    QMap<QString, QList<CoImageListItem>> groups;
    const QStringList filters{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.svg")};
    const QDir root(folder);
    for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(root.filePath(sub));
        for (const QFileInfo& file : dir.entryInfoList(filters, QDir::Files, QDir::Name)) {
            CoImageListItem item;
            item.name = file.completeBaseName().toLower();
            item.title = item.name;
            // A file "scissor-01-s.png" has the name "scissor-01-s", the title "01" and the group
            // "scissor".
            item.title.remove(QStringLiteral("-s")).remove(QStringLiteral("scissor-"));
            item.filePath = file.filePath();
            groups[item.name.section(QLatin1Char('-'), 0, 0)].append(item);
        }
    }
    QList<CoImageListCategory> list;
    for (const ResourceCategory& category : categories) {
        CoImageListCategory entry;
        for (const QString& prefix : category.prefixes) {
            // A prefix without files yields an empty group, which adds nothing.
            QList<CoImageListItem> group = groups.value(prefix);
            // Files were gathered folder by folder, so a group that spans several folders is put
            // in one order here.
            std::sort(group.begin(), group.end());
            entry.items.append(group);
        }
        for (CoImageListItem& item : entry.items)
            item.color = QColor(0xa5, 0xac, 0xb2);
        // The index counts within one category. When several categories are long enough, the last
        // of them sets the path; when none is, the earlier path stays.
        if (m_selectedIndex >= 0 && m_selectedIndex < entry.items.size())
            m_selectedPath = entry.items.at(m_selectedIndex).filePath;
        list.append(entry);
    }
    m_shapeList->setItems(list);
}

int EditorCutPanel::orientation() const
{
    // Anything but the horizontal id counts as vertical, also the -1 that QButtonGroup returns
    // when no button is checked.
    return m_typeGroup->checkedId() == Horizontal ? Horizontal : Vertical;
}

double EditorCutPanel::extent(int orientation) const
{
    // Horizontal lines move up and down, so their range is the height; vertical lines range over
    // the width. A null image gives 0, which callers test before they divide.
    return orientation == Horizontal ? m_scaledImage.height() : m_scaledImage.width();
}

// The preview stores the band as a centre and an offset for each line, and a line lies at centre
// minus offset. With centre 100 and offsets 30 and -30 the lines are 70 and 130. Sorting them at
// the end makes the result independent of which key holds which line.
QPair<double, double> EditorCutPanel::lines(int orientation) const
{
    const QVariantMap band = m_stretchPreview->stretchProperty().value(QStringLiteral("parameters")).toMap();
    const QPointF center = band.value(QStringLiteral("center")).toPointF();
    const double c = orientation == Horizontal ? center.y() : center.x();
    const double first = c - band.value(QLatin1String(orientation == Horizontal ? "bottomPoint" : "rightPoint")).toDouble();
    const double second = c - band.value(QLatin1String(orientation == Horizontal ? "topPoint" : "leftPoint")).toDouble();
    return qMakePair(std::min(first, second), std::max(first, second));
}

// Sends the pair of the given orientation only; the positions of the other pair are not part of
// the call.
void EditorCutPanel::sendLines(int orientation, double first, double second)
{
    if (orientation == Horizontal)
        m_stretchPreview->setStripParameters({{QStringLiteral("dsty1"), first}, {QStringLiteral("dsty2"), second}});
    else
        m_stretchPreview->setStripParameters({{QStringLiteral("dstx1"), first}, {QStringLiteral("dstx2"), second}});
}

void EditorCutPanel::preparePanel()
{
    // Setting the controls would otherwise run the slots that build a cut, and the scaled copy
    // they measure against is not there yet.
    blockChildSignals(this, true);
    const QVariantMap initial = initialActionProperty().parameters();
    if (!initial.isEmpty()) {
        // A recorded type other than 1 or 2 leaves the buttons as they are.
        if (QAbstractButton* button = m_typeGroup->button(initial.value(QStringLiteral("type")).toInt()))
            button->setChecked(true);
        m_shapeList->setCurrentFilePath(initial.value(QStringLiteral("path")).toString());
        m_distanceSlider->setValue(storedValue(initial.value(QStringLiteral("distance")), 0, 100));
        m_scaleSlider->setValue(storedValue(initial.value(QStringLiteral("scale")), 50, 200));
        m_backgroundButton->setBrush(initial.value(QStringLiteral("backgroundBrush")).toString());
        m_scaleSlider->setEnabled(!FilterCutWorker::isStretchedShape(m_shapeList->activeFilePath()));
        // The guides follow the buttons, so the preview and the action agree on the orientation.
        m_stretchPreview->setMode(orientation() == Horizontal ? EditorStretchRubberBand::HorizontalPair
                                                              : EditorStretchRubberBand::VerticalPair);
    }
    // Signals have to be back on before the user can work the controls. The cut they did not
    // request is built when the scaled copy arrives.
    blockChildSignals(this, false);
    showWaiting(true);

    startScaledPreview(kOptionWidth);
}

void EditorCutPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult);
    // The scaled copy is the base of all later cuts, so it is stored and shown before the band is
    // placed: the band is computed from its size.
    if (actionProperty.name() == QLatin1String("Scale")) {
        m_scaledImage = image;
        m_stretchPreview->setImage(m_scaledImage);
        m_resultPreview->setImage(m_scaledImage);
        // Set even when a recorded band follows, so that there are valid lines if the recorded
        // rectangle is unusable.
        setDefaultBand();
        hideWaiting();
        const QVariantMap initial = initialActionProperty().parameters();
        if (!initial.isEmpty()) {
            // The recorded band at the same relative place on this copy.
            const QVariantMap band = initial.value(QStringLiteral("parameters")).toMap();
            const QRectF rect = band.value(QStringLiteral("rect")).toRectF();
            const QPointF center = band.value(QStringLiteral("center")).toPointF();
            const double W = m_scaledImage.width(), H = m_scaledImage.height();
            // The recorded size is a divisor below, so an empty or non-finite rectangle leaves the
            // default band in place.
            if (std::isfinite(rect.width()) && std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0) {
                // The recorded band is in pixels of the copy it was drawn on. With a recorded
                // height of 400, centre 200 and offsets 60 and -60, the lines were 140 and 260; on
                // a copy 200 high sy is 0.5 and they become 70 and 130.
                const double sx = W / rect.width(), sy = H / rect.height();
                auto line = [&band](double c, const char* key, double scale, double limit) {
                    const double v = (c - band.value(QLatin1String(key)).toDouble()) * scale;
                    // A damaged number ends at 0 and a line outside the image moves to its edge,
                    // so what reaches the guides is finite and within the copy.
                    return std::isfinite(v) ? std::clamp(v, 0.0, limit) : 0.0;
                };
                m_stretchPreview->setStripParameters({{QStringLiteral("dsty1"), line(center.y(), "bottomPoint", sy, H)},
                                                      {QStringLiteral("dsty2"), line(center.y(), "topPoint", sy, H)},
                                                      {QStringLiteral("dstx1"), line(center.x(), "rightPoint", sx, W)},
                                                      {QStringLiteral("dstx2"), line(center.x(), "leftPoint", sx, W)}});
                // The lines were set from code, so the sliders are brought in line here, the
                // location range included.
                syncLocationSlider(orientation(), true);
                syncWidthSlider();
            }
            // The band is read back from the guides: it is in pixels of this copy now.
            buildProperty(QVariantMap());
        } else {
            buildProperty(QVariantMap());
        }
    } else if (actionProperty.name() == QLatin1String("Cut")) {
        // Kept besides being shown, because onCompareRelease() needs it to bring the result back.
        m_resultImage = image;
        m_resultPreview->showImage(m_resultImage);
        finishProcess();
    }
}

// Places both pairs of lines, so the band is ready whichever orientation is chosen. On a copy 400
// wide and 200 high they lie at 140 and 260 across and at 70 and 130 down.
void EditorCutPanel::setDefaultBand()
{
    const double W = m_scaledImage.width(), H = m_scaledImage.height();
    m_stretchPreview->setStripParameters({{QStringLiteral("update"), true},
                                          {QStringLiteral("dsty1"), kDefaultBandEdge * H},
                                          {QStringLiteral("dsty2"), H - kDefaultBandEdge * H},
                                          {QStringLiteral("dstx1"), kDefaultBandEdge * W},
                                          {QStringLiteral("dstx2"), W - kDefaultBandEdge * W}});
    // Both axes use the same shares, so the percent range is the same for either orientation: 15
    // to about 85. The slider's value is left alone.
    syncLocationSlider(Vertical, false);
}

// Makes the "Cut" action for the preview from the present state of the controls and schedules it.
// An empty band means the one the guides show; a filled one replaces it. Slots must therefore move
// the guides before they call this.
void EditorCutPanel::buildProperty(const QVariantMap& band)
{
    QVariantMap parameters = resultParameters(m_shapeList->activeFilePath());
    if (!band.isEmpty())
        parameters.insert(QStringLiteral("parameters"), band);
    m_currentProperty = ActionProperty(QStringLiteral("Cut"), parameters);
    scheduleProcess();
}

QVariantMap EditorCutPanel::resultParameters(const QString& path) const
{
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), QStringLiteral("Cut"));
    parameters.insert(QStringLiteral("type"), m_typeGroup->checkedId());
    parameters.insert(QStringLiteral("angle"), 0);
    // The band below is in pixels of the scaled copy, and this rectangle records that copy's size
    // beside it.
    parameters.insert(QStringLiteral("orgRect"), m_scaledImage.rect());
    parameters.insert(QStringLiteral("path"), path);
    parameters.insert(QStringLiteral("baseline"), 100);
    parameters.insert(QStringLiteral("distance"), m_distanceSlider->value());
    parameters.insert(QStringLiteral("scale"), m_scaleSlider->value());
    parameters.insert(QStringLiteral("backgroundBrush"), m_backgroundButton->brush());
    parameters.insert(QStringLiteral("parameters"),
                      m_stretchPreview->stretchProperty().value(QStringLiteral("parameters")).toMap());
    return parameters;
}

void EditorCutPanel::process()
{
    // Each run starts from the untouched scaled copy, not from the last result, so cuts do not add
    // up.
    processor()->process(workerSet()->worker(m_currentProperty.name()), m_scaledImage, m_currentProperty, 0, 0, 100);
}

void EditorCutPanel::onAccepted()
{
    // Gathered afresh instead of taken from m_currentProperty: onChanged() lets the guides move
    // without rebuilding that property, so it can lag behind them. The property has to be set
    // before accept() closes the panel's work.
    setActionProperty(ActionProperty(QString(), resultParameters(m_shapeList->currentFilePath())));
    accept();
}

void EditorCutPanel::onFileSelected(QString filePath, bool doubleClick)
{
    // A double click applies the panel at once, so no further preview is requested.
    if (doubleClick) {
        onAccepted();
        return;
    }
    m_fileIndex = m_shapeList->indexOf(filePath);
    // Kept for loadData(), which derives m_selectedPath from this index when it runs again.
    m_selectedIndex = m_shapeList->currentIndex();
    // Stretched shapes span the cut once: they have no scale.
    m_scaleSlider->setEnabled(!FilterCutWorker::isStretchedShape(m_shapeList->activeFilePath()));
    buildProperty(QVariantMap());
}

// Shared by four sliders and told apart by sender(). Location and width first move the guides;
// scale and distance have no part in the band and go straight to buildProperty(), as does any call
// made while there is no image.
void EditorCutPanel::onSliderBoxChanged(double value)
{
    const int o = orientation();
    const double E = extent(o);
    const QPair<double, double> band = lines(o);
    if (E > 0 && sender() == m_locationSlider) {
        // The band keeps its size, centred at the location.
        const double size = band.second - band.first;
        // On a side of 400 with a band from 100 to 200, location 50 gives y1 = 200 - 50 = 150 and
        // a band from 150 to 250. The range set by syncLocationSlider() keeps half a band free at
        // both ends, so the lines stay within the image.
        const double y1 = value * E / 100 - size / 2;
        sendLines(o, y1, y1 + size);
    } else if (E > 0 && sender() == m_widthSlider) {
        // The band grows or shrinks around its centre and is pushed back inside when it crosses an
        // edge. On a side of 400 with a band from 20 to 120, width 50 gives S = 200 and y1 = -30,
        // so the band becomes 0 to 200. S never exceeds E, as the slider ends at 100.
        const double S = value * E / 100;
        const double c = (band.first + band.second) / 2;
        double y1 = c - S / 2;
        double y2 = y1 + S;
        if (y1 < 0) {
            y1 = 0;
            y2 = S;
        } else if (y2 > E) {
            y1 = E - S;
            y2 = E;
        }
        sendLines(o, y1, y2);
        // A new width changes how far the centre may travel, and a pushed band has a new centre,
        // so both range and value are refreshed. In the example above they become 25 to about 75,
        // and 25.
        syncLocationSlider(o, true);
    }
    // Comes last because it reads the band back from the guides.
    buildProperty(QVariantMap());
}

void EditorCutPanel::onSliderBoxReleased()
{
    // The band sliders commit while they move: a release has nothing left to do.
}

void EditorCutPanel::onCheckBoxToggled()
{
    buildProperty(QVariantMap());
}

void EditorCutPanel::onStretchCommit()
{
    // The guides already hold the final band; this requests the cut that onChanged() left out.
    buildProperty(QVariantMap());
}

void EditorCutPanel::onBackgroundChanged()
{
    buildProperty(QVariantMap());
}

void EditorCutPanel::onChanged()
{
    // No cut runs while a line is dragged: only the sliders follow.
    syncLocationSlider(orientation(), true);
    syncWidthSlider();
}

// Limits the location to centres at which the whole band fits. On a side of 400 with a band from
// 100 to 200, half is 50, so the range is 12.5 to 87.505 and the value 37.5.
void EditorCutPanel::syncLocationSlider(int orientation, bool setValue)
{
    const double E = extent(orientation);
    if (E <= 0)
        return;
    const QPair<double, double> band = lines(orientation);
    const double half = (band.second - band.first) / 2;
    const double minimum = half * 100 / E;
    // The small surplus keeps the maximum above the minimum when the band fills the side: then
    // they are 50 and 50.005.
    const double maximum = std::min(100.0, (E - half) * 100 / E + 0.005);
    // Otherwise writing the slider would enter onSliderBoxChanged(), which moves the band and
    // requests a cut. The earlier state is restored rather than simply cleared, since the slider
    // may already have been blocked.
    const bool blocked = m_locationSlider->blockSignals(true);
    m_locationSlider->setRange(minimum, 50, maximum);
    if (setValue)
        m_locationSlider->setValue((band.first + band.second) / 2 * 100 / E);
    m_locationSlider->blockSignals(blocked);
    // A band over the full side leaves a range of 0.005, below this limit: it has nowhere to go
    // and the slider is disabled.
    m_locationSlider->setEnabled(std::abs(minimum - maximum) > 0.01);
}

// Shows the distance between the lines in percent of the side: 100 to 200 on 400 gives 25. Signals
// are blocked for the same reason as in syncLocationSlider().
void EditorCutPanel::syncWidthSlider()
{
    const int o = orientation();
    const double E = extent(o);
    if (E <= 0)
        return;
    const QPair<double, double> band = lines(o);
    const bool blocked = m_widthSlider->blockSignals(true);
    m_widthSlider->setValue((band.second - band.first) * 100 / E);
    m_widthSlider->blockSignals(blocked);
}

// idClicked reports clicks by the user only. Code that checks a button itself, as preparePanel()
// does, has to set the guide mode too.
void EditorCutPanel::onTypeChanged()
{
    m_stretchPreview->setMode(m_typeGroup->checkedId() == Horizontal ? EditorStretchRubberBand::HorizontalPair
                                                                     : EditorStretchRubberBand::VerticalPair);
    buildProperty(QVariantMap());
}

void EditorCutPanel::onComparePress()
{
    showCompareLabel(m_resultPreview);
    // Only the display changes; m_resultImage stays as it is for the release.
    m_resultPreview->showImage(m_scaledImage);
}

void EditorCutPanel::onCompareRelease()
{
    hideCompareLabel();
    // Before the first cut there is no result, and the uncut copy stays in view.
    if (!m_resultImage.isNull())
        m_resultPreview->showImage(m_resultImage);
}

void EditorCutPanel::onHelpButtonClicked()
{
    if (auto* button = qobject_cast<QWidget*>(sender()))
        clearHoverState(button);
    openHelpPage(QStringLiteral("editor_scissor"));
}

// Runs the same way for apply and cancel, so the chosen fill is remembered in both cases and the
// next panel's constructor reads it back.
void EditorCutPanel::panelFinished(bool accepted)
{
    Q_UNUSED(accepted);
    CoConfigStore::setValue(backgroundKey(), m_backgroundButton->brush());
}

// The two previews share the width left beside the option column, and the slider strip takes its
// height off the bottom. For 1040x640 each preview is 400x600. The lower bounds keep the sizes
// valid in a very small window.
void EditorCutPanel::adjustContentSize(const QSize& available)
{
    const int a = std::max(100, (available.width() - kOptionWidth) / 2);
    const int h = std::max(0, available.height() - kStripHeight);
    m_stretchPreview->setFixedSize(a, h);
    m_resultPreview->setFixedSize(a, h);
}

void EditorCutPanel::applyThumbnailColors()
{
    m_delegate->foreColor = m_thumbnailFore;
    m_delegate->backColor = m_thumbnailBack;
}

// The base class goes first: QWidget answers Polish by letting the style polish the widget, and a
// style sheet can set the two colour properties at that moment. Copying them earlier would give
// the delegate the old colours.
bool EditorCutPanel::event(QEvent* event)
{
    const bool handled = EditorPanel::event(event);
    if (event->type() == QEvent::Polish)
        applyThumbnailColors();
    return handled;
}
