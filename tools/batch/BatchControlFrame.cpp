/*
 * Builds the batch panel's column of sections and turns what is set there into a crop rectangle, a
 * resize target, filter steps and layer lists for the page to fetch. Crop and resize edits are
 * gathered by a half-second timer that ends in geometryChanged, while filter edits go into the
 * parameter objects at once and are announced by filterChanged or filterRefreshed. The filter
 * controls come from addFilter calls, with finishFilters after the last one. Film, light, curve
 * and decoration editors are floating panels made on first use, and all four report to
 * onPanelFinished. m_loading mutes handlers while code sets widgets.
 */
#include "tools/batch/BatchControlFrame.h"

#include "browser/viewer/ClipboardServices.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/AppLog.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/IconTools.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoElidedLabel.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/StandardPixelSizes.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/decor/EditorDecorationPanel.h"
#include "editor/film/EditorFilmPanel.h"
#include "editor/filter/FilterBatchParameter.h"
#include "editor/objectpanels/EditorObjectImagePropFrame.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/scene/EditorImageItem.h"
#include "tools/batch/BatchControlFilmListFrame.h"
#include "tools/batch/BatchControlGroupFrame.h"
#include "tools/batch/BatchControlObjectListFrame.h"
#include "tools/batch/BatchCurvePanel.h"
#include "tools/batch/BatchResizeWorker.h"
#include "tools/batch/BatchWidget.h"
#include "common/widgets/RefusalNotice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Reads back the parameter that buildParameterControls stored on a control. A null widget, or one
// without the property, gives nullptr, so callers can pass the result of a failed cast or a bare
// sender().
FilterBatchParameter* parameterOf(const QObject* widget)
{
    return widget ? static_cast<FilterBatchParameter*>(qvariant_cast<void*>(widget->property("_paramPtr"))) : nullptr;
}

// Qt's quick sort with a median-of-three pivot (qSort): entries of equal order come out in the
// order this leaves them, which the pipeline's step order depends on.
template <typename It, typename Less>
void quickSort(It start, It end, Less lessThan)
{
top:
    const int span = int(end - start);
    if (span < 2)
        return;
    --end;
    It low = start, high = end - 1;
    It pivot = start + span / 2;
    // These three comparisons put the first, middle and last entries in order, so the middle one
    // holds their median. Ranges of two or three are finished by that alone.
    if (lessThan(*end, *start))
        std::swap(*end, *start);
    if (span == 2)
        return;
    if (lessThan(*pivot, *start))
        std::swap(*pivot, *start);
    if (lessThan(*end, *pivot))
        std::swap(*end, *pivot);
    if (span == 3)
        return;
    // Parks the pivot in the last place, out of the way of the two scans, which compare against
    // *end from here on.
    std::swap(*pivot, *end);
    while (low < high) {
        while (low < high && lessThan(*low, *end))
            ++low;
        while (high > low && lessThan(*end, *high))
            --high;
        // Both scans stop on entries equal to the pivot and swap them, which is what reorders
        // equal entries.
        if (low < high) {
            std::swap(*low, *high);
            ++low;
            --high;
        } else {
            break;
        }
    }
    // low may have stopped on an entry smaller than the pivot; stepping past it keeps that entry
    // on the left side when the pivot is swapped into its final place.
    if (lessThan(*low, *end))
        ++low;
    std::swap(*end, *low);
    // Recurses into the left part and loops over the right one. end was lowered at the top to
    // point at the last entry, so it is raised again to be exclusive.
    quickSort(start, low, lessThan);
    start = low + 1;
    ++end;
    goto top;
}

QStringList numberTexts(const QList<int>& values)
{
    QStringList list;
    for (int v : values)
        list << QString::number(v);
    return list;
}

} // namespace

// m_page is set before the body runs, which matters because the object list and the connections at
// the end ask the page for its object controller. The sections appear in the column in the order
// they are built here.
BatchControlFrame::BatchControlFrame(BatchWidget* page, QWidget* parent) : QFrame(parent), m_page(page)
{
    setObjectName(QStringLiteral("tabControlArea"));
    m_timer = new QTimer(this);
    // Single-shot and restarted by every edit, so a burst of changes to margins or sizes leads to
    // one geometryChanged, 500 ms after the last of them.
    m_timer->setSingleShot(true);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &BatchControlFrame::onTimeout);
    // These items are made without a parent and belong to this frame, which deletes them in its
    // destructor. They serve as the preview images of the film, light and curve panels.
    m_filmPreview = new EditorImageItem;
    m_lightPreview = new EditorImageItem;
    m_curvePreview = new EditorImageItem;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new CoScrollArea(Qt::Vertical, this);
    scroll->setObjectName(QStringLiteral("middle"));
    scroll->setWidgetResizable(true);
    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("content"));
    content->setMinimumWidth(1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottom"));
    outer->addWidget(bottom);

    buildCropSection(column);
    buildResizeSection(column);
    buildFilterSection(0, tr("color/color"), column);
    buildFilterSection(1, tr("filter/filter"), column);

    // Wraps a slot list in a titled group and returns the group, whose mark is later switched by
    // the matching update method.
    auto listSection = [this, column](const QString& title, QWidget* list, int vSpacing) {
        auto* frame = new QFrame;
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(2);
        grid->setVerticalSpacing(vSpacing);
        grid->addWidget(list, 0, 0);
        auto* group = new BatchControlGroupFrame(title, frame, this);
        column->addWidget(group);
        return group;
    };
    m_filmList = new BatchControlFilmListFrame;
    m_filmGroup = listSection(tr("filter/film"), m_filmList, 2);
    m_lightList = new BatchControlFilmListFrame;
    m_lightGroup = listSection(tr("filter/light"), m_lightList, 2);
    m_objectList = new BatchControlObjectListFrame(objectController());
    m_insertGroup = listSection(tr("editor/insert"), m_objectList, 2);
    connect(m_filmList, &BatchControlFilmListFrame::addRequested, this, &BatchControlFrame::onFilmAddOrEditRequested);
    connect(m_filmList, &BatchControlFilmListFrame::editRequested, this, &BatchControlFrame::onFilmAddOrEditRequested);
    connect(m_filmList, &BatchControlFilmListFrame::changed, this, &BatchControlFrame::emitFilmChanged);
    connect(m_lightList, &BatchControlFilmListFrame::addRequested, this,
            &BatchControlFrame::onLightAddOrEditRequested);
    connect(m_lightList, &BatchControlFilmListFrame::editRequested, this,
            &BatchControlFrame::onLightAddOrEditRequested);
    connect(m_lightList, &BatchControlFilmListFrame::changed, this, &BatchControlFrame::emitLightChanged);
    connect(m_objectList, &BatchControlObjectListFrame::changed, this, &BatchControlFrame::onObjectChanged);
    connect(m_objectList, &BatchControlObjectListFrame::addRequested, this, &BatchControlFrame::onObjectAddRequested);

    // Fills the three member pointers passed by reference, so the curve and decoration rows share
    // one layout. Both buttons of a row are connected to the same handler below, which tells title
    // from close by sender().
    auto extraRow = [this, column](QCheckBox*& check, CoIconButton*& title, CoIconButton*& close,
                                   const QString& text) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("extraFrame"));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        check = new QCheckBox(frame);
        title = new CoIconButton(frame);
        title->setText(text);
        close = new CoIconButton(QStringLiteral("batch_close"), frame);
        close->setProperty("_style", QStringLiteral("minIcon"));
        row->addWidget(check);
        row->addWidget(title, 1);
        row->addWidget(close);
        column->addWidget(frame);
    };
    extraRow(m_curveCheckBox, m_curveTitle, m_curveClose, tr("curves/curves"));
    extraRow(m_decorationCheckBox, m_decorationTitle, m_decorationClose, tr("decoration/title"));
    // Connected to clicked, not toggled: the code calls setChecked on these boxes when a panel
    // closes or a curve is removed, and that must not run the handler again.
    connect(m_curveCheckBox, &QCheckBox::clicked, this, &BatchControlFrame::onCurveCheckBoxClicked);
    connect(m_curveTitle, &CoIconButton::clicked, this, &BatchControlFrame::onCurveButtonClicked);
    connect(m_curveClose, &CoIconButton::clicked, this, &BatchControlFrame::onCurveButtonClicked);
    connect(m_decorationCheckBox, &QCheckBox::clicked, this, &BatchControlFrame::onDecorationCheckBoxClicked);
    connect(m_decorationTitle, &CoIconButton::clicked, this, &BatchControlFrame::onDecorationButtonClicked);
    connect(m_decorationClose, &CoIconButton::clicked, this, &BatchControlFrame::onDecorationButtonClicked);
    column->addStretch(1);

    // Done once, at construction. The page's object controller has to exist by now, or neither
    // selection changes nor context menu requests will reach this frame.
    if (EditorObjectControlItem* controller = objectController()) {
        // Working in another section drops the object selection, as a press on the panel's
        // background does in mousePressEvent.
        for (BatchControlGroupFrame* g :
             {m_cropGroup, m_resizeGroup, m_colorGroup, m_filterGroup, m_filmGroup, m_lightGroup, m_insertGroup})
            connect(g, &BatchControlGroupFrame::clicked, controller, &EditorObjectControlItem::clearSelection);
        connect(controller, &EditorObjectControlItem::contextMenuRequested, this,
                &BatchControlFrame::contextMenuRequested);
        connect(controller, &EditorObjectControlItem::selectionChanged, this,
                &BatchControlFrame::onObjectSelectionChanged);
    }
}

// The frame owns the parameters handed to addFilter as well as the three preview items. The
// controls keep raw pointers to those parameters in "_paramPtr", so no control may be used through
// parameterOf after this.
BatchControlFrame::~BatchControlFrame()
{
    delete m_filmPreview;
    delete m_lightPreview;
    delete m_curvePreview;
    for (const BatchFilterEntry& e : qAsConst(m_entries))
        qDeleteAll(e.parameters);
}

EditorObjectControlItem* BatchControlFrame::objectController() const
{
    return m_page ? m_page->objectController() : nullptr;
}

EditorImageItem* BatchControlFrame::pageImageItem() const
{
    return m_page ? m_page->imageItem() : nullptr;
}

// Evaluated when a panel is made, not at construction, because window() depends on where this
// frame sits in the widget tree at that moment.
QWidget* BatchControlFrame::panelHost() const
{
    QWidget* host = m_page ? m_page->mainFrame() : nullptr;
    return host ? host : window();
}

void BatchControlFrame::buildCropSection(QLayout* column)
{
    auto* frame = new QFrame;
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(11, 0, 0, 0);
    grid->setHorizontalSpacing(11);
    grid->setVerticalSpacing(4);
    // Left, top, right, bottom: cropRect reads m_margins by these same indexes, so the order must
    // not change.
    const char* icons[4] = {"editor_margin_left", "editor_margin_top", "editor_margin_right", "editor_margin_bottom"};
    for (int i = 0; i < 4; ++i) {
        m_marginIcons[i] = new CoIconButton(QLatin1String(icons[i]), frame);
        m_marginIcons[i]->setStateOption(2);
        m_marginIcons[i]->setProperty("_style", QStringLiteral("minIcon"));
        m_margins[i] = new QSpinBox(frame);
        m_margins[i]->setRange(0, 65535);
        WheelEventEater::instance()->attachWidget(m_margins[i]);
        grid->addWidget(m_marginIcons[i], i, 0);
        grid->addWidget(m_margins[i], i, 1);
        connect(m_margins[i], QOverload<int>::of(&QSpinBox::valueChanged), this, &BatchControlFrame::onCropChanged);
    }
    m_cropSwitch = new CoIconButton(QStringLiteral("common_switch"), frame);
    m_cropSwitch->setProperty("_style", QStringLiteral("minIcon"));
    m_cropSwitch->setCheckable(true);
    // Checked before the signal is connected, so onCropOnOffChanged does not run while
    // m_cropGroup, which it marks, has yet to be made.
    m_cropSwitch->setChecked(true);
    grid->addWidget(m_cropSwitch, 0, 2, Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    connect(m_cropSwitch, &CoIconButton::toggled, this, &BatchControlFrame::onCropOnOffChanged);
    m_cropGroup = new BatchControlGroupFrame(tr("crop/crop"), frame, this);
    column->addWidget(m_cropGroup);
}

// Makes an editable number box that starts disabled; the radio button of its row enables it. It
// has no parent until the caller adds it to a layout. The validator belongs to the combo and
// limits typing to 1 up to maximum.
QComboBox* BatchControlFrame::makeLengthCombo(const QStringList& items, int maximum, const QString& text)
{
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->addItems(items);
    combo->setValidator(new QIntValidator(1, maximum, combo));
    // Must follow addItems, which makes the first item current and would leave its text in the
    // edit field.
    combo->setEditText(text);
    combo->setEnabled(false);
    combo->setMaxVisibleItems(30);
    combo->setFixedWidth(75);
    WheelEventEater::instance()->attachComboBox(combo);
    // Connected last, so that filling in the items and the default text does not count as an edit.
    connect(combo, &QComboBox::editTextChanged, this, &BatchControlFrame::onSizeComboBoxTextChanged);
    return combo;
}

// Lays out seven exclusive choices. Ids 0 to 5 come from the loop, and id 6, an exact width and
// height, gets its own row with two boxes and the stretch option.
void BatchControlFrame::buildResizeSection(QLayout* column)
{
    auto* frame = new QFrame;
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    m_sizeGroup = new QButtonGroup(this);
    const QStringList sizes = numberTexts(standardPixelSizes());
    QStringList ratios;
    for (int r = 10; r <= 100; r += 10)
        ratios << QString::number(r);
    const QString px = QStringLiteral(" (px)");
    const QString texts[6] = {tr("resize/original"), tr("width") + px,
                              tr("height") + px,     tr("ratio") + QStringLiteral(" (%)"),
                              tr("resize/longaxis") + px, tr("resize/shortaxis") + px};
    const char* defaults[6] = {"", "1280", "800", "100", "640", "640"};
    for (int i = 0; i < 6; ++i) {
        m_sizeRadios[i] = new QRadioButton(texts[i], frame);
        // The button id is the key to everything else: axisName indexes its names by it and
        // resizeTarget picks its values by it. texts, defaults and those names have to stay in the
        // same order.
        m_sizeGroup->addButton(m_sizeRadios[i], i);
        if (i == 0) {
            grid->addWidget(m_sizeRadios[i], 0, 0, 1, 2);
        } else {
            // Row 3 is the percentage: it offers 10 to 100 in steps of 10 and accepts at most 100.
            // The other rows offer pixel sizes up to 32767. readLength is called with the same
            // limits.
            m_lengthCombos[i] = makeLengthCombo(i == 3 ? ratios : sizes, i == 3 ? 100 : 32767,
                                                QLatin1String(defaults[i]));
            grid->addWidget(m_sizeRadios[i], i, 0);
            grid->addWidget(m_lengthCombos[i], i, 1);
            connect(m_sizeRadios[i], &QRadioButton::toggled, m_lengthCombos[i], &QComboBox::setEnabled);
        }
        connect(m_sizeRadios[i], &QRadioButton::clicked, this, &BatchControlFrame::onSizeChanged);
    }
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(0);
    m_sizeRadios[6] = new QRadioButton(frame);
    m_sizeGroup->addButton(m_sizeRadios[6], 6);
    m_sizeWidthCombo = makeLengthCombo(sizes, 32767, QStringLiteral("1280"));
    m_sizeHeightCombo = makeLengthCombo(sizes, 32767, QStringLiteral("1280"));
    m_sizeXLabel = new QLabel(QStringLiteral(" X "), frame);
    m_sizeXLabel->setEnabled(false);
    sizeRow->addWidget(m_sizeRadios[6]);
    sizeRow->addWidget(m_sizeWidthCombo, 1);
    sizeRow->addStretch();
    sizeRow->addWidget(m_sizeXLabel);
    sizeRow->addStretch();
    sizeRow->addWidget(m_sizeHeightCombo, 1);
    grid->addLayout(sizeRow, 6, 0, 1, 2);
    connect(m_sizeRadios[6], &QRadioButton::clicked, this, &BatchControlFrame::onSizeChanged);

    m_stretch = new QCheckBox(tr("filter/stretch"), frame);
    m_stretch->setEnabled(false);
    auto* stretchBox = new QVBoxLayout;
    stretchBox->setContentsMargins(26, 0, 0, 0);
    stretchBox->setSpacing(4);
    stretchBox->addWidget(m_stretch);
    grid->addLayout(stretchBox, 7, 0, 1, 2);
    // Everything that belongs to the exact size is enabled and disabled together with its radio
    // button.
    for (QWidget* w : {static_cast<QWidget*>(m_sizeWidthCombo), static_cast<QWidget*>(m_sizeHeightCombo),
                       static_cast<QWidget*>(m_sizeXLabel), static_cast<QWidget*>(m_stretch)})
        connect(m_sizeRadios[6], &QRadioButton::toggled, w, &QWidget::setEnabled);

    auto* options = new QVBoxLayout;
    options->setContentsMargins(26, 0, 0, 0);
    options->setSpacing(4);
    options->addSpacing(4);
    auto* separator = new QFrame(frame);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    options->addWidget(separator);
    options->addSpacing(4);
    m_noEnlargement = new QCheckBox(tr("resize/noenlargement"), frame);
    options->addWidget(m_noEnlargement);
    options->addSpacing(4);
    m_resampleLabel = new QLabel(tr("resize/resample") + QStringLiteral(":"), frame);
    m_resampleLabel->setProperty("_fontSize", QStringLiteral("x-small"));
    m_resampleLabel->setEnabled(false);
    options->addWidget(m_resampleLabel);
    m_resample = new QComboBox(frame);
    // The item data, not the translated text, is what resizeTarget passes on as "interpolation";
    // the basic choice carries an empty string.
    m_resample->addItem(tr("option/basic"), QString());
    m_resample->addItem(tr("resize/sharper"), QStringLiteral("sharper"));
    m_resample->addItem(tr("resize/nearestneighbor"), QStringLiteral("fast"));
    options->addWidget(m_resample);
    grid->addLayout(options, 8, 0, 1, 2);
    connect(m_stretch, &QCheckBox::clicked, this, &BatchControlFrame::onSizeChanged);
    connect(m_noEnlargement, &QCheckBox::clicked, this, &BatchControlFrame::onSizeChanged);
    // Connected after the items are added. The first addItem moves the current index from -1 to 0,
    // and onSizeChanged would then try to mark m_resizeGroup before it is made.
    connect(m_resample, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &BatchControlFrame::onSizeChanged);
    // With the original size kept there is nothing to resample or enlarge, so these options are
    // disabled while radio button 0 is on.
    for (QWidget* w : {static_cast<QWidget*>(m_noEnlargement), static_cast<QWidget*>(m_resampleLabel),
                       static_cast<QWidget*>(m_resample)})
        connect(m_sizeRadios[0], &QRadioButton::toggled, w, &QWidget::setDisabled);
    // setChecked raises toggled, which disables the options above, but not clicked, so
    // onSizeChanged is not run before m_resizeGroup exists.
    m_sizeRadios[0]->setChecked(true);
    m_resizeGroup = new BatchControlGroupFrame(tr("resize/resize"), frame, this);
    column->addWidget(m_resizeGroup);
}

// Builds the empty shell of a section: category 0 is color and 1 is filter, an index shared by the
// reset buttons, switches, content frames and grids. addFilter later puts the controls into the
// grid.
QFrame* BatchControlFrame::buildFilterSection(int category, const QString& title, QLayout* column)
{
    auto* frame = new QFrame;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    m_resetButtons[category] = new CoIconButton(frame);
    m_resetButtons[category]->setText(tr("reset"));
    m_resetButtons[category]->setEnabled(false);
    m_groupSwitches[category] = new CoIconButton(QStringLiteral("common_switch"), frame);
    m_groupSwitches[category]->setCheckable(true);
    m_groupSwitches[category]->setChecked(true);
    top->addWidget(m_resetButtons[category]);
    top->addStretch();
    top->addWidget(m_groupSwitches[category]);
    layout->addLayout(top);
    // The controls sit in an inner frame because onFilterOnOffChanged disables that frame as a
    // whole. Disabling the outer one would take the switch with it, and it could not be turned on
    // again.
    m_contentFrames[category] = new QFrame(frame);
    m_grids[category] = new QGridLayout(m_contentFrames[category]);
    m_grids[category]->setSizeConstraint(QLayout::SetFixedSize);
    m_grids[category]->setContentsMargins(0, 0, 0, 0);
    m_grids[category]->setVerticalSpacing(6);
    layout->addWidget(m_contentFrames[category]);
    // Both categories share these handlers, which find the category by comparing sender() with the
    // stored buttons.
    connect(m_resetButtons[category], &CoIconButton::clicked, this, &BatchControlFrame::onFilterResetClicked);
    connect(m_groupSwitches[category], &CoIconButton::toggled, this, &BatchControlFrame::onFilterOnOffChanged);
    auto* group = new BatchControlGroupFrame(title, frame, this);
    (category == 0 ? m_colorGroup : m_filterGroup) = group;
    column->addWidget(group);
    return frame;
}

void BatchControlFrame::mousePressEvent(QMouseEvent* event)
{
    // Presses that the child widgets leave unhandled travel up to this frame, so a click between
    // the controls clears the object selection.
    QFrame::mousePressEvent(event);
    if (EditorObjectControlItem* controller = objectController())
        controller->clearSelection();
}

// ---- crop and resize ----

QRect BatchControlFrame::cropRect(const QRect& source) const
{
    // The margins keep their values while the switch is off; they are just not applied.
    if (!m_cropSwitch->isChecked())
        return source;
    // QRect's right edge is left + width - 1. For a source 100 pixels wide at x 0, margins of 10
    // and 20 give left 10 and right 79, a width of 70. Margins of 50 and 50 give left 50 and right
    // 49, so the right edge is raised to 50 and the width is 1.
    QRect r = source.adjusted(m_margins[0]->value(), m_margins[1]->value(), -m_margins[2]->value(),
                              -m_margins[3]->value());
    // Margins that meet or cross leave a strip one pixel wide, never an empty rectangle.
    if (r.right() < r.left())
        r.setRight(r.left());
    if (r.bottom() < r.top())
        r.setBottom(r.top());
    return r;
}

// Text that is empty or not a number converts to 0 and is raised to 1, so a half-typed field still
// gives a usable length. A 150 in the ratio box would be lowered to 100.
int BatchControlFrame::readLength(const QComboBox* combo, int maximum) const
{
    return qBound(1, combo->currentText().toInt(), maximum);
}

QString BatchControlFrame::axisName() const
{
    static const char* names[7] = {"original", "width", "height", "ratio", "longer", "shorter", "size"};
    const int id = m_sizeGroup->checkedId();
    // checkedId() is -1 when no button is checked; that counts as the original size.
    return QLatin1String(id >= 0 && id < 7 ? names[id] : names[0]);
}

// Describes the current choice as a rule map and lets BatchResizeWorker work out the size, so the
// panel has no size arithmetic of its own. The rule stays local; parameters receives just the
// interpolation and the scale mode.
QSize BatchControlFrame::resizeTarget(const QSize& sourceSize, QVariantMap& parameters) const
{
    QVariantMap rule;
    rule.insert(QStringLiteral("enlargement"), !m_noEnlargement->isChecked());
    const int id = m_sizeGroup->checkedId();
    rule.insert(QStringLiteral("axis"), axisName());
    // The rule carries just the values that its axis uses: a ratio for id 3, one length for 1, 2,
    // 4 and 5, and width, height and stretch for 6. Id 0 adds nothing.
    if (id == 3)
        rule.insert(QStringLiteral("ratio"), readLength(m_lengthCombos[3], 100));
    else if (id >= 1 && id <= 5)
        rule.insert(QStringLiteral("length"), readLength(m_lengthCombos[id], 32767));
    else if (id == 6) {
        rule.insert(QStringLiteral("width"), readLength(m_sizeWidthCombo, 32767));
        rule.insert(QStringLiteral("height"), readLength(m_sizeHeightCombo, 32767));
        rule.insert(QStringLiteral("stretch"), m_stretch->isChecked());
    }
    // Set by targetSize and read right after it, so the scale mode has to be written after that
    // call.
    bool fill = false;
    const QSize target = BatchResizeWorker::targetSize(rule, sourceSize, &fill);
    parameters.insert(QStringLiteral("interpolation"), m_resample->currentData().toString());
    parameters.insert(QStringLiteral("scaleMode"), fill ? QStringLiteral("fill") : QStringLiteral("stretch"));
    return target;
}

// The group is marked when the crop switch is on and at least one margin is not 0. A switched-on
// crop with four zero margins leaves it unmarked.
void BatchControlFrame::updateCropMark()
{
    bool on = false;
    if (m_cropSwitch->isChecked()) {
        for (QSpinBox* box : m_margins) {
            if (box->value() != 0) {
                on = true;
                break;
            }
        }
    }
    m_cropGroup->setModified(on);
}

void BatchControlFrame::setResizeMark()
{
    // Id 0 is the original size and -1 means nothing is checked; neither counts as a change.
    m_resizeGroup->setModified(m_sizeGroup->checkedId() > 0);
}

void BatchControlFrame::restartDelay()
{
    // Starting a running QTimer restarts its interval, which is what puts the notice off until the
    // edits pause.
    m_timer->start();
}

void BatchControlFrame::onCropChanged()
{
    if (m_loading)
        return;
    updateCropMark();
    restartDelay();
}

void BatchControlFrame::onCropOnOffChanged(bool checked)
{
    // With m_loading set, even the enabling below is skipped, so code that flips the switch while
    // loading has to bring the margin fields into line itself.
    if (m_loading)
        return;
    for (int i = 0; i < 4; ++i) {
        m_margins[i]->setEnabled(checked);
        m_marginIcons[i]->setEnabled(checked);
    }
    updateCropMark();
    restartDelay();
}

void BatchControlFrame::onSizeChanged()
{
    if (m_loading)
        return;
    setResizeMark();
    restartDelay();
}

// Called for typed text as well as for a picked item. The text is taken by value because
// validate() wants a string it may modify.
void BatchControlFrame::onSizeComboBoxTextChanged(QString text)
{
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (m_loading || !combo || !combo->validator())
        return;
    int pos = 0;
    // An unfinished entry, such as an empty field, starts no update; the next acceptable text
    // does. readLength still copes with such text if the size is asked for in the meantime.
    if (combo->validator()->validate(text, pos) != QValidator::Acceptable)
        return;
    setResizeMark();
    restartDelay();
}

// m_modified is set here and not at the edit itself, so a crop or resize change counts as a
// modification once the delay has run out.
void BatchControlFrame::onTimeout()
{
    m_modified = true;
    emit geometryChanged();
}

// ---- the generated filter controls ----

void BatchControlFrame::addFilter(int category, int groupId, int order, const QString& name,
                                  const QList<FilterBatchParameter*>& parameters)
{
    if (category < 0 || category > 1)
        return;
    // Descriptions come fresh from the worker; the panel starts every one at its default.
    for (FilterBatchParameter* p : parameters)
        p->reset();
    QList<QWidget*> widgets;
    const QList<FilterBatchParameter*> list =
        buildParameterControls(category, groupId, name, parameters, m_grids[category], widgets);
    // buildParameterControls hands back the list it was given, so it is empty just for a filter
    // without parameters. Such a filter gets no entry and cannot turn up in filterList.
    if (list.isEmpty())
        return;
    BatchFilterEntry entry;
    entry.category = category;
    entry.groupId = groupId;
    entry.order = order;
    entry.name = name;
    entry.parameters = list;
    entry.widgets = widgets;
    m_entries.append(entry);
}

// Makes one control for each parameter, appends it to widgets and binds the two through
// properties, so that the handlers need no lookup table. Separators are drawn but not added to
// widgets. Rows are appended by using rowCount() as the next row number.
QList<FilterBatchParameter*> BatchControlFrame::buildParameterControls(int category, int groupId,
                                                                       const QString& name,
                                                                       const QList<FilterBatchParameter*>& parameters,
                                                                       QGridLayout* grid, QList<QWidget*>& widgets)
{
    // In the color section's "Color" filter some controls depend on others. The "hdr" and
    // "magiccolor" checks must come before their sliders and "skintones" in the parameter list,
    // because dependents are linked to a check that has already been built.
    const bool colorSpecials = category == 0 && name == QLatin1String("Color");
    QWidget* host = grid->parentWidget();
    auto bind = [category, groupId](QWidget* w, FilterBatchParameter* p) {
        w->setProperty("_categoryIndex", category);
        w->setProperty("_groupId", groupId);
        // The pointer is stored as void* made from a FilterBatchParameter*, and parameterOf casts
        // it back to that same type. Storing a pointer to a derived type here would break that
        // round trip.
        w->setProperty("_paramPtr", QVariant::fromValue(static_cast<void*>(p)));
    };
    for (FilterBatchParameter* p : parameters) {
        switch (p->type()) {
        case FilterBatchParameter::Check: {
            auto* check = static_cast<FilterBatchCheckParameter*>(p);
            auto* box = new QCheckBox(p->title(), host);
            box->setChecked(check->value());
            bind(box, p);
            connect(box, &QCheckBox::clicked, this, &BatchControlFrame::onFilterCheckBoxChanged);
            // Layout -1 puts the box in the second column of a new row, 0 opens a new row that
            // spans both columns, and other values add the box to the row opened last.
            const int layout = check->layout();
            if (layout == -1) {
                grid->addWidget(box, grid->rowCount(), 1);
            } else if (layout == 0) {
                auto* row = new QHBoxLayout;
                row->setContentsMargins(0, 0, 0, 0);
                row->addWidget(box);
                grid->addLayout(row, grid->rowCount(), 0, 1, 2);
            } else {
                // rowCount() - 1 is the row added last. It can take another box if it holds a box
                // layout, which is the case after a check with layout 0; otherwise the box is kept
                // but hidden.
                QLayoutItem* cell = grid->itemAtPosition(grid->rowCount() - 1, 0);
                auto* row = cell ? qobject_cast<QBoxLayout*>(cell->layout()) : nullptr;
                if (row) {
                    row->addWidget(box);
                    row->addStretch();
                } else {
                    box->hide();
                }
            }
            if (colorSpecials) {
                if (p->name() == QLatin1String("hdr") || p->name() == QLatin1String("magiccolor")) {
                    (p->name() == QLatin1String("hdr") ? m_manualHdr : m_manualMagic) = box;
                    box->setProperty("_highlight", true);
                    // Uses toggled so that a reset, which calls setChecked, also shows or hides
                    // the dependent controls. The clicked handler connected above does not run for
                    // a reset.
                    connect(box, &QCheckBox::toggled, this, &BatchControlFrame::onFilterManualCheckBoxToggled);
                } else if (p->name() == QLatin1String("skintones")) {
                    m_skinTones = box;
                    // Starts hidden when neither check is on; onFilterManualCheckBoxToggled brings
                    // it back as soon as one of them is.
                    if (m_manualHdr && m_manualMagic && !m_manualHdr->isChecked() && !m_manualMagic->isChecked())
                        box->hide();
                }
            }
            widgets.append(box);
            break;
        }
        case FilterBatchParameter::Combo: {
            auto* comboParameter = static_cast<FilterBatchComboParameter*>(p);
            const int row = grid->rowCount();
            auto* label = new CoElidedLabel(host);
            label->setText(p->title());
            label->setElideMode(Qt::ElideRight);
            label->setElidedToolTip(true);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setFixedWidth(102);
            grid->addWidget(label, row, 0, Qt::AlignVCenter);
            auto* combo = new QComboBox(host);
            combo->setMaxVisibleItems(25);
            combo->setFixedWidth(102);
            bind(combo, p);
            const QSignalBlocker blockCombo(combo);
            for (const FilterBatchComboParameter::Item& item : comboParameter->items()) {
                // An item without data stands for a separator. It gets an entry of its own, marked
                // the way Qt's combo box marks separators, so positions in the combo still match
                // the parameter's item indexes.
                if (item.second.isNull()) {
                    combo->addItem(QString(), QVariant());
                    combo->setItemData(combo->count() - 1, QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
                } else {
                    combo->addItem(item.first, item.second);
                }
            }
            // An index of -1 becomes 0, and one past the end becomes the last item.
            combo->setCurrentIndex(qBound(0, comboParameter->currentIndex(), combo->count() - 1));
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &BatchControlFrame::onFilterComboBoxChanged);
            WheelEventEater::instance()->attachComboBox(combo);
            grid->addWidget(combo, row, 1);
            widgets.append(combo);
            break;
        }
        case FilterBatchParameter::Slider: {
            auto* slider = static_cast<FilterBatchSliderParameter*>(p);
            auto* box = new CoSliderBox(false, host);
            box->setSliderType(1);
            box->setLabel(p->title());
            box->setSuffix(slider->suffix());
            box->setTracking(false);
            box->setClippedTextToolTip(true);
            bind(box, p);
            // Building the box raises no change: the range would otherwise pull the value in.
            const QSignalBlocker blockBox(box);
            std::vector<double> stops;
            for (int s : slider->stops())
                stops.push_back(s);
            if (stops.empty())
                box->setRange(slider->minimum(), slider->maximum());
            else
                box->setRange(slider->minimum(), stops, slider->maximum());
            box->setValue(slider->value());
            // addFilter has just reset the parameter, so its present value is the default.
            // Building the controls from changed parameters would make the changed value the
            // default.
            box->setDefaultValue(slider->value());
            if (box->slider())
                box->slider()->setProperty("_style", slider->style());
            connect(box, &CoSliderBox::valueChanged, this, &BatchControlFrame::onFilterSliderBoxChanged);
            grid->addWidget(box, grid->rowCount(), 0, 1, 2);
            widgets.append(box);
            if (colorSpecials) {
                // Sliders named after a check follow its state. A slider built while the check is
                // still unknown is not linked and stays visible.
                if (p->name().left(11) == QLatin1String("magiccolor/")) {
                    if (m_manualMagic) {
                        m_magicDependents.append(box);
                        box->setVisible(m_manualMagic->isChecked());
                    }
                    // widgets already contains this box, so the loop finds both the dark and the
                    // bright slider as soon as the second of them is built.
                    for (QWidget* w : widgets) {
                        FilterBatchParameter* wp = parameterOf(w);
                        if (wp && wp->name() == QLatin1String("magiccolor/amountDrk"))
                            m_magicDark = qobject_cast<CoSliderBox*>(w);
                        else if (wp && wp->name() == QLatin1String("magiccolor/amountBrt"))
                            m_magicBright = qobject_cast<CoSliderBox*>(w);
                    }
                    // The distance between the two sliders is kept from here on:
                    // onFilterSliderBoxChanged moves the bright one along with the dark one.
                    if (m_magicDark && m_magicBright)
                        m_magicOffset = int(m_magicDark->value() - m_magicBright->value());
                } else if (p->name().left(4) == QLatin1String("hdr/")) {
                    if (m_manualHdr) {
                        m_hdrDependents.append(box);
                        box->setVisible(m_manualHdr->isChecked());
                    }
                }
            }
            break;
        }
        case FilterBatchParameter::Separator: {
            auto* line = new QFrame(host);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            grid->addWidget(line, grid->rowCount(), 0, 1, 2);
            break;
        }
        default:
            break;
        }
    }
    return parameters;
}

// To be called after the last addFilter: the slider boxes of both sections are measured together
// so that their number fields line up, and controls added later would miss this.
void BatchControlFrame::finishFilters()
{
    QList<CoSliderBox*> boxes;
    for (const BatchFilterEntry& e : qAsConst(m_entries))
        for (QWidget* w : e.widgets)
            if (auto* box = qobject_cast<CoSliderBox*>(w))
                boxes.append(box);
    CoSliderBox::alignSpinBoxWidths(boxes);
    disableButtonFocus(this);
}

// Collects the active filters of one group as pipeline steps. A filter takes part when its
// section's switch is on and at least one of its parameters differs from its default, so an
// untouched panel gives an empty list.
QList<BatchFilterStep> BatchControlFrame::filterList(int groupId) const
{
    // Points into m_entries, which stays unchanged during this const call, so the sort moves
    // pointers and not whole entries.
    QList<const BatchFilterEntry*> chosen;
    for (const BatchFilterEntry& e : m_entries) {
        if (e.groupId != groupId || !m_groupSwitches[e.category]->isChecked())
            continue;
        bool active = false;
        for (FilterBatchParameter* p : e.parameters)
            active = active || p->isChanged();
        if (active)
            chosen.append(&e);
    }
    quickSort(chosen.begin(), chosen.end(),
              [](const BatchFilterEntry* a, const BatchFilterEntry* b) { return a->order < b->order; });
    QList<BatchFilterStep> steps;
    for (const BatchFilterEntry* e : chosen)
        steps.append(BatchFilterStep(e->name, e->parameters));
    return steps;
}

void BatchControlFrame::updateFilterMark(int category)
{
    if (category < 0 || category > 1)
        return;
    bool active = false;
    // With the switch off the section counts as inactive even if parameters are changed. That
    // clears the mark and disables the reset button, while the values are kept.
    if (m_groupSwitches[category]->isChecked()) {
        for (const BatchFilterEntry& e : qAsConst(m_entries)) {
            if (e.category != category)
                continue;
            for (FilterBatchParameter* p : e.parameters)
                active = active || p->isChanged();
        }
    }
    m_resetButtons[category]->setEnabled(active);
    (category == 0 ? m_colorGroup : m_filterGroup)->setModified(active);
}

// Finds a control by filter name and parameter name, taking the first match. Returns nullptr for
// an unknown name or a parameter without a control, such as a separator.
QWidget* BatchControlFrame::filterWidget(const QString& filter, const QString& key) const
{
    for (const BatchFilterEntry& e : m_entries) {
        if (e.name != filter)
            continue;
        for (QWidget* w : e.widgets) {
            FilterBatchParameter* p = parameterOf(w);
            if (p && p->name() == key)
                return w;
        }
    }
    return nullptr;
}

// The parameter is written first, because updateFilterMark and whoever calls filterList on the
// signal read the parameters and not the widgets.
void BatchControlFrame::onFilterCheckBoxChanged()
{
    auto* box = qobject_cast<QCheckBox*>(sender());
    auto* p = dynamic_cast<FilterBatchCheckParameter*>(parameterOf(box));
    if (m_loading || !p)
        return;
    p->setValue(box->isChecked());
    updateFilterMark(box->property("_categoryIndex").toInt());
    m_modified = true;
    emit filterChanged(box->property("_groupId").toInt());
}

void BatchControlFrame::onFilterComboBoxChanged()
{
    auto* combo = qobject_cast<QComboBox*>(sender());
    auto* p = dynamic_cast<FilterBatchComboParameter*>(parameterOf(combo));
    // currentIndexChanged is also raised by setCurrentIndex, so without this test a reset would be
    // handled as a series of user edits.
    if (m_loading || !p)
        return;
    p->setCurrentData(combo->currentData(Qt::UserRole));
    updateFilterMark(combo->property("_categoryIndex").toInt());
    m_modified = true;
    emit filterChanged(combo->property("_groupId").toInt());
}

void BatchControlFrame::onFilterSliderBoxChanged()
{
    auto* box = qobject_cast<CoSliderBox*>(sender());
    auto* p = dynamic_cast<FilterBatchSliderParameter*>(parameterOf(box));
    if (m_loading || !p)
        return;
    // The box works with doubles and the parameter with whole numbers; the fraction is cut off.
    p->setValue(int(box->value()));
    if (m_magicDark && m_magicBright) {
        // Moving the dark slider drags the bright one along at the stored distance. With dark 60
        // and bright 40 the offset is 20: dark at 70 sets bright to 50, and dark at 10 sets it to
        // 0, as -10 is out of range. The offset is not changed by that, so dark back at 60 gives
        // 40 again.
        if (box == m_magicDark) {
            const int bright = qBound(0, int(m_magicDark->value() - m_magicOffset), 100);
            {
                // Without the block, setting the bright slider would re-enter this handler,
                // replace the offset with the clamped distance and emit filterChanged a second
                // time.
                const QSignalBlocker block(m_magicBright);
                m_magicBright->setValue(bright);
            }
            // The blocked signal would have written the parameter, so it has to be done by hand.
            if (auto* bp = dynamic_cast<FilterBatchSliderParameter*>(parameterOf(m_magicBright)))
                bp->setValue(bright);
        } else if (box == m_magicBright) {
            // Moving the bright slider alone sets a new distance for later moves of the dark one.
            m_magicOffset = int(m_magicDark->value() - m_magicBright->value());
        }
    }
    updateFilterMark(box->property("_categoryIndex").toInt());
    m_modified = true;
    emit filterChanged(box->property("_groupId").toInt());
}

// Changes visibility and nothing else; the value itself is stored by onFilterCheckBoxChanged.
// There is no m_loading test, so that a reset also hides the controls that belong to the checks.
void BatchControlFrame::onFilterManualCheckBoxToggled()
{
    FilterBatchParameter* p = parameterOf(sender());
    if (!p || !m_manualHdr || !m_manualMagic)
        return;
    const QString key = p->name();
    if (key != QLatin1String("hdr") && key != QLatin1String("magiccolor"))
        return;
    if (m_skinTones)
        m_skinTones->setVisible(m_manualHdr->isChecked() || m_manualMagic->isChecked());
    if (key == QLatin1String("hdr")) {
        for (QWidget* w : qAsConst(m_hdrDependents))
            w->setVisible(m_manualHdr->isChecked());
    } else {
        for (QWidget* w : qAsConst(m_magicDependents))
            w->setVisible(m_manualMagic->isChecked());
    }
}

// Switching a section off leaves its parameters alone, as filterList skips the whole category.
// Switching it on again restores the earlier result.
void BatchControlFrame::onFilterOnOffChanged(bool checked)
{
    const int category = sender() == m_groupSwitches[0] ? 0 : sender() == m_groupSwitches[1] ? 1 : -1;
    if (category < 0 || m_loading)
        return;
    m_contentFrames[category]->setEnabled(checked);
    updateFilterMark(category);
    m_modified = true;
    // This signal carries no group id, because the switch affects the entries of the category
    // whatever group they are in.
    emit filterRefreshed();
}

// Copies the parameter values into the controls. The caller has to set m_loading around it, since
// combo and slider changes would otherwise be written back and announced one by one.
void BatchControlFrame::refreshWidgetsFromParameters(int category)
{
    for (const BatchFilterEntry& e : qAsConst(m_entries)) {
        if (e.category != category)
            continue;
        for (QWidget* w : e.widgets) {
            FilterBatchParameter* p = parameterOf(w);
            if (auto* box = qobject_cast<QCheckBox*>(w)) {
                if (auto* cp = dynamic_cast<FilterBatchCheckParameter*>(p))
                    box->setChecked(cp->value());
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                if (auto* cp = dynamic_cast<FilterBatchComboParameter*>(p)) {
                    // The item is looked up by its data. If the parameter is on its first item, or
                    // the data is not found and findData gives -1, the first entry is chosen.
                    const int index = cp->currentIndex() > 0 ? combo->findData(cp->currentData()) : 0;
                    combo->setCurrentIndex(index > 0 ? index : 0);
                }
            } else if (auto* slider = qobject_cast<CoSliderBox*>(w)) {
                if (auto* sp = dynamic_cast<FilterBatchSliderParameter*>(p))
                    slider->setValue(sp->value());
            }
        }
    }
}

void BatchControlFrame::onFilterResetClicked()
{
    const int category = sender() == m_resetButtons[0] ? 0 : sender() == m_resetButtons[1] ? 1 : -1;
    if (category < 0)
        return;
    // Keeps the handlers quiet while the controls are set, so that one filterRefreshed at the end
    // replaces a filterChanged for each control.
    m_loading = true;
    for (const BatchFilterEntry& e : qAsConst(m_entries)) {
        if (e.category != category)
            continue;
        for (QWidget* w : e.widgets)
            if (FilterBatchParameter* p = parameterOf(w))
                p->reset();
    }
    refreshWidgetsFromParameters(category);
    m_loading = false;
    // The slider handler returned early during the reset, so the distance between the two sliders
    // has to be taken anew.
    if (m_magicDark && m_magicBright)
        m_magicOffset = int(m_magicDark->value() - m_magicBright->value());
    updateFilterMark(category);
    m_modified = true;
    emit filterRefreshed();
}

// ---- curve, film, light, decoration, objects ----

QList<QVariantMap> BatchControlFrame::curveList() const
{
    // Holds at most one curve. Unchecking the box empties the list while m_curveParameters keeps
    // the curve.
    if (m_curveCheckBox->isChecked() && !m_curveParameters.isEmpty())
        return {m_curveParameters};
    return {};
}

// Stores the curve and shows the close button just when there is one. The check box, the modified
// flag and the signal are left to the caller.
void BatchControlFrame::setCurveParameters(const QVariantMap& parameters)
{
    m_curveParameters = parameters;
    m_curveClose->setEnabled(!parameters.isEmpty());
    m_curveClose->setVisible(!parameters.isEmpty());
}

QList<ActionProperty> BatchControlFrame::filmActions() const
{
    return m_filmList->checkedActions();
}

QList<ActionProperty> BatchControlFrame::lightActions() const
{
    return m_lightList->checkedActions();
}

void BatchControlFrame::updateFilmMark()
{
    m_filmGroup->setModified(!m_filmList->checkedActions().isEmpty());
}

void BatchControlFrame::updateLightMark()
{
    m_lightGroup->setModified(!m_lightList->checkedActions().isEmpty());
}

void BatchControlFrame::updateObjectMark()
{
    m_insertGroup->setModified(m_objectList->hasCheckedSlot());
}

void BatchControlFrame::onFilmAddOrEditRequested(int index)
{
    editFilmLayer(EditorFilmPanel::Film, index);
}

void BatchControlFrame::onLightAddOrEditRequested(int index)
{
    editFilmLayer(EditorFilmPanel::Light, index);
}

// Opens the editor for one slot, for films and lights alike. The panel is made on first use and
// then reused, so what depends on the slot is set again on each call.
void BatchControlFrame::editFilmLayer(int kind, int index)
{
    const bool film = kind == EditorFilmPanel::Film;
    // A reference to the member pointer, so the panel made below is kept in m_filmPanel or
    // m_lightPanel.
    QPointer<EditorFilmPanel>& panel = film ? m_filmPanel : m_lightPanel;
    EditorImageItem* preview = film ? m_filmPreview : m_lightPreview;
    BatchControlFilmListFrame* list = film ? m_filmList : m_lightList;
    if (EditorObjectControlItem* controller = objectController())
        controller->clearSelection();
    if (!panel) {
        panel = new EditorFilmPanel(kind, panelHost(), QMargins(), EditorPanel::Float);
        connect(panel, &EditorPanel::finished, this, &BatchControlFrame::onPanelFinished);
        panel->setImageItem(preview);
    }
    // Fetched again at each opening, because earlier steps may have changed the image this layer
    // is applied to. Films and lights have different input images.
    if (m_page)
        preview->setImage(film ? m_page->filmInputImage() : m_page->lightInputImage());
    // onPanelFinished reads this back to know which slot the result belongs to.
    panel->setProperty("_filmIndex", index);
    // Passes the slot's own layer together with the checked layers in front of it: for index 2
    // those are the filled and checked ones of slots 0 and 1. Later slots are left out.
    panel->editLayer(list->actionProperty(index), list->checkedActionsBefore(index));
    panel->showPanel();
}

void BatchControlFrame::onCurveCheckBoxClicked(bool checked)
{
    // Checking the switch without a curve opens the editor; unchecking it drops the curve
    // from the chain but keeps it for later.
    if (checked && m_curveParameters.isEmpty()) {
        // Passing true lets onPanelFinished clear the check box again if the panel is cancelled.
        // Nothing is marked as modified until a curve is accepted.
        openCurvePanel(true);
        return;
    }
    m_modified = true;
    emit curveChanged();
}

void BatchControlFrame::onCurveButtonClicked()
{
    if (sender() == m_curveTitle) {
        openCurvePanel(false);
    } else if (sender() == m_curveClose) {
        // Has to be read before the curve and the check box are cleared. Removing a curve that was
        // switched off changes no output, so it sets the modified flag without emitting
        // curveChanged.
        const bool had = !curveList().isEmpty();
        setCurveParameters(QVariantMap());
        m_curveCheckBox->setChecked(false);
        m_modified = true;
        if (had)
            emit curveChanged();
    }
}

void BatchControlFrame::openCurvePanel(bool fromCheckBox)
{
    if (EditorObjectControlItem* controller = objectController())
        controller->clearSelection();
    if (!m_curvePanel) {
        m_curvePanel = new BatchCurvePanel(panelHost(), QMargins(), EditorPanel::Float);
        connect(m_curvePanel, &EditorPanel::finished, this, &BatchControlFrame::onPanelFinished);
        m_curvePanel->setImageItem(m_curvePreview);
    }
    // The curve editor previews on the same input image as the film editor.
    if (m_page)
        m_curvePreview->setImage(m_page->filmInputImage());
    m_curvePanel->setProperty("_fromCheckBox", fromCheckBox);
    // Hands over the stored curve on each opening, so changes from a cancelled session are
    // replaced.
    m_curvePanel->setCurveParameters(m_curveParameters);
    m_curvePanel->showPanel();
}

void BatchControlFrame::updateDecorationButtons()
{
    const bool held = !m_decorationState.toMap().isEmpty();
    m_decorationClose->setEnabled(held);
    m_decorationClose->setVisible(held);
}

void BatchControlFrame::onDecorationCheckBoxClicked(bool checked)
{
    EditorImageItem* item = pageImageItem();
    if (!item)
        return;
    // The stored decoration is tried first. If the item's mode is still 0 afterwards, there was
    // nothing to show, and the panel opens to choose one.
    if (checked) {
        item->applyDecoration(m_decorationState, true);
        if (item->decorationMode() == 0)
            openDecorationPanel();
    } else {
        // Only the mode is cleared; m_decorationState keeps the decoration for the next time the
        // box is checked.
        item->setDecorationMode(0);
    }
    m_modified = true;
}

void BatchControlFrame::onDecorationButtonClicked()
{
    if (sender() == m_decorationTitle) {
        openDecorationPanel();
    } else if (sender() == m_decorationClose) {
        if (EditorImageItem* item = pageImageItem()) {
            item->setState(QVariant(), true);
            // Read back from the item, so the stored state is what the item reports after being
            // cleared.
            m_decorationState = item->decoration();
        } else {
            m_decorationState = QVariant();
        }
        m_modified = true;
        m_decorationCheckBox->setChecked(false);
        m_decorationClose->setEnabled(false);
        m_decorationClose->hide();
    }
}

void BatchControlFrame::openDecorationPanel()
{
    if (EditorObjectControlItem* controller = objectController())
        controller->clearSelection();
    EditorImageItem* item = pageImageItem();
    if (!item)
        return;
    if (!m_decorationPanel) {
        m_decorationPanel = new EditorDecorationPanel(panelHost(), QMargins(), EditorPanel::Float);
        connect(m_decorationPanel, &EditorPanel::finished, this, &BatchControlFrame::onPanelFinished);
        // The batch decorates each photo as it saves it; there is no single photo to bake into.
        m_decorationPanel->setMergeVisible(false);
    }
    // Set on each opening, unlike for the film and light panels: those work on preview items owned
    // by this frame, this one on the page's own image item.
    m_decorationPanel->setImageItem(item);
    m_decorationPanel->showPanel();
}

// The common end of the four floating panels, told apart by sender(). A rejected film or light
// panel leaves its slot as it was; the curve and decoration branches also have to bring their
// check boxes and close buttons into line after a rejection.
void BatchControlFrame::onPanelFinished(bool accepted)
{
    QObject* s = sender();
    if (s && (s == m_filmPanel || s == m_lightPanel)) {
        auto* panel = static_cast<EditorFilmPanel*>(s);
        if (!accepted)
            return;
        const bool film = s == m_filmPanel;
        BatchControlFilmListFrame* list = film ? m_filmList : m_lightList;
        // setActionProperty switches the slot on but emits nothing, so the mark, the modified flag
        // and the signal follow here. It returns false for an index out of range, and then nothing
        // is announced.
        if (list->setActionProperty(panel->property("_filmIndex").toInt(), panel->actionProperty())) {
            film ? updateFilmMark() : updateLightMark();
            m_modified = true;
            film ? emit filmChanged() : emit lightChanged();
        }
    } else if (s && s == m_curvePanel) {
        if (!accepted) {
            // The box was checked by the click that opened the panel, and without a curve it has
            // to be cleared again. Opened from the title button, the box keeps its state.
            if (m_curvePanel->property("_fromCheckBox").toBool())
                m_curveCheckBox->setChecked(false);
        } else {
            setCurveParameters(m_curvePanel->resultParameters());
            m_curveCheckBox->setChecked(!m_curveParameters.isEmpty());
            m_modified = true;
            emit curveChanged();
        }
        // Stores the same map again for the sake of the close button, whose state is thereby
        // refreshed after a rejection too.
        setCurveParameters(m_curveParameters);
    } else if (s && s == m_decorationPanel) {
        EditorImageItem* item = pageImageItem();
        if (accepted && item) {
            item->setState(m_decorationPanel->previewState(), true);
            m_decorationState = item->decoration();
            m_modified = true;
        }
        // Taken from the item and not from accepted: cancelling leaves the box checked if a
        // decoration is still shown, and clears it if the box was checked without one being
        // chosen.
        m_decorationCheckBox->setChecked(item && item->decorationMode() != 0);
        updateDecorationButtons();
    }
}

// Sets no m_modified, because the object list keeps its own flag, which isModified asks as well.
void BatchControlFrame::onObjectChanged()
{
    updateObjectMark();
}

void BatchControlFrame::onObjectSelectionChanged(QList<EditorObjectItem*> itemList)
{
    if (m_loading)
        return;
    // An empty selection does not create the dialog, but an existing one is refreshed so that it
    // reflects the cleared selection.
    if (!itemList.isEmpty() || m_objectDialog)
        showObjectPropertyDialog();
}

// Makes the dialog on first use and hides it, leaving it to showObjectPropertyDialog or the add
// commands to bring it up. Without an object controller it returns nullptr, which the callers
// test.
EditorObjectPropertyDialog* BatchControlFrame::objectPropertyDialog()
{
    if (!m_objectDialog && objectController()) {
        m_objectDialog = new EditorObjectPropertyDialog(objectController(), QStringLiteral("Batch"), m_page, window());
        m_objectDialog->setProperty("_border", true);
        m_objectDialog->setBasicFiguresInPicker(true);
        m_objectDialog->setTextTagsEnabled(true);
        m_objectDialog->setMergeCommandsEnabled(false);
        // Batch objects keep their corner on photos of any size: their anchors are shown.
        m_objectDialog->setAnchoringEnabled(true);
        // Eight objects, as there are eight slots.
        m_objectDialog->setMaxObjectCount(BatchControlObjectListFrame::SlotCount);
        m_objectDialog->hide();
    }
    return m_objectDialog;
}

void BatchControlFrame::showObjectPropertyDialog()
{
    EditorObjectPropertyDialog* dialog = objectPropertyDialog();
    if (!dialog)
        return;
    dialog->setPlacement(panelHost(), Qt::AlignLeft | Qt::AlignTop, QPointF(0, 0), QPoint(0, 0));
    // A true result from refresh is recorded in the object list's modified flag, where isModified
    // finds it.
    if (dialog->refresh())
        m_objectList->setModified(true);
}

// Shows a menu of object kinds next to the add button of a slot. Nothing is added yet: each entry
// carries its command and the slot index as properties, which onObjectAddButtonClicked reads after
// the click.
void BatchControlFrame::onObjectAddRequested(CoIconButton* button, int index)
{
    if (EditorObjectControlItem* controller = objectController())
        controller->clearSelection();
    auto* content = new QWidget;
    content->setProperty("_listPopup", true);
    content->setMinimumWidth(180);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct Entry {
        const char* command;
        const char* text;
        const char* icon;
    };
    const Entry entries[] = {{"sticker", "object/sticker", "object_sticker"}, {"image", "object/image", "object_image"},
                             {"figure", "object/figure", "object_figure"},    {"smart", "object/smart", "object_smart"},
                             {"filter", "filter/filter", "object_mosaic"},    {"text", "object/text", "object_text"},
                             {"clipboard", "clipboard/fromclipboard", "object_clipboard"}};
    for (const Entry& e : entries) {
        const QString command = QLatin1String(e.command);
        if (command == QLatin1String("smart") && !isTestingMode())
            continue;
        if (command == QLatin1String("clipboard")) {
            layout->addSpacing(4);
            auto* line = new QFrame(content);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            layout->addWidget(line);
            layout->addSpacing(4);
        }
        auto* entry = new CoIconButton(QLatin1String(e.icon), content);
        entry->useBoxColorSet();
        entry->setProperty("_cmd", command);
        entry->setProperty("_index", index);
        entry->setText(tr(e.text));
        // Tested while the menu is being built, so the entry reflects the clipboard at the moment
        // of opening.
        if (command == QLatin1String("clipboard"))
            entry->setEnabled(clipboardHasImage(false)
                              || clipboardHasFormat(QStringLiteral("application/x-duskmeadow-object-list")));
        connect(entry, &CoIconButton::clicked, this, &BatchControlFrame::onObjectAddButtonClicked);
        layout->addWidget(entry);
    }
    auto* popup = new CoPopup(window(), Qt::Popup);
    // The popup is made anew each time and deletes itself, along with its entries, when it is
    // closed.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonVisible(false);
    popup->setContentWidget(content);
    popup->setAnchor(button, Qt::AlignRight | Qt::AlignTop, Qt::AlignLeft | Qt::AlignTop, 0);
    popup->show();
}

// Creates the chosen object and puts it into the slot the menu was opened for. An object that
// needs a conversion first arrives later, through the connection made near the end.
void BatchControlFrame::onObjectAddButtonClicked()
{
    auto* entry = qobject_cast<CoIconButton*>(sender());
    if (!entry)
        return;
    // Closing schedules the popup for deletion, which Qt carries out later from the event loop, so
    // entry can still be read and passed on here.
    if (auto* popup = qobject_cast<CoPopup*>(entry->window()))
        popup->close();
    const QString command = entry->property("_cmd").toString();
    const int index = entry->property("_index").toInt();
    EditorObjectPropertyDialog* dialog = objectPropertyDialog();
    if (!dialog)
        return;
    EditorObjectItem* object = nullptr;
    if (command == QLatin1String("sticker") || command == QLatin1String("figure") || command == QLatin1String("smart")
        || command == QLatin1String("filter")) {
        clearHoverState(entry);
        if (command == QLatin1String("sticker"))
            object = dialog->addStickerObject(entry, 34, 66);
        else if (command == QLatin1String("figure"))
            object = dialog->addFigureObject(entry, 34, 66);
        else if (command == QLatin1String("smart"))
            object = dialog->addSmartObject(entry, 34, 66);
        else
            object = dialog->addFilterObject(entry, 34, 66);
    } else if (command == QLatin1String("image")) {
        object = dialog->addImageObject();
    } else if (command == QLatin1String("text")) {
        object = dialog->addTextObject();
    } else if (command == QLatin1String("clipboard")) {
        // A slot holds one object: the topmost one of copied objects that can be made here.
        int failed = 0;
        QString refusal;
        // Copied objects are tried before a plain clipboard image. One pasted object is used
        // directly, a failure or refusal is shown to the user and ends the command, and if there
        // was nothing to paste the clipboard is handed to addClipboardObject.
        const QList<EditorObjectItem*> pasted =
            objectController()->pasteObjects(clipboardMimeData(), true, &failed, &refusal);
        if (pasted.size() == 1) {
            object = pasted.first();
        } else if (failed > 0 || !refusal.isEmpty()) {
            QWidget* over = m_page ? static_cast<QWidget*>(m_page->view()) : window();
            if (!refusal.isEmpty())
                RefusalNotice::show(over, refusal);
            else
                CoToastHolder::postMessage(CoToastHolder::anchorPoint(over), tr("error/unsupportedformat"), true, 0);
            return;
        } else {
            object = dialog->addClipboardObject();
        }
        if (object) {
            object->setPosXY(0, 0);
            objectController()->refreshSelection();
        }
    } else {
        return;
    }
    if (!object && (command == QLatin1String("image") || command == QLatin1String("clipboard"))) {
        // A metafile comes once converted; its slot waits for it.
        EditorObjectImagePropFrame* images = dialog->imageFrame();
        if (images->isConverting()) {
            // Connects once for each image frame. A second connection would take two waiting slots
            // for a single finished file, and slots waiting for a previous frame would get the
            // wrong image, so the queue starts empty.
            if (m_hookedImageFrame != images) {
                m_hookedImageFrame = images;
                m_waitingImageSlots.clear();
                connect(images, &EditorObjectImagePropFrame::convertedFileDone, this,
                        [this](const QString&, EditorObjectImageItem* item) {
                            if (m_waitingImageSlots.isEmpty())
                                return;
                            // Finished files are matched to slots in the order the slots were
                            // queued. The entry is taken even when item is null, so a failed
                            // conversion does not shift the later ones; fillObjectSlot then
                            // ignores the null.
                            const QPair<int, bool> slot = m_waitingImageSlots.takeFirst();
                            if (item && slot.second) {
                                item->setPosXY(0, 0);
                                objectController()->refreshSelection();
                            }
                            fillObjectSlot(slot.first, item);
                        });
            }
            // The flag remembers that the object came from the clipboard, as such objects are
            // moved to position 0, 0 when they arrive, just like those that are ready at once.
            m_waitingImageSlots.append(qMakePair(index, command == QLatin1String("clipboard")));
            return;
        }
    }
    fillObjectSlot(index, object);
}

// The last step for new objects, whether made at once or after a conversion. Null means that
// nothing was created and leaves the slot unchanged.
void BatchControlFrame::fillObjectSlot(int index, EditorObjectItem* object)
{
    if (!object)
        return;
    // An anchor of 0 is replaced with 5; an object that already has another anchor keeps it.
    if (object->anchor() == 0)
        object->setAnchor(5);
    object->setVisible(true);
    m_objectList->addItem(index, object);
    updateObjectMark();
}

// Runs when a film slot is checked, unchecked or emptied. The mark is updated before the signal,
// so that receivers see the panel in its final state.
void BatchControlFrame::emitFilmChanged()
{
    updateFilmMark();
    m_modified = true;
    emit filmChanged();
}

void BatchControlFrame::emitLightChanged()
{
    updateLightMark();
    m_modified = true;
    emit lightChanged();
}

// Two flags make up the answer: m_modified for this frame's own settings and the list's flag for
// objects. clearModified has to reset both.
bool BatchControlFrame::isModified() const
{
    return m_modified || m_objectList->isModified();
}

void BatchControlFrame::clearModified()
{
    m_modified = false;
    m_objectList->setModified(false);
}

// On return to the page an existing object dialog is shown and refreshed again, but none is
// created. On leaving, the dialog is just hidden, while the floating panels are closed by
// hidePanel.
void BatchControlFrame::processVisibilityChange(bool visible)
{
    if (visible) {
        if (m_objectDialog)
            showObjectPropertyDialog();
        return;
    }
    if (m_objectDialog)
        m_objectDialog->hide();
    hidePanel();
}

// Rejects the open panels, so edits in progress are dropped: onPanelFinished stores a panel's
// result only when it was accepted. Panels that are not made yet or not visible are skipped.
void BatchControlFrame::hidePanel()
{
    for (EditorPanel* panel : {static_cast<EditorPanel*>(m_curvePanel.data()), static_cast<EditorPanel*>(m_filmPanel.data()),
                               static_cast<EditorPanel*>(m_lightPanel.data()),
                               static_cast<EditorPanel*>(m_decorationPanel.data())})
        if (panel && panel->isVisible())
            panel->reject();
}

// Null until the curve editor has been opened for the first time.
BatchCurvePanel* BatchControlFrame::curvePanel() const
{
    return m_curvePanel;
}
