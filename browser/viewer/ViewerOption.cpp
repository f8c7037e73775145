/*
 * Builds the viewer's options panel and translates between its widgets and plain values. The
 * constructor creates six titled groups, the setters put values into their widgets, and the slots
 * read the widgets back and emit the new value. Check boxes and radio buttons report through
 * clicked, which setChecked does not fire, so filling them is silent; the two fit boxes report
 * through currentIndexChanged, which also fires when code moves them. setMode then decides which
 * of the background, full-screen and loupe groups can be seen. Nothing is stored here.
 */
#include "browser/viewer/ViewerOption.h"

#include "browser/explorer/BackgroundStyleWidget.h"
#include "browser/zoomview/ImageZoomView.h"

#include "common/pickers/WheelEventEater.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A negative spacing leaves the layout at the style's own spacing, while 0 really packs the rows
// together; the background group passes -1 for that reason.
QGroupBox* groupBox(const QString& title, QWidget* parent, int spacing)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 6, 6, 6);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return group;
}

} // namespace

ViewerOption::ViewerOption(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);

    // Thumbnails.
    m_thumbnailGroup = groupBox(tr("viewer/thumbnails"), this, 2);
    m_fillBox = new QCheckBox(tr("zoom/fill"), m_thumbnailGroup);
    m_fileNameBox = new QCheckBox(tr("vieweroption/showfilename"), m_thumbnailGroup);
    m_numberBox = new QCheckBox(tr("vieweroption/shownumber"), m_thumbnailGroup);
    m_borderBox = new QCheckBox(tr("vieweroption/showborder"), m_thumbnailGroup);
    m_gpsBadgeBox = new QCheckBox(tr("vieweroption/showgpsbadge"), m_thumbnailGroup);
    m_rotateBox = new QCheckBox(tr("vieweroption/rotate"), m_thumbnailGroup);
    m_spacingBox = new QCheckBox(tr("spacing"), m_thumbnailGroup);
    // The list drives both the layout and the connections below, so a box left out of it would be
    // neither placed nor reported.
    m_thumbnailBoxes = {m_fillBox, m_fileNameBox, m_numberBox, m_borderBox, m_gpsBadgeBox, m_rotateBox, m_spacingBox};
    for (QCheckBox* box : qAsConst(m_thumbnailBoxes)) {
        m_thumbnailGroup->layout()->addWidget(box);
        connect(box, &QAbstractButton::clicked, this, &ViewerOption::onCheckBoxClicked);
    }
    layout->addWidget(m_thumbnailGroup);

    // Transition effect: one button per effect the picture view knows.
    m_effectGroup = groupBox(tr("transitioneffect/title"), this, 0);
    m_effectButtons = new QButtonGroup(this);
    const QStringList effects = ImageZoomView::transitionEffects();
    for (const QString& effect : effects) {
        // The title is looked up at run time from a composed key. translate() takes a plain C
        // string, so the bytes are held in a variable that outlives the call.
        const QByteArray key = QStringLiteral("transitioneffect/%1").arg(effect).toUtf8();
        auto* button = new QRadioButton(QCoreApplication::translate("ViewerOption", key.constData()), m_effectGroup);
        // The untranslated effect name travels with the button; setEffect matches on it and the
        // click slot emits it, so neither depends on the shown title.
        button->setProperty("_effect", effect);
        m_effectButtons->addButton(button);
        m_effectGroup->layout()->addWidget(button);
    }
    connect(m_effectButtons, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &ViewerOption::onEffectRadioButtonClicked);
    layout->addWidget(m_effectGroup);

    // Slideshow speed.
    m_slideshowGroup = groupBox(tr("slideshow/slideshow"), this, 0);
    m_speedButtons = new QButtonGroup(this);
    m_fastButton = new QRadioButton(tr("slideshow/speed_fast"), m_slideshowGroup);
    m_normalButton = new QRadioButton(tr("slideshow/speed_normal"), m_slideshowGroup);
    m_slowButton = new QRadioButton(tr("slideshow/speed_slow"), m_slideshowGroup);
    for (QRadioButton* button : {m_fastButton, m_normalButton, m_slowButton}) {
        m_speedButtons->addButton(button);
        m_slideshowGroup->layout()->addWidget(button);
    }
    connect(m_speedButtons, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &ViewerOption::onSpeedRadioButtonClicked);
    layout->addWidget(m_slideshowGroup);

    // Grid background.
    m_backgroundGroup = groupBox(tr("background"), this, -1);
    m_backgroundPicker = new BackgroundStyleWidget(m_backgroundGroup);
    m_backgroundGroup->layout()->addWidget(m_backgroundPicker);
    // Signal connected to signal: the picker's choice leaves the panel unchanged, with no slot in
    // between.
    connect(m_backgroundPicker, &BackgroundStyleWidget::backgroundStyleChanged, this,
            &ViewerOption::backgroundStyleChanged);
    layout->addWidget(m_backgroundGroup);

    // Full screen.
    m_fullScreenGroup = groupBox(tr("viewer/fullscreen"), this, 8);
    m_fullScreenInfoBox = new QCheckBox(tr("vieweroption/showfiledescription"), m_fullScreenGroup);
    m_fullScreenGroup->layout()->addWidget(m_fullScreenInfoBox);
    connect(m_fullScreenInfoBox, &QAbstractButton::clicked, this, &ViewerOption::onFullScreenInfoCheckBoxClicked);
    m_fullScreenFitBox = buildFitRow(m_fullScreenGroup, m_fullScreenGroup->layout());
    m_fullScreenBackgroundPicker = new BackgroundStyleWidget(m_fullScreenGroup);
    m_fullScreenGroup->layout()->addWidget(m_fullScreenBackgroundPicker);
    connect(m_fullScreenBackgroundPicker, &BackgroundStyleWidget::backgroundStyleChanged, this,
            &ViewerOption::fullScreenBackgroundStyleChanged);
    layout->addWidget(m_fullScreenGroup);

    // Loupe view.
    m_loupeGroup = groupBox(tr("viewer/loupeview"), this, 8);
    m_loupeFitBox = buildFitRow(m_loupeGroup, m_loupeGroup->layout());
    m_loupeBackgroundPicker = new BackgroundStyleWidget(m_loupeGroup);
    m_loupeGroup->layout()->addWidget(m_loupeBackgroundPicker);
    connect(m_loupeBackgroundPicker, &BackgroundStyleWidget::backgroundStyleChanged, this,
            &ViewerOption::loupeViewBackgroundStyleChanged);
    layout->addWidget(m_loupeGroup);
}

// Builds the label and fit box used in both the full-screen and the loupe group. The row order
// carries meaning: index 0 is the default fit and index 1 the one without enlargement, as
// setFitDontEnlarge and onComboBoxChanged assume. The layout passed in must be a QVBoxLayout,
// because it is cast without a check.
QComboBox* ViewerOption::buildFitRow(QWidget* parent, QLayout* into)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // A doubled ampersand is the escape that button and menu titles need. A QLabel without a buddy
    // shows the text as written, so the pair is folded into one.
    auto* label = new QLabel(tr("zoom/fitandfill").replace(QLatin1String("&&"), QLatin1String("&")), parent);
    label->setProperty("_fontSize", QStringLiteral("semi-small"));
    auto* box = new QComboBox(parent);
    box->addItem(tr("default"));
    box->addItem(tr("resize/noenlargement"));
    box->setMaxVisibleItems(20);
    box->setCurrentIndex(0);
    // The mouse wheel scrolls the popup around the box instead of changing it.
    WheelEventEater::instance()->attachComboBox(box);
    row->addWidget(label);
    row->addWidget(box, 1);
    static_cast<QVBoxLayout*>(into)->addLayout(row);
    // Connected after the entries are added and the index is set, since adding the first entry
    // already changes the current index.
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ViewerOption::onComboBoxChanged);
    return box;
}

void ViewerOption::setIconStyle(const StyleResource::IconStyle& style)
{
    m_fillBox->setChecked(style.fill);
    m_fileNameBox->setChecked(style.filename);
    m_numberBox->setChecked(style.numbering);
    m_borderBox->setChecked(style.frame);
    m_gpsBadgeBox->setChecked(style.gpsbadge);
    m_rotateBox->setChecked(style.rotate);
    m_spacingBox->setChecked(style.spacing);
}

void ViewerOption::setBackgroundStyle(const QString& style)
{
    m_backgroundPicker->setCurrentStyle(style);
}

// Checking one button releases the others, because a QButtonGroup is exclusive by default. A name
// that matches no button, including an empty one, selects the first effect.
void ViewerOption::setEffect(const QString& effect)
{
    const QList<QAbstractButton*> buttons = m_effectButtons->buttons();
    for (QAbstractButton* button : buttons) {
        if (button->property("_effect").toString() == effect) {
            button->setChecked(true);
            return;
        }
    }
    if (!buttons.isEmpty())
        buttons.first()->setChecked(true);
}

// Anything but "normal" and "slow" counts as fast, so an empty string does too.
void ViewerOption::setSpeed(const QString& speed)
{
    if (speed == QLatin1String("normal"))
        m_normalButton->setChecked(true);
    else if (speed == QLatin1String("slow"))
        m_slowButton->setChecked(true);
    else
        m_fastButton->setChecked(true);
}

// Both boxes show the same setting. Each one whose index really changes emits
// fitDontEnlargeChanged: from index 0, true emits twice and false not at all. Connect to that
// signal after filling the panel.
void ViewerOption::setFitDontEnlarge(bool dontEnlarge)
{
    m_fullScreenFitBox->setCurrentIndex(dontEnlarge ? 1 : 0);
    m_loupeFitBox->setCurrentIndex(dontEnlarge ? 1 : 0);
}

void ViewerOption::setFullScreenShowInfo(bool show)
{
    m_fullScreenInfoBox->setChecked(show);
}

void ViewerOption::setFullScreenBackgroundStyle(const QString& style)
{
    m_fullScreenBackgroundPicker->setCurrentStyle(style);
}

void ViewerOption::setLoupeViewBackgroundStyle(const QString& style)
{
    m_loupeBackgroundPicker->setCurrentStyle(style);
}

// Switches only the last three groups; thumbnails, effect and slideshow speed stay as they are in
// each mode. In mode 1 the background group is visible but disabled. An unknown mode disables it
// too and leaves the visibility alone.
void ViewerOption::setMode(int mode)
{
    // Only the grid has a background of its own to choose.
    m_backgroundGroup->setEnabled(mode == 0);
    switch (mode) {
    case 0:
    case 1:
        m_backgroundGroup->setVisible(true);
        m_fullScreenGroup->setVisible(false);
        m_loupeGroup->setVisible(false);
        break;
    case 2:
        m_backgroundGroup->setVisible(false);
        m_fullScreenGroup->setVisible(false);
        m_loupeGroup->setVisible(true);
        break;
    case 3:
        m_backgroundGroup->setVisible(false);
        m_fullScreenGroup->setVisible(true);
        m_loupeGroup->setVisible(false);
        break;
    default:
        break;
    }
}

// Sends the complete style with all seven fields, whichever box was clicked, so the receiver can
// replace its copy.
void ViewerOption::onCheckBoxClicked()
{
    StyleResource::IconStyle style;
    style.frame = m_borderBox->isChecked();
    style.rotate = m_rotateBox->isChecked();
    style.fill = m_fillBox->isChecked();
    style.spacing = m_spacingBox->isChecked();
    style.filename = m_fileNameBox->isChecked();
    style.numbering = m_numberBox->isChecked();
    style.gpsbadge = m_gpsBadgeBox->isChecked();
    emit iconStyleChanged(style);
}

void ViewerOption::onEffectRadioButtonClicked()
{
    QAbstractButton* checked = m_effectButtons->checkedButton();
    emit effectChanged(checked ? checked->property("_effect").toString() : QString());
}

// Same fallback as setSpeed: with neither normal nor slow checked, the speed is fast.
void ViewerOption::onSpeedRadioButtonClicked()
{
    if (m_normalButton->isChecked())
        emit speedChanged(QStringLiteral("normal"));
    else if (m_slowButton->isChecked())
        emit speedChanged(QStringLiteral("slow"));
    else
        emit speedChanged(QStringLiteral("fast"));
}

void ViewerOption::onFullScreenInfoCheckBoxClicked()
{
    emit fullScreenShowInfoChanged(m_fullScreenInfoBox->isChecked());
}

void ViewerOption::onComboBoxChanged(int index)
{
    emit fitDontEnlargeChanged(index == 1);
}
