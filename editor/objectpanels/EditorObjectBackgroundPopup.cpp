/*
 * Fills a popup's controls from one object and writes each edit back to that object while the
 * popup is open. The constructor saves the object's state before any control can change it, sets
 * the controls, connects them, and works out the restore button last. Margins and the text switch
 * go straight to the object, while the brush leaves by signal and is never written here. The
 * restore button is judged by what the controls show, so code that changes the object must bring
 * the controls in line before calling updateRestoreButton.
 */
#include "editor/objectpanels/EditorObjectBackgroundPopup.h"

#include "common/pickers/CoBrushButton.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>

namespace {

// Margin in percent that the restore button writes to all four sides and that updateRestoreButton
// compares them with.
const int kDefaultMargin = 20;

} // namespace

EditorObjectBackgroundPopup::EditorObjectBackgroundPopup(EditorObjectItem* item, QWidget* parent)
    : CoPopup(parent, Qt::Popup)
    , m_item(item)
{
    setCloseButtonVisible(false);
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 4);

    // Both copies must be taken before the controls are connected, because onRejected plays them
    // back as the opening state.
    m_savedState = item->saveBaseProperties(0);
    m_savedBrush = item->backgroundBrush();
    // The class name must match exactly, so a subclass with its own meta-object does not count as
    // text. The casts to EditorObjectTextItem in this class rely on this flag.
    m_isText = qstrcmp(item->metaObject()->className(), EditorObjectTextItem::staticMetaObject.className()) == 0;
    // Text may pull its box inside the letters.
    const double min = m_isText ? -50 : 0;
    const std::vector<double> stops = m_isText ? std::vector<double>{0, 20, 50} : std::vector<double>{20, 50};

    // One table entry makes one grid row, in table order from 0 to 4. The box field is the address
    // of a member pointer, so the loop can store each new slider in its member.
    struct Row {
        const char* icon;
        const char* label;
        CoSliderBox** box;
        int value;
    };
    const Row rows[] = {
        {"editor_margin_nsew", "margin", &m_marginBox, 0},
        {"editor_margin_top", "option/margin.top", &m_topBox, item->marginTop()},
        {"editor_margin_bottom", "option/margin.bottom", &m_bottomBox, item->marginBottom()},
        {"editor_margin_left", "option/margin.left", &m_leftBox, item->marginLeft()},
        {"editor_margin_right", "option/margin.right", &m_rightBox, item->marginRight()},
    };
    int at = 0;
    for (const Row& row : rows) {
        auto* icon = new CoIconButton(QLatin1String(row.icon), content);
        icon->setStateOption(2);
        icon->setProperty("_style", QStringLiteral("minIcon"));
        auto* box = new CoSliderBox(false, content);
        box->setSliderType(CoSlider::Bar);
        box->setLabel(tr(row.label) + QStringLiteral(" (%)"));
        box->setRange(min, stops, 100);
        box->setTracking(true);
        box->setValue(row.value);
        grid->addWidget(icon, at, 0);
        grid->addWidget(box, at, 1);
        // Connected after setValue, because onValueChanged ends in updateRestoreButton, which
        // reads a check box and a brush button that are not created yet.
        connect(box, &CoSliderBox::valueChanged, this, &EditorObjectBackgroundPopup::onValueChanged);
        *row.box = box;
        ++at;
    }
    // The common slider shows a value only if all sides agree: four margins of 20 show 20, while
    // 20, 20, 20 and 30 leave it at 0.
    if (item->marginTop() == item->marginBottom() && item->marginTop() == item->marginLeft()
        && item->marginTop() == item->marginRight()) {
        // This slider is already connected, and a signal now would reach updateRestoreButton too
        // early.
        const QSignalBlocker block(m_marginBox);
        m_marginBox->setValue(item->marginTop());
    }
    grid->setRowMinimumHeight(5, 4);

    // Created for every object and only hidden for non-text ones, so updateRestoreButton can read
    // it without a null check; hidden, it stays unchecked.
    m_transparentBox = new QCheckBox(tr("filteroption/transparenttext"), content);
    grid->addWidget(m_transparentBox, 6, 0, 1, 2);
    if (m_isText) {
        m_transparentBox->setChecked(static_cast<EditorObjectTextItem*>(item)->isTransparentText());
        // QCheckBox::clicked comes from the user and not from setChecked, so setting the box in
        // code does not come back here.
        connect(m_transparentBox, &QCheckBox::clicked, this, &EditorObjectBackgroundPopup::onValueChanged);
    } else {
        m_transparentBox->hide();
    }

    m_brushButton = new CoBrushButton(content);
    m_brushButton->setOpacityEnabled(true, 3);
    m_brushButton->setTracking(true);
    m_brushButton->setBrush(item->backgroundBrush());
    m_brushButton->addPopupToHide(this);
    grid->addWidget(m_brushButton, 0, 3, 2, 2);
    connect(m_brushButton, &CoBrushButton::brushChanged, this, &EditorObjectBackgroundPopup::onBrushChanged);

    m_buttonBox = new QDialogButtonBox(content);
    m_buttonBox->setObjectName(QStringLiteral("bottom"));
    m_restoreButton = new CoIconButton(content);
    m_restoreButton->setText(tr("restoredefaults.short"));
    auto* ok = new CoIconButton(content);
    ok->setText(tr("ok"));
    auto* cancel = new CoIconButton(content);
    cancel->setText(tr("cancel"));
    // A button with ResetRole triggers neither accepted nor rejected, so it needs its own
    // connection below.
    m_buttonBox->addButton(m_restoreButton, QDialogButtonBox::ResetRole);
    m_buttonBox->addButton(ok, QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(cancel, QDialogButtonBox::RejectRole);
    grid->addWidget(m_buttonBox, 7, 0, 1, 5);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &CoPopup::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &CoPopup::reject);
    connect(m_restoreButton, &CoIconButton::clicked, this, &EditorObjectBackgroundPopup::onRestoreButtonClicked);

    setContentWidget(content);
    connect(this, &CoPopup::rejected, this, &EditorObjectBackgroundPopup::onRejected);
    connect(this, &CoPopup::accepted, this, &EditorObjectBackgroundPopup::onAccepted);
    updateRestoreButton();
}

// Shared by the five sliders and the check box; sender() tells which one moved. Slider values are
// cut toward zero, so 12.7 is stored as 12. Moving a single side leaves the common slider at its
// last value.
void EditorObjectBackgroundPopup::onValueChanged()
{
    QObject* from = sender();
    if (from == m_marginBox) {
        // Keeps the side sliders from calling this slot again, one by one, while they follow the
        // common one.
        const ChildSignalBlocker block(this);
        const int v = int(m_marginBox->value());
        for (CoSliderBox* box : sideBoxes())
            box->setValue(v);
        m_item->setMarginLeft(v);
        m_item->setMarginTop(v);
        m_item->setMarginRight(v);
        m_item->setMarginBottom(v);
    } else if (from == m_topBox) {
        m_item->setMarginTop(int(m_topBox->value()));
    } else if (from == m_bottomBox) {
        m_item->setMarginBottom(int(m_bottomBox->value()));
    } else if (from == m_leftBox) {
        m_item->setMarginLeft(int(m_leftBox->value()));
    } else if (from == m_rightBox) {
        m_item->setMarginRight(int(m_rightBox->value()));
    } else if (from == m_transparentBox && m_isText) {
        static_cast<EditorObjectTextItem*>(m_item)->setTransparentText(m_transparentBox->isChecked());
    }
    m_item->update();
    updateRestoreButton();
}

// Every edit has already reached the object or gone out by signal, so accepting has nothing left
// to write.
void EditorObjectBackgroundPopup::onAccepted()
{
}

// The saved brush goes back by the same signal that carried the changes, and is sent even if the
// brush was never touched.
void EditorObjectBackgroundPopup::onRejected()
{
    emit requestBrushChanged(m_savedBrush);
    m_item->loadBaseProperties(m_savedState, 0);
}

// Goes to fixed defaults, not to the opening state. The saved copies stay as they are, so Cancel
// still undoes a restore.
void EditorObjectBackgroundPopup::onRestoreButtonClicked()
{
    {
        const ChildSignalBlocker block(this);
        m_marginBox->setValue(kDefaultMargin);
        for (CoSliderBox* box : sideBoxes())
            box->setValue(kDefaultMargin);
        m_item->setMarginLeft(kDefaultMargin);
        m_item->setMarginTop(kDefaultMargin);
        m_item->setMarginRight(kDefaultMargin);
        m_item->setMarginBottom(kDefaultMargin);
        if (m_isText) {
            m_transparentBox->setChecked(false);
            static_cast<EditorObjectTextItem*>(m_item)->setTransparentText(false);
        }
        // Only the opacity is reset; the rest of the brush stays as chosen.
        CoBrush brush = m_brushButton->brush();
        brush.setOpacity(255);
        m_brushButton->setBrush(brush);
        // Sent by hand, because the child signals are blocked while the button takes the new
        // brush.
        emit requestBrushChanged(brush);
    }
    m_item->update();
    updateRestoreButton();
}

void EditorObjectBackgroundPopup::onBrushChanged(CoBrush brush)
{
    emit requestBrushChanged(brush);
    updateRestoreButton();
}

// The common slider is left out, since the four sides carry the real margins. One side at 21, an
// opacity of 254 or a checked switch is enough to enable the button.
void EditorObjectBackgroundPopup::updateRestoreButton()
{
    bool atDefaults = !m_transparentBox->isChecked() && m_brushButton->brush().opacity() == 255;
    for (CoSliderBox* box : sideBoxes())
        atDefaults = atDefaults && int(box->value()) == kDefaultMargin;
    m_restoreButton->setEnabled(!atDefaults);
}
