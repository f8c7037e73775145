/*
 * Builds the widgets of a colour adjustment and converts their state to and from an action. The
 * constructor creates the sliders from a table, and a changed value reaches onParameterChanged,
 * which keeps the frames and the paired magic sliders in step before it emits parameterChanged.
 * actionProperty writes the state into a "Color" entry; loadActionProperty reads such an entry
 * back or resets the controls. The "_name" property of a slider is its parameter key in both
 * directions, so a renamed key no longer finds its value in stored actions.
 */
#include "editor/pageparts/EditorColorControls.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoComboBoxDelegate.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

QVBoxLayout* frameLayout(QFrame* frame)
{
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

// Used both to decide whether the "more" section opens after a load and whether the page counts as
// changed.
bool awayFromDefault(const CoSliderBox* slider)
{
    return slider->value() != slider->defaultValue();
}

} // namespace

EditorColorControls::EditorColorControls(QWidget* parent)
    : QWidget(parent)
{
    // The constructor picks rows by index: 0 to 4 come first, 5 and 6 belong to HDR, 7 and 8 to
    // magic colour, 9 to 14 are tone and colour, and 15 to 26 go into the "more" section. A row
    // inserted or moved shifts all of these, so the indices below must change with it. Columns are
    // key, label, suffix, style, minimum, centre, maximum and default.
    static const SliderSetup sliderSetups[] = {
        {"screen", "filter/brighten", "", "", 0, 0, 100, 0},
        {"multiply", "filter/darken", "", "", 0, 0, 100, 0},
        {"overlay", "filter/deepen", "", "", 0, 0, 100, 0},
        {"vibrance", "filter/vibrance", "", "", 0, 0, 100, 0},
        {"clarity", "filter/clarity", "", "", 0, 0, 100, 0},
        {"hdr/ldrtonemap", "filter/hdr", "", "", 0, 50, 100, 50},
        {"hdr/drago", "", "", "", 0, 50, 100, 50},
        {"magiccolor/amountDrk", "filter/magiccolor", "", "", 0, 50, 100, 50},
        {"magiccolor/amountBrt", "", "", "", 0, 50, 100, 50},
        {"shadow", "highlights/lightenshadows", "", "", -100, 0, 100, 0},
        {"highlight", "highlights/darkenhighlights", "", "", -100, 0, 100, 0},
        {"contrast", "color/contrast", "", "", -100, 0, 100, 0},
        {"saturation", "color/saturation", "", "", -100, 0, 100, 0},
        {"temperature", "color/temperature", "", "temperature", 3000, 6500, 15000, 6500},
        {"tint", "color/tint", "", "tint", -100, 0, 100, 0},
        {"exposure", "color/exposure", "", "", -100, 0, 100, 0},
        {"gamma", "color/gammabright", "", "", -100, 0, 100, 0},
        {"brightness", "color/bright", "", "", -100, 0, 100, 0},
        {"bw/blackAmount", "highlights/blacks", "", "", -100, 0, 100, 0},
        {"bw/whiteAmount", "highlights/whites", "", "", -100, 0, 100, 0},
        {"hue", "color/hue", "", "", -180, 0, 180, 0},
        {"red", "color/cyan", "color/red", "cyan-red", -100, 0, 100, 0},
        {"green", "color/magenta", "color/green", "magenta-green", -100, 0, 100, 0},
        {"blue", "color/yellow", "color/blue", "yellow-blue", -100, 0, 100, 0},
        {"dodge", "brush/dodge", "", "", 0, 0, 100, 0},
        {"burn", "brush/burn", "", "", 0, 0, 100, 0},
        {"vivid", "brush/vivid", "", "", 0, 0, 100, 0},
    };
    const auto labelOf = [](const SliderSetup& setup) { return tr(setup.label); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // 1. Preset, negative and the automatic corrections.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    m_presetBox = new QComboBox(this);
    // The item data, not the translated text, is what gets stored. This entry must stay at index
    // 0, since hasChanges takes any higher index as a change and a reset selects 0.
    m_presetBox->addItem(tr("color/original"), QString());
    m_presetBox->addItem(tr("filter/grayscale"), QStringLiteral("GrayScale"));
    m_presetBox->addItem(tr("filter/sepia"), QStringLiteral("Sepia"));
    m_presetBox->addItem(tr("filter/bandicoot"), QStringLiteral("Bandicoot"));
    // The translation carries a menu-style "&&"; a combo box shows it literally.
    m_presetBox->addItem(tr("filter/bw").replace(QLatin1String("&&"), QLatin1String("&")),
                         QStringLiteral("BlackAndWhite"));
    m_negativeBox = new QCheckBox(tr("filter/negative"), this);
    grid->addWidget(m_presetBox, 0, 0);
    grid->addWidget(m_negativeBox, 0, 1, Qt::AlignLeft);
    m_autoColorBox = makeAutoBox();
    m_autoLevelBox = makeAutoBox();
    m_autoContrastBox = makeAutoBox();
    const char* autoLabels[] = {"filter/autocolor.short", "filter/autolevel.short", "filter/autocontrast.short"};
    QComboBox* autoBoxes[] = {m_autoColorBox, m_autoLevelBox, m_autoContrastBox};
    // The automatic boxes fill grid rows 1 to 3, below the preset and negative in row 0. Both
    // arrays must keep the same order, or a label would stand beside the wrong box.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(tr(autoLabels[i]), this), i + 1, 0, Qt::AlignRight);
        grid->addWidget(autoBoxes[i], i + 1, 1);
    }
    for (QComboBox* box : {m_presetBox, m_autoColorBox, m_autoLevelBox, m_autoContrastBox}) {
        WheelEventEater::instance()->attachComboBox(box);
        box->setItemDelegate(new CoComboBoxDelegate(box));
        // Connected after the items are added, so the jump from index -1 to 0 on the first addItem
        // is not reported as a change.
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &EditorColorControls::onParameterChanged);
    }
    // clicked fires for the user's clicks but not for setChecked, so code that sets a check box
    // must also update the frames that depend on it.
    connect(m_negativeBox, &QCheckBox::clicked, this, &EditorColorControls::onParameterChanged);
    layout->addLayout(grid);
    layout->addSpacing(6);

    // 3. Sliders 1 to 5.
    for (int i = 0; i < 5; ++i)
        addSlider(layout, sliderSetups[i], labelOf(sliderSetups[i]), false);
    layout->addWidget(separator(this));

    // 5. The two passes.
    auto* passRow = new QHBoxLayout;
    passRow->setContentsMargins(0, 0, 0, 0);
    m_hdrBox = new QCheckBox(tr("filter/hdr"), this);
    m_magicBox = new QCheckBox(tr("filter/magiccolor"), this);
    for (QCheckBox* box : {m_hdrBox, m_magicBox}) {
        box->setProperty("_highlight", true);
        passRow->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &EditorColorControls::onParameterChanged);
    }
    passRow->addStretch();
    layout->addLayout(passRow);

    // One option shared by both passes, so its frame sits outside theirs and shows while either is
    // on.
    m_skinFrame = new QFrame(this);
    auto* skinLayout = new QHBoxLayout(m_skinFrame);
    skinLayout->setContentsMargins(0, 0, 0, 0);
    m_skinToneBox = new QCheckBox(tr("filteroption/protectskintones"), m_skinFrame);
    skinLayout->addWidget(m_skinToneBox);
    connect(m_skinToneBox, &QCheckBox::clicked, this, &EditorColorControls::onParameterChanged);
    m_skinFrame->hide();
    layout->addWidget(m_skinFrame);

    m_hdrFrame = new QFrame(this);
    QVBoxLayout* hdrLayout = frameLayout(m_hdrFrame);
    m_hdrToneSlider = addSlider(hdrLayout, sliderSetups[5], labelOf(sliderSetups[5]), false);
    // The label is composed here from two translations, in the form "pass (detail)", to tell this
    // slider from the main one of the same pass.
    m_hdrVibranceSlider =
        addSlider(hdrLayout, sliderSetups[6], tr("filter/hdr") + QStringLiteral(" (") + tr("filter/vibrance") + ')', false);
    m_hdrFrame->hide();
    layout->addWidget(m_hdrFrame);
    m_magicFrame = new QFrame(this);
    QVBoxLayout* magicLayout = frameLayout(m_magicFrame);
    m_magicDarkSlider = addSlider(magicLayout, sliderSetups[7], labelOf(sliderSetups[7]), false);
    m_magicBrightSlider = addSlider(
        magicLayout, sliderSetups[8], tr("filter/magiccolor") + QStringLiteral(" (") + tr("filter/brighten") + ')', false);
    m_magicFrame->hide();
    layout->addWidget(m_magicFrame);
    // Both magic sliders start at 50, so the distance between them is 0.
    m_magicOffset = 0;

    // 8. Tone and colour sliders.
    addSlider(layout, sliderSetups[9], labelOf(sliderSetups[9]), false);
    addSlider(layout, sliderSetups[10], labelOf(sliderSetups[10]), false);
    layout->addWidget(separator(this));
    for (int i = 11; i < 15; ++i)
        addSlider(layout, sliderSetups[i], labelOf(sliderSetups[i]), false);
    layout->addSpacing(6);

    // 9. The "more" section.
    addExpanderRow(layout);
    m_moreFrame = new QFrame(this);
    QVBoxLayout* moreLayout = frameLayout(m_moreFrame);
    // Passing true also lists these 12 sliders in m_moreSliders, which decides whether a load
    // opens the section.
    for (int i = 15; i < 27; ++i)
        addSlider(moreLayout, sliderSetups[i], labelOf(sliderSetups[i]), true);
    layout->addWidget(m_moreFrame);

    // Runs after the last addSlider, when m_sliders holds all 27.
    CoSliderBox::alignSpinBoxWidths(m_sliders);
    layout->addStretch();

    // Starts with the section collapsed. Toggling a checked button hides the frame through
    // _onMoreButtonToggled; an unchecked one would emit nothing, so the frame is hidden directly.
    for (CoIconButton* button : qAsConst(m_expanderButtons)) {
        if (button->isChecked())
            button->toggle();
        else
            m_moreFrame->hide();
    }
}

// The data 0 to 3 is the stored strength and equals the index, with 0 as the blank "off" choice
// that hasChanges relies on.
QComboBox* EditorColorControls::makeAutoBox()
{
    auto* box = new QComboBox(this);
    box->addItem(QString(), 0);
    box->addItem(tr("option/low"), 1);
    box->addItem(tr("option/mid"), 2);
    box->addItem(tr("option/high"), 3);
    return box;
}

// Creates a slider from a table row, registers it in m_sliders and connects it. Registration is
// what makes it take part in saving, loading, resetting and hasChanges.
CoSliderBox* EditorColorControls::addSlider(QLayout* layout, const SliderSetup& setup, const QString& label, bool more)
{
    auto* slider = new CoSliderBox(false, this);
    slider->setSliderType(1);
    slider->setProperty("_name", QString::fromLatin1(setup.key));
    slider->setLabel(label);
    slider->setSuffix(*setup.suffix ? tr(setup.suffix) : QString());
    slider->slider()->setProperty("_style", QString::fromLatin1(setup.style));
    // The three-value range is used only when the centre lies strictly inside. Temperature with
    // 3000, 6500, 15000 takes it; "screen" with 0, 0, 100 has its centre on the minimum and gets
    // the plain range.
    if (setup.minimum < setup.centre && setup.centre < setup.maximum)
        slider->setRange(setup.minimum, setup.centre, setup.maximum);
    else
        slider->setRange(setup.minimum, setup.maximum);
    slider->setValue(setup.defaultValue);
    slider->setDefaultValue(setup.defaultValue);
    // The layout moves the slider to the widget it manages, so one added to a frame's layout is
    // hidden and shown with that frame although it was created with this widget as parent.
    layout->addWidget(slider);
    m_sliders.append(slider);
    if (more)
        m_moreSliders.append(slider);
    // Connected last, so setting the initial value doesn't emit parameterChanged.
    connect(slider, &CoSliderBox::valueChanged, this, &EditorColorControls::onParameterChanged);
    return slider;
}

// Adds the arrow button and its text. The arrow alone holds the checked state.
void EditorColorControls::addExpanderRow(QLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* button = new CoIconButton(QStringLiteral("common_expand"), this);
    button->setCheckable(true);
    button->setProperty("_style", QStringLiteral("minIcon"));
    auto* label = new CoIconButton(this);
    label->setProperty("_fontSize", QStringLiteral("small"));
    label->setProperty("_style", QStringLiteral("minIcon"));
    label->setText(tr("more"));
    row->addWidget(button);
    row->addWidget(label);
    row->addStretch();
    // A click on the text toggles the arrow, so both take the same path through toggled.
    connect(label, &QAbstractButton::clicked, button, &QAbstractButton::toggle);
    connect(button, &QAbstractButton::toggled, this, &EditorColorControls::_onMoreButtonToggled);
    // Appended as a pair: _onMoreButtonToggled finds the text by the index of its button.
    m_expanderButtons.append(button);
    m_expanderLabels.append(label);
    // QLayout has no addLayout, hence the cast; the row is placed only in a box layout.
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        box->addLayout(row);
}

// Searches by the exact parameter key, such as "hue" or "hdr/drago", and returns null for an
// unknown one.
CoSliderBox* EditorColorControls::slider(const QString& key) const
{
    for (CoSliderBox* slider : m_sliders) {
        if (slider->property("_name").toString() == key)
            return slider;
    }
    return nullptr;
}

void EditorColorControls::updateSkinFrame()
{
    m_skinFrame->setVisible(m_hdrBox->isChecked() || m_magicBox->isChecked());
}

// Acts on the sender, then reports the change. A direct call without a sender skips the branches
// and only emits.
void EditorColorControls::onParameterChanged()
{
    QObject* source = sender();
    if (source == m_hdrBox) {
        m_hdrFrame->setVisible(m_hdrBox->isChecked());
        updateSkinFrame();
    } else if (source == m_magicBox) {
        m_magicFrame->setVisible(m_magicBox->isChecked());
        updateSkinFrame();
    } else if (source == m_magicDarkSlider) {
        // Moving the dark slider carries the bright one along at the kept distance. With dark 50
        // and bright 30 the offset is 20, so dark 70 gives bright 50, and dark 10 gives -10,
        // clamped to 0. The blocker keeps that clamped value from coming back here and replacing
        // the offset, so dark 70 gives bright 50 again.
        const QSignalBlocker blocker(m_magicBrightSlider);
        m_magicBrightSlider->setValue(std::clamp(m_magicDarkSlider->intValue() - m_magicOffset, 0, 100));
    } else if (source == m_magicBrightSlider) {
        // Moving the bright slider alone sets a new distance, which later moves of the dark one
        // keep.
        m_magicOffset = m_magicDarkSlider->intValue() - m_magicBrightSlider->intValue();
    }
    emit parameterChanged();
}

void EditorColorControls::_onMoreButtonToggled(bool checked)
{
    // Without a matching sender the index is -1, and only the frame follows checked.
    const int index = m_expanderButtons.indexOf(qobject_cast<CoIconButton*>(sender()));
    if (index >= 0 && index < m_expanderLabels.size())
        m_expanderLabels.at(index)->setText(checked ? tr("less") : tr("more"));
    m_moreFrame->setVisible(checked);
}

// Writes the complete state, including the sliders of a pass that is switched off, so their
// positions survive saving and loading. The base image size is added only when the action is not
// built for applying.
ActionProperty EditorColorControls::actionProperty(bool forApply, const QSize& baseImageSize) const
{
    QVariantMap p;
    p.insert(QStringLiteral("mode"), QStringLiteral("Color"));
    if (!forApply)
        p.insert(QStringLiteral("baseImageSize"), baseImageSize);
    p.insert(QStringLiteral("colorFilter"),
             m_presetBox->currentIndex() >= 0 ? m_presetBox->currentData().toString() : QString());
    p.insert(QStringLiteral("negative"), m_negativeBox->isChecked());
    // A box without a selection has index -1 and is written as 0, the off strength.
    p.insert(QStringLiteral("autoColor"), m_autoColorBox->currentIndex() >= 0 ? m_autoColorBox->currentData().toInt() : 0);
    p.insert(QStringLiteral("autoLevel"), m_autoLevelBox->currentIndex() >= 0 ? m_autoLevelBox->currentData().toInt() : 0);
    p.insert(QStringLiteral("autoContrast"),
             m_autoContrastBox->currentIndex() >= 0 ? m_autoContrastBox->currentData().toInt() : 0);
    p.insert(QStringLiteral("hdr"), m_hdrBox->isChecked());
    p.insert(QStringLiteral("magiccolor"), m_magicBox->isChecked());
    p.insert(QStringLiteral("skintones"), m_skinToneBox->isChecked());
    // Keys with a slash, such as "hdr/ldrtonemap", are plain flat keys of the map and not nested
    // maps.
    for (const CoSliderBox* slider : m_sliders)
        p.insert(slider->property("_name").toString(), slider->intValue());
    // The parameters sit two levels down: the action's "filterList" holds one entry, whose
    // "parameters" is the map built above. loadActionProperty expects the same nesting.
    const QVariantMap entry{{QStringLiteral("id"), QStringLiteral("Color")}, {QStringLiteral("parameters"), p}};
    ActionProperty action(QStringLiteral("Color"),
                          QVariantMap{{QStringLiteral("filterList"), QVariantList{entry}}});
    action.setText(tr("color/color"));
    return action;
}

// Has three outcomes. An action with a "Color" entry is loaded from the first such entry; an
// action without parameters, or useGiven false, resets the controls to their defaults; an action
// with parameters but no "Color" entry leaves the controls as they are.
void EditorColorControls::loadActionProperty(bool useGiven, const ActionProperty& property)
{
    const ActionProperty action = useGiven ? property : ActionProperty();
    // With the children's signals held back, onParameterChanged doesn't run for each setter, so
    // the frames' visibility and the magic offset are set by hand below.
    blockChildSignals(this, true);
    const QVariantMap parameters = action.parameters();
    if (!parameters.isEmpty()) {
        QVariantMap p;
        bool found = false;
        for (const QVariant& value : parameters.value(QStringLiteral("filterList")).toList()) {
            const QVariantMap entry = value.toMap();
            if (entry.value(QStringLiteral("id")).toString() == QLatin1String("Color")) {
                p = entry.value(QStringLiteral("parameters")).toMap();
                found = true;
                break;
            }
        }
        if (found) {
            m_presetBox->setCurrentIndex(m_presetBox->findData(p.value(QStringLiteral("colorFilter")).toString()));
            m_negativeBox->setChecked(p.value(QStringLiteral("negative")).toBool());
            // An unknown strength, say 5, makes findData return -1 and clears the selection, which
            // actionProperty then writes as 0.
            m_autoColorBox->setCurrentIndex(m_autoColorBox->findData(p.value(QStringLiteral("autoColor")).toInt()));
            m_autoLevelBox->setCurrentIndex(m_autoLevelBox->findData(p.value(QStringLiteral("autoLevel")).toInt()));
            m_autoContrastBox->setCurrentIndex(
                m_autoContrastBox->findData(p.value(QStringLiteral("autoContrast")).toInt()));
            const bool hdr = p.value(QStringLiteral("hdr")).toBool();
            const bool magic = p.value(QStringLiteral("magiccolor")).toBool();
            m_hdrBox->setChecked(hdr);
            m_hdrFrame->setVisible(hdr);
            m_magicBox->setChecked(magic);
            m_magicFrame->setVisible(magic);
            m_skinToneBox->setChecked(p.value(QStringLiteral("skintones")).toBool());
            // Same rule as updateSkinFrame, taken from the values just loaded.
            m_skinFrame->setVisible(hdr || magic);
            for (CoSliderBox* slider : qAsConst(m_sliders)) {
                // A key the map lacks loads the slider's default: reading it as 0 would turn an
                // older or partial map's temperature into the 3000 K end of the scale.
                const QString key = slider->property("_name").toString();
                const QVariant value = p.value(key);
                slider->setValue(value.isValid() ? value.toInt() : slider->defaultValue());
            }
        }
    } else {
        m_presetBox->setCurrentIndex(0);
        m_negativeBox->setChecked(false);
        m_autoColorBox->setCurrentIndex(0);
        m_autoLevelBox->setCurrentIndex(0);
        m_autoContrastBox->setCurrentIndex(0);
        m_hdrBox->setChecked(false);
        m_hdrFrame->hide();
        m_magicBox->setChecked(false);
        m_magicFrame->hide();
        // A reset switches skin-tone protection on, while its frame stays hidden until a pass is
        // chosen.
        m_skinToneBox->setChecked(true);
        m_skinFrame->hide();
        for (CoSliderBox* slider : qAsConst(m_sliders))
            slider->setValue(slider->defaultValue());
    }
    // Takes over the loaded distance, so the next move of the dark slider keeps it: dark 80 and
    // bright 60 give 20.
    m_magicOffset = m_magicDarkSlider->intValue() - m_magicBrightSlider->intValue();
    blockChildSignals(this, false);
    // Must follow the unblocking, because toggling the arrow reaches the frame and the text
    // through its signal. One "more" slider off its default opens the section, otherwise it
    // closes; -1 addresses all expanders.
    setExpanded(std::any_of(m_moreSliders.cbegin(), m_moreSliders.cend(), awayFromDefault), -1);
}

// Tells whether the controls would alter the picture. HDR counts as soon as it is checked, even
// with its sliders at their defaults.
bool EditorColorControls::hasChanges() const
{
    if (m_presetBox->currentIndex() > 0 || m_negativeBox->isChecked() || m_autoColorBox->currentIndex() > 0 ||
        m_autoLevelBox->currentIndex() > 0 || m_autoContrastBox->currentIndex() > 0 || m_hdrBox->isChecked())
        return true;
    // Magic colour counts only with both sliders above 0: 50 and 50 is a change, 50 and 0 is not.
    if (m_magicBox->isChecked() && m_magicDarkSlider->intValue() > 0 && m_magicBrightSlider->intValue() > 0)
        return true;
    for (const CoSliderBox* slider : m_sliders) {
        // The sliders of the two passes are skipped, since their passes were judged above. An HDR
        // slider at 80 with HDR unchecked is therefore no change.
        if (slider == m_hdrToneSlider || slider == m_hdrVibranceSlider || slider == m_magicDarkSlider ||
            slider == m_magicBrightSlider)
            continue;
        if (awayFromDefault(slider))
            return true;
    }
    return false;
}

void EditorColorControls::setExpanded(bool expanded, int index)
{
    // An index past the end is ignored; a negative one passes and means all buttons.
    if (index >= m_expanderButtons.size())
        return;
    QList<CoIconButton*> buttons = m_expanderButtons;
    if (index >= 0)
        buttons = {m_expanderButtons.at(index)};
    for (CoIconButton* button : buttons) {
        // A button already in the wanted state would emit nothing, so the frame is set directly.
        // Otherwise toggle does it through _onMoreButtonToggled, which also swaps the text.
        if (button->isChecked() == expanded)
            m_moreFrame->setVisible(expanded);
        else
            button->toggle();
    }
}

// Drops "useCache" and rewrites "filterList" as a list, so the key exists afterwards, with an
// empty list if it was absent. The property is changed in place.
void EditorColorControls::removeCacheFlag(ActionProperty& property)
{
    QVariantMap parameters = property.parameters();
    parameters.remove(QStringLiteral("useCache"));
    parameters.insert(QStringLiteral("filterList"), parameters.value(QStringLiteral("filterList")).toList());
    property.setParameters(parameters);
}
