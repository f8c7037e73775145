/*
 * Builds the page that cuts a photo to the shape of typed text and keeps its controls, preview and
 * stored settings in step. A change in a control ends in requestPreview; refreshPreview then packs
 * the controls into an ActionProperty and sends it off with the source photo. A finished run
 * leaves its picture in m_resultImage, which the apply button passes on, and its mask in
 * m_maskImage for copying. loadActionProperty fills the controls from defaults, the last used
 * style and a stored action, in that order, and saveLastState keeps the style for next time.
 */
#include "editor/decor/EditorPropertyTypemask.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoFontButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/decor/FilterTypemaskWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/mask/MaskClipboard.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// saveLastState writes under both keys and loadActionProperty reads them, so renaming one drops
// what users have stored.
const QString BackgroundKey = QStringLiteral("Editor/Filter.TransformBack");
const QString TextStateKey = QStringLiteral("Editor/Filter.TextLastState");
const QString DefaultText = QStringLiteral("Text");
const QColor DefaultShadowColor(0, 0, 0);
constexpr int DefaultShadowDistance = 25;
constexpr int DefaultShadowBlur = 50;
constexpr int DefaultShadowAngle = 45;

CoSliderBox* makeSlider(const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setTracking(true);
    return box;
}

CoIconButton* makeIconButton(const QString& icon, QWidget* parent)
{
    auto* button = new CoIconButton(icon, parent);
    button->setCheckable(true);
    button->setProperty("_style", QStringLiteral("minIcon"));
    button->setStretch(CoIconButton::stretchIcon);
    return button;
}

// Stored maps are outside input: numbers that are not finite read as 0, the rest is kept
// inside the control's range before it becomes an int.
int storedInt(const QVariantMap& parameters, const char* key, int low, int high)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    // With a range of -90 to 90, a stored 200 gives 90. A non-finite value in the range 50 to 150
    // gives 50, because the fallback 0 is clamped as well.
    return std::isfinite(v) ? int(std::clamp(v, double(low), double(high))) : std::clamp(0, low, high);
}

// Colours are stored as unsigned 32-bit numbers, and opaque ones exceed the largest int: opaque
// black is 4278190080. A double holds them exactly. Non-finite input gives 0, a fully transparent
// black.
QRgb storedRgba(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? QRgb(std::clamp(v, 0.0, 4294967295.0)) : 0;
}

} // namespace

EditorPropertyTypemask::EditorPropertyTypemask(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterTypemaskWorker)
{
    setActionName(QStringLiteral("TypeMask"));
    QWidget* content = contentFrame();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    contentLayout()->addLayout(grid);

    m_text = new QTextEdit(content);
    m_text->setStyleSheet(QStringLiteral("QTextEdit { min-height: 5em; max-height: 5em; }"));
    // Pasted text loses its formatting; only plain text goes into the action.
    m_text->setAcceptRichText(false);
    grid->addWidget(m_text, 0, 0, 1, 3);
    connect(m_text, &QTextEdit::textChanged, this, &EditorPropertyTypemask::onTextChanged);

    m_font = new CoFontButton(content);
    m_font->setVisibleRows(30);
    m_font->setPopupAnchor(this, Qt::AlignCenter, Qt::AlignCenter, 0);
    m_font->setTracking(true);
    grid->addWidget(m_font, 1, 0, 1, 3);
    connect(m_font, &CoFontButton::fontChanged, this, &EditorPropertyTypemask::onFontChanged);

    auto* styles = new QHBoxLayout;
    styles->setContentsMargins(0, 0, 0, 0);
    styles->setSpacing(0);
    m_bold = makeIconButton(QStringLiteral("text_font_bold"), content);
    m_italic = makeIconButton(QStringLiteral("text_font_italic"), content);
    m_underline = makeIconButton(QStringLiteral("text_font_underline"), content);
    m_strike = makeIconButton(QStringLiteral("text_font_strikethrough"), content);
    m_left = makeIconButton(QStringLiteral("text_align_left"), content);
    m_centre = makeIconButton(QStringLiteral("text_align_center"), content);
    m_right = makeIconButton(QStringLiteral("text_align_right"), content);
    for (CoIconButton* button : {m_bold, m_italic, m_underline, m_strike})
        button->setStateOption(0);
    m_alignGroup = new QButtonGroup(this);
    // Exactly one alignment can be checked at a time, while the four style buttons outside this
    // group toggle freely.
    m_alignGroup->setExclusive(true);
    for (CoIconButton* button : {m_left, m_centre, m_right})
        m_alignGroup->addButton(button);
    for (CoIconButton* button : {m_bold, m_italic, m_underline, m_strike, m_left, m_centre, m_right}) {
        styles->addWidget(button, 1);
        connect(button, &QAbstractButton::clicked, this, &EditorPropertyTypemask::onStyleButtonClicked);
    }
    grid->addLayout(styles, 2, 0, 1, 3);

    // Labels go in column 0 and boxes in column 2, so the stretching column 1 pushes them apart.
    // The value is set before the connection and therefore triggers no preview.
    auto addSpin = [&](int row, const QString& label) {
        grid->addWidget(new QLabel(label, content), row, 0);
        auto* box = new QSpinBox(content);
        box->setRange(-50, 50);
        box->setValue(0);
        WheelEventEater::instance()->attach(box);
        grid->addWidget(box, row, 2);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &EditorPropertyTypemask::onValueChanged);
        return box;
    };
    m_letterSpacing = addSpin(3, tr("object/letterspacing"));
    m_lineSpacing = addSpin(4, tr("object/linespacing"));

    m_scale = makeSlider(tr("scale") + QStringLiteral(" (%)"), content);
    m_scale->setRange(50, 100, 150);
    m_x = makeSlider(QStringLiteral("X (%)"), content);
    m_x->setRange(-90, 0, 90);
    m_y = makeSlider(QStringLiteral("Y (%)"), content);
    m_y->setRange(-90, 0, 90);
    m_angle = makeSlider(tr("angle"), content);
    m_angle->setRange(-180, 0, 180);
    // Starting values are set before the sliders are connected in the loop below, so building the
    // page does not request previews.
    m_scale->setValue(100);
    m_x->setValue(0);
    m_y->setValue(0);
    m_angle->setValue(0);
    // The four sliders take rows 5 to 8. The widgets after them use fixed rows from 9 on, so
    // another slider here means renumbering those.
    int row = 5;
    for (CoSliderBox* box : {m_scale, m_x, m_y, m_angle}) {
        grid->addWidget(box, row++, 0, 1, 3);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyTypemask::onValueChanged);
    }

    m_brush = new BackgroundBrushButton(content, true, true);
    m_brush->setOpacityEnabled(true, 1);
    m_brush->setOpacitySliderType(1);
    grid->addWidget(m_brush, 9, 0, 1, 3);
    connect(m_brush, &BackgroundBrushButton::brushChanged, this, &EditorPropertyTypemask::onValueChanged);

    m_invert = new QCheckBox(tr("filteroption/invert"), content);
    m_stretch = new QCheckBox(tr("filter/stretch"), content);
    m_dropShadow = new QCheckBox(tr("object/dropshadow"), content);
    grid->addWidget(m_invert, 10, 0, 1, 3);
    grid->addWidget(m_stretch, 11, 0, 1, 3);
    grid->addWidget(m_dropShadow, 12, 0, 1, 3);
    // clicked fires for user action but not for setChecked, so filling the page from code does not
    // land here. Invert and shadow use onButtonClicked because they also change the state of the
    // shadow controls.
    connect(m_invert, &QCheckBox::clicked, this, &EditorPropertyTypemask::onButtonClicked);
    connect(m_stretch, &QCheckBox::clicked, this, &EditorPropertyTypemask::onValueChanged);
    connect(m_dropShadow, &QCheckBox::clicked, this, &EditorPropertyTypemask::onButtonClicked);

    m_shadowFrame = new QFrame(content);
    m_shadowFrame->setObjectName(QStringLiteral("content"));
    auto* shadowGrid = new QGridLayout(m_shadowFrame);
    shadowGrid->setContentsMargins(0, 0, 0, 0);
    shadowGrid->setColumnStretch(1, 1);
    shadowGrid->addWidget(new QLabel(tr("color/color"), m_shadowFrame), 0, 0);
    m_shadowColor = new CoColorButton(m_shadowFrame);
    m_shadowColor->setAlphaEnabled(true);
    m_shadowColor->setTracking(true);
    m_shadowColor->setColor(DefaultShadowColor);
    shadowGrid->addWidget(m_shadowColor, 0, 2);
    m_shadowDistance = makeSlider(tr("distance"), m_shadowFrame);
    m_shadowDistance->setRange(1, 100);
    m_shadowBlur = makeSlider(tr("filter/blur"), m_shadowFrame);
    m_shadowBlur->setRange(0, 100);
    m_shadowAngle = makeSlider(tr("angle"), m_shadowFrame);
    m_shadowAngle->setRange(0, {45, 135, 225, 315}, 360);
    m_shadowDistance->setValue(DefaultShadowDistance);
    m_shadowBlur->setValue(DefaultShadowBlur);
    m_shadowAngle->setValue(DefaultShadowAngle);
    row = 1;
    for (CoSliderBox* box : {m_shadowDistance, m_shadowBlur, m_shadowAngle}) {
        shadowGrid->addWidget(box, row++, 0, 1, 3);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyTypemask::onValueChanged);
    }
    // After the loop row is 4, the first free one; it takes up spare height and keeps the controls
    // together at the top.
    shadowGrid->setRowStretch(row, 1);
    connect(m_shadowColor, &CoColorButton::colorChanged, this, &EditorPropertyTypemask::onValueChanged);
    grid->addWidget(m_shadowFrame, 13, 0, 1, 3);
    // Stays hidden until updateShadowControls finds the shadow box ticked.
    m_shadowFrame->hide();

    CoSliderBox::alignSpinBoxWidths({m_scale, m_x, m_y, m_angle, m_shadowDistance, m_shadowBlur, m_shadowAngle});

    m_more = new CoIconButton(this);
    m_more->setText(QStringLiteral(" ... "));
    m_more->setMaximumWidth(m_more->sizeHint().height());
    connect(m_more, &QAbstractButton::clicked, this, &EditorPropertyTypemask::onButtonClicked);
    m_moreMenu = new QMenu(this);
    m_copyMask = m_moreMenu->addAction(tr("mask/copy"));
    connect(m_copyMask, &QAction::triggered, this, &EditorPropertyTypemask::onMoreActionTriggered);

    addCompareButton(3, m_more);
    addCancelButton();
    addApplyButton();
    // Either button may be null, hence the test before connecting.
    for (CoIconButton* button : {cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyTypemask::onButtonClicked);
    }
    setMaskEnabled(false);
}

EditorPropertyTypemask::~EditorPropertyTypemask()
{
    // Runs use m_worker and may write to m_maskImage, so they have to end before either is
    // destroyed.
    stopRuns();
    delete m_worker;
}

void EditorPropertyTypemask::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyTypemask::deactivate()
{
    // Drops the finished picture so that a later visit cannot apply a result from this one.
    m_resultImage = QImage();
    saveLastState();
    EditorPropertyWidget::deactivate();
}

// Reads the current state of the controls into a new action. loadActionProperty reads the same
// keys back, so a key renamed here must be renamed there too.
ActionProperty EditorPropertyTypemask::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("TypeMask"), QVariantMap());
    property.setText(tr("filter/typemask"));
    property[QStringLiteral("text")] = m_text->toPlainText();
    property[QStringLiteral("fontname")] = m_font->fontName();
    property[QStringLiteral("bold")] = m_bold->isChecked();
    property[QStringLiteral("italic")] = m_italic->isChecked();
    property[QStringLiteral("underline")] = m_underline->isChecked();
    property[QStringLiteral("strikethrough")] = m_strike->isChecked();
    // The numbers equal Qt's alignment flags: 1 left, 2 right, 4 horizontal centre. saveLastState
    // relies on that when it passes the value to a text item.
    property[QStringLiteral("alignment")] = m_centre->isChecked() ? 4 : (m_right->isChecked() ? 2 : 1);
    property[QStringLiteral("letterspacing")] = m_letterSpacing->value();
    property[QStringLiteral("linespacing")] = m_lineSpacing->value();
    property[QStringLiteral("size")] = m_scale->value();
    property[QStringLiteral("xpos")] = m_x->value();
    property[QStringLiteral("ypos")] = m_y->value();
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("stretch")] = m_stretch->isChecked();
    property[QStringLiteral("backgroundBrush")] = m_brush->brush();
    property[QStringLiteral("invert")] = m_invert->isChecked();
    // Invert suppresses the shadow whatever the box says. The tick itself stays, so the shadow
    // returns once invert is cleared.
    property[QStringLiteral("dropshadow")] = m_dropShadow->isChecked() && !m_invert->isChecked();
    if (m_dropShadow->isChecked()) {
        // Must stay unsigned: as an int, opaque black would be -16777216, which storedRgba clamps
        // to 0.
        property[QStringLiteral("dropshadowcolor")] = uint(m_shadowColor->color().rgba());
        property[QStringLiteral("dropshadowlength")] = m_shadowDistance->value();
        property[QStringLiteral("dropshadowradius")] = m_shadowBlur->value();
        property[QStringLiteral("dropshadowangle")] = m_shadowAngle->value();
    }
    // Passes the bare address of a member, so this page must outlive the run that gets it. The key
    // is added only while refreshPreview has the flag raised.
    if (m_maskWanted)
        property[QStringLiteral("mask")] = QVariant::fromValue(static_cast<void*>(&m_maskImage));
    return property;
}

void EditorPropertyTypemask::refreshPreview()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    // Raised just for this one build, so that the action saveLastState builds carries no pointer.
    // A standalone page requests no mask.
    m_maskWanted = !isStandalone();
    const ActionProperty property = buildActionProperty(false);
    m_maskWanted = false;
    processImage(source, property);
}

void EditorPropertyTypemask::loadActionProperty()
{
    // The setters below would each ask for a preview through their signals. Blocking them leaves a
    // single request at the end; a return added in between would leave the controls silent.
    blockChildSignals(this, true);
    m_scale->setValue(100);
    m_x->setValue(0);
    m_y->setValue(0);
    m_angle->setValue(0);

    // The text object's style carries the font and alignment the page used last.
    EditorObjectTextItem item;
    const QVariantMap state = CoConfigStore::mapValue(TextStateKey);
    // With nothing stored, the fresh item's own defaults fill the controls.
    if (!state.isEmpty())
        item.loadBaseProperties(state, 1);
    // The typed text is not part of the remembered style, so a page without a stored action starts
    // with the default word.
    m_text->setPlainText(DefaultText);
    m_text->moveCursor(QTextCursor::End);
    m_font->setCurrentFont(QFont(item.fontFamily()));
    m_bold->setChecked(item.isBold());
    m_italic->setChecked(item.isItalic());
    m_underline->setChecked(item.isUnderline());
    m_strike->setChecked(item.isStrikeThrough());
    // Tested bit by bit because the value may also carry a vertical flag: Qt::AlignCenter is 0x84
    // and still selects the centre button. With neither bit set, left is chosen.
    const int alignment = item.alignment();
    (alignment & Qt::AlignHCenter ? m_centre : (alignment & Qt::AlignRight ? m_right : m_left))->setChecked(true);

    m_letterSpacing->setValue(0);
    m_lineSpacing->setValue(0);
    m_brush->setEnabled(true);
    m_stretch->setChecked(false);
    m_dropShadow->setChecked(false);
    m_shadowFrame->hide();
    m_shadowColor->setColor(item.shadow().dropColor);
    m_shadowDistance->setValue(item.shadow().dropLength);
    m_shadowAngle->setValue(item.shadow().dropAngle);
    m_shadowBlur->setValue(DefaultShadowBlur);
    // If no background has been kept yet, a default brush is used.
    const QString background = CoConfigStore::stringValue(BackgroundKey, QString());
    if (background.isEmpty())
        m_brush->setCoBrush(CoBrush());
    else
        m_brush->setBrush(background);
    m_invert->setChecked(false);

    const QVariantMap stored = actionProperty().parameters();
    // A stored action overrides only the keys it has. One holding just "text" and "size" changes
    // those two and leaves the remembered font and the defaults above in place.
    if (!stored.isEmpty()) {
        auto has = [&](const char* key) { return stored.contains(QLatin1String(key)); };
        auto flag = [&](const char* key) { return stored.value(QLatin1String(key)).toBool(); };
        if (has("text"))
            m_text->setPlainText(stored.value(QStringLiteral("text")).toString());
        if (has("fontname"))
            m_font->setCurrentFont(QFont(stored.value(QStringLiteral("fontname")).toString()));
        if (has("bold"))
            m_bold->setChecked(flag("bold"));
        if (has("italic"))
            m_italic->setChecked(flag("italic"));
        if (has("underline"))
            m_underline->setChecked(flag("underline"));
        if (has("strikethrough"))
            m_strike->setChecked(flag("strikethrough"));
        if (has("alignment")) {
            // Compared as whole numbers, unlike the flags above: 4 is centre, 2 is right, and all
            // else, such as 0 or 1, means left.
            const int a = storedInt(stored, "alignment", -1, 0xffff);
            (a == 4 ? m_centre : (a == 2 ? m_right : m_left))->setChecked(true);
        }
        if (has("letterspacing"))
            m_letterSpacing->setValue(storedInt(stored, "letterspacing", -50, 50));
        if (has("linespacing"))
            m_lineSpacing->setValue(storedInt(stored, "linespacing", -50, 50));
        if (has("size"))
            m_scale->setValue(storedInt(stored, "size", 50, 150));
        if (has("xpos"))
            m_x->setValue(storedInt(stored, "xpos", -90, 90));
        if (has("ypos"))
            m_y->setValue(storedInt(stored, "ypos", -90, 90));
        if (has("angle"))
            m_angle->setValue(storedInt(stored, "angle", -180, 180));
        if (has("stretch"))
            m_stretch->setChecked(flag("stretch"));
        if (has("invert"))
            m_invert->setChecked(flag("invert"));
        if (has("backgroundBrush")) {
            CoBrush brush(stored.value(QStringLiteral("backgroundBrush")).toString());
            // A separate "transparent" entry outranks the type given by the brush string.
            // buildActionProperty does not write it, but a stored map may hold it.
            if (flag("transparent"))
                brush.setType(CoBrush::Transparent);
            m_brush->setCoBrush(brush);
        }
        if (has("dropshadow"))
            m_dropShadow->setChecked(flag("dropshadow"));
        // Details are read only for a shadow that is on; otherwise the values set earlier remain
        // in the hidden controls.
        if (flag("dropshadow")) {
            if (has("dropshadowcolor"))
                m_shadowColor->setColor(QColor::fromRgba(storedRgba(stored.value(QStringLiteral("dropshadowcolor")))));
            if (has("dropshadowlength"))
                m_shadowDistance->setValue(storedInt(stored, "dropshadowlength", 1, 100));
            if (has("dropshadowradius"))
                m_shadowBlur->setValue(storedInt(stored, "dropshadowradius", 0, 100));
            if (has("dropshadowangle"))
                m_shadowAngle->setValue(storedInt(stored, "dropshadowangle", 0, 360));
        }
    }
    blockChildSignals(this, false);
    // Signals were blocked while the boxes changed, so the shadow frame has to be brought in line
    // by hand, after which one preview covers all changes.
    updateShadowControls();
    if (CoIconButton* button = applyButton())
        button->setEnabled(true);
    requestPreview();
}

void EditorPropertyTypemask::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyTypemask::processFinished(const QImage& result, const ActionProperty& property, int filterResult)
{
    // The pointer is only for this run: history and macros never keep it.
    const_cast<ActionProperty&>(property).remove(QStringLiteral("mask"));
    // The finished picture goes to m_resultImage, the one the apply button uses.
    keepFinishedResult(result, filterResult, m_resultImage);
}

// Uses a temporary text item so that the style is stored in the form loadActionProperty reads.
// Both sides must use the same mode, 1.
void EditorPropertyTypemask::saveLastState()
{
    const ActionProperty property = buildActionProperty(false);
    EditorObjectTextItem item;
    item.setFontFamily(property.value(QStringLiteral("fontname")).toString());
    if (property.value(QStringLiteral("bold")).toBool())
        item.setBold(true);
    if (property.value(QStringLiteral("italic")).toBool())
        item.setItalic(true);
    if (property.value(QStringLiteral("underline")).toBool())
        item.setUnderline(true);
    item.setAlignment(property.value(QStringLiteral("alignment")).toInt());
    CoConfigStore::setMapValue(TextStateKey, item.saveBaseProperties(1));
    CoConfigStore::setValue(BackgroundKey, m_brush->brush());
}

// Invert only greys out the shadow controls; whether the frame shows depends on the tick alone.
// With both boxes ticked, the frame is therefore visible but disabled.
void EditorPropertyTypemask::updateShadowControls()
{
    const bool shadowAllowed = !m_invert->isChecked();
    m_dropShadow->setEnabled(shadowAllowed);
    m_shadowFrame->setEnabled(shadowAllowed);
    m_shadowFrame->setVisible(m_dropShadow->isChecked());
}

void EditorPropertyTypemask::onTextChanged()
{
    // Text made up only of spaces or line breaks counts as empty and blocks applying, unless
    // historyFlag() is set. The preview is requested in either case.
    if (CoIconButton* button = applyButton())
        button->setEnabled(!m_text->toPlainText().trimmed().isEmpty() || historyFlag());
    requestPreview();
}

void EditorPropertyTypemask::onFontChanged(QFont)
{
    requestPreview();
}

void EditorPropertyTypemask::onStyleButtonClicked()
{
    requestPreview();
}

// Shared by the spin boxes, sliders, brush, shadow colour and stretch box. The signals' values are
// not needed, as buildActionProperty reads the controls itself.
void EditorPropertyTypemask::onValueChanged()
{
    requestPreview();
}

void EditorPropertyTypemask::onButtonClicked()
{
    // The slot tells its sources apart by sender, which is null when it is called directly rather
    // than through a signal; such a call does nothing.
    QObject* from = sender();
    if (!from)
        return;
    if (from == m_invert || from == m_dropShadow) {
        updateShadowControls();
        requestPreview();
    } else if (cancelButton() && from == cancelButton()) {
        closePage();
    } else if (applyButton() && from == applyButton()) {
        // Hands over the picture kept from a finished run instead of starting a new one here.
        apply(m_resultImage);
    } else if (from == m_more) {
        clearHoverState(m_more);
        const QSize menu = m_moreMenu->sizeHint();
        // Opens the menu above the button with right edges aligned: for a button 24 wide and a
        // menu of 120 x 60, the corner is at (-96, -60) relative to the button.
        m_moreMenu->exec(m_more->mapToGlobal(QPoint(m_more->width() - menu.width(), -menu.height())));
    }
}

// m_maskImage is null until a run has filled it, and a standalone page gives its runs no mask
// pointer, so the action may have nothing to copy.
void EditorPropertyTypemask::onMoreActionTriggered()
{
    // A preview in flight may be writing the mask: copy only what a finished run left.
    if (sender() != m_copyMask || isProcessing() || runsInFlight() > 0 || m_maskImage.isNull())
        return;
    // The invert state is read from the box at this moment and passed beside the mask, not taken
    // from the run that made it.
    copyMaskToClipboard(graphicsView(), m_maskImage, m_invert->isChecked());
}
