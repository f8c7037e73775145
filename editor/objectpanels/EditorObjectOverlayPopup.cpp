/*
 * Edits one overlay entry, found by its key, on a set of objects at once and shows the effect
 * live. The constructor saves the objects' state, builds a page of controls per category, loads
 * the first object's values and applies them to all objects. From then on a changed control or a
 * chosen picture leads to applyToObjects, which reads the browser and the visible page anew and
 * writes the result to each object still alive. Accepting keeps the overlay and gives the shadows
 * back, while rejecting loads the saved state. The pages hold their controls under property names
 * that the building, filling, reading and resetting code must share.
 */
#include "editor/objectpanels/EditorObjectOverlayPopup.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/objectpanels/EditorObjectOverlayListWidget.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/render/EditorObjectOverlay.h"
#include "editor/objects/EditorObjectItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These names must equal those given to addPage and the category keys of the browser, because
// pages are looked up by the current category. fillPages treats a name without a branch of its own
// as the pattern page.
const char* const kPageNames[] = {"overlay", "oldphoto", "dirt", "texture", "mask", "pattern"};

// Stores the control as a dynamic property of its page, as a plain QObject pointer, which is the
// type kept asks for. A name that QWidget already declares would not work: "x" is a read-only
// property there, whereas "pattern_x" is free.
void keep(QWidget* page, const char* name, QObject* control)
{
    page->setProperty(name, QVariant::fromValue(control));
}

// Null for a missing page or an unknown name. The callers cast the result and skip a control that
// is null or of another type, so a misspelt name shows up as a control that is silently ignored.
QObject* kept(const QWidget* page, const char* name)
{
    return page ? page->property(name).value<QObject*>() : nullptr;
}

// A stored id outside the choices shows the control's own fallback.
void checkId(QButtonGroup* group, int id, int fallback)
{
    if (!group)
        return;
    QAbstractButton* button = group->button(id);
    if (!button)
        button = group->button(fallback);
    if (button)
        button->setChecked(true);
}

// Reads back the text that parameters stores from the brush. A missing value, one that is not a
// string and an empty string all mean no fill.
CoBrush fillOf(const QVariant& value)
{
    const QString text = value.type() == QVariant::String ? value.toString() : QString();
    if (text.isEmpty()) {
        CoBrush brush;
        brush.setType(CoBrush::Transparent);
        return brush;
    }
    return CoBrush(text);
}

// Reads through double, so 12.7 gives 12. The range test is written as a negation so that NaN,
// which fails both comparisons, also ends in the fallback, and the bounds keep the conversion to
// int within range.
int intOf(const QVariantMap& map, const char* key, int fallback)
{
    const QVariant value = map.value(QLatin1String(key));
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Stored values are whole numbers; anything unreadable or out of reach is the fallback.
    if (!ok || !(number > -1e9 && number < 1e9))
        return fallback;
    return int(number);
}

} // namespace

EditorObjectOverlayPopup::EditorObjectOverlayPopup(const QList<EditorObjectItem*>& objects, const QString& key,
                                                   QWidget* parent)
    : CoPopup(parent, Qt::Popup)
    , m_key(key)
{
    // Null entries are dropped here, so that m_objects, m_savedStates and m_savedShadowModes line
    // up index by index. The first object left supplies the values that the controls show.
    for (EditorObjectItem* object : objects)
        if (object)
            m_objects.append(object);
    if (!m_objects.isEmpty())
        m_reference = m_objects.first();

    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(0);
    grid->setColumnStretch(1, 1);
    setCloseButtonVisible(false);

    // The state is taken before the shadow is switched off, so what onRejected loads dates from
    // before the popup touched the object. The shadow mode is kept apart as well, because
    // onAccepted has to bring it back without undoing the overlay. Long shadows stay on.
    for (const QPointer<EditorObjectItem>& object : m_objects) {
        m_savedStates.append(object->saveBaseProperties(0));
        m_savedShadowModes.append(object->shadowMode());
        // Drop and outer shadows would be rebuilt on every change: they are off while open.
        if (object->shadowMode() != EditorObjectVariables::LongShadow)
            object->setShadowType(EditorObjectVariables::NoShadow);
    }

    // Created before the pages, since applyToObjects and parameters ask the browser for the
    // current category.
    m_browser = new EditorObjectOverlayListWidget(content);
    grid->addWidget(m_browser, 0, 0);
    connect(m_browser, &EditorObjectOverlayListWidget::fileSelected, this, &EditorObjectOverlayPopup::onFileSelected);

    QWidget* area = m_browser->controlsWidget();
    // addPage puts each page into area's layout, so the layout has to be there before the first
    // page is built.
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    buildOverlayPage(area);
    buildOldphotoPage(area);
    buildDirtPage(area);
    buildTexturePage(area);
    buildMaskPage(area);
    buildPatternPage(area);

    fillPages();

    // Selects the stored picture. If the entry has no type, the browser looks for the category by
    // the path instead.
    if (m_reference) {
        const EditorObjectOverlay& entry = m_reference->overlayStack().item(m_key);
        m_browser->selectOverlay(entry.path(), entry.type());
    }

    m_buttonBox = new QDialogButtonBox(content);
    m_buttonBox->setObjectName(QStringLiteral("bottom"));
    // Starts disabled, and updateResetButton at the end of the constructor enables it if a picture
    // is chosen.
    auto* reset = new CoIconButton(m_buttonBox);
    reset->setText(tr("reset"));
    reset->setEnabled(false);
    auto* ok = new CoIconButton(m_buttonBox);
    ok->setText(tr("ok"));
    auto* cancel = new CoIconButton(m_buttonBox);
    cancel->setText(tr("cancel"));
    m_buttonBox->addButton(reset, QDialogButtonBox::ResetRole);
    m_buttonBox->addButton(ok, QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &CoPopup::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &CoPopup::reject);
    // The button box has no signal of its own for the reset role, unlike accept and reject, so the
    // button is connected directly.
    connect(reset, &CoIconButton::clicked, this, &EditorObjectOverlayPopup::onRestore);
    grid->addWidget(m_buttonBox, 1, 0);

    content->setFixedHeight(540);
    setContentWidget(content);

    // Before any connection of the opener, so these run first.
    connect(this, &CoPopup::rejected, this, &EditorObjectOverlayPopup::onRejected);
    connect(this, &CoPopup::accepted, this, &EditorObjectOverlayPopup::onAccepted);

    // Writes the first object's overlay to all the objects as soon as the popup opens, even if
    // they differed before, and shows the page of the current category. Rejecting takes this back.
    applyToObjects();
    updateResetButton();
}

EditorObjectOverlayPopup::~EditorObjectOverlayPopup() = default;

// Null for a name without a page, including the empty name that the browser returns when no
// category is checked.
QWidget* EditorObjectOverlayPopup::page(const QString& name) const
{
    return qobject_cast<QWidget*>(m_pages.value(name).value<QObject*>());
}

QObject* EditorObjectOverlayPopup::controlObject(const QString& pageName, const char* name) const
{
    return kept(page(pageName), name);
}

// An object destroyed while the popup is open turns its QPointer null and is left out here.
// m_objects itself keeps the empty slot, because removing it would shift the later objects against
// their saved states.
QList<EditorObjectItem*> EditorObjectOverlayPopup::liveObjects() const
{
    QList<EditorObjectItem*> live;
    for (const QPointer<EditorObjectItem>& object : m_objects)
        if (object)
            live.append(object);
    return live;
}

QWidget* EditorObjectOverlayPopup::addPage(QWidget* area, const QString& name)
{
    auto* page = new QWidget(area);
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    // The pointer is stored as QObject*, the exact type that page asks the variant for.
    m_pages.insert(name, QVariant::fromValue(static_cast<QObject*>(page)));
    area->layout()->addWidget(page);
    return page;
}

namespace {

// Adds a labelled slider and registers it under name. The page must come from addPage, whose grid
// layout the cast relies on. The new value is not passed to changed, because parameters reads all
// controls afresh.
CoSliderBox* addSlider(QWidget* page, int row, const QString& label, const char* name, double min, double mid,
                       double max, QObject* receiver, const std::function<void()>& changed)
{
    auto* grid = static_cast<QGridLayout*>(page->layout());
    grid->addWidget(new QLabel(label, page), row, 0);
    auto* slider = new CoSliderBox(false, page);
    slider->setRange(min, mid, max);
    grid->addWidget(slider, row, 1);
    keep(page, name, slider);
    QObject::connect(slider, &CoSliderBox::valueChanged, receiver, [changed](double) { changed(); });
    return slider;
}

QButtonGroup* addScaleChoice(QWidget* page, int row, QObject* receiver, const std::function<void()>& changed,
                             bool stretch)
{
    auto* grid = static_cast<QGridLayout*>(page->layout());
    grid->addWidget(new QLabel(QObject::tr("scale"), page), row, 0);
    auto* holder = new QWidget(page);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* group = new QButtonGroup(page);
    const char* const texts[] = {"resize/fittocanvas.short", "resize/fittoobject.short", "zoom/stretch"};
    const char* const tips[] = {"resize/fittocanvas", "resize/fittoobject", nullptr};
    // The button ids are the stored "fit" values: 0 fits to the canvas, 1 fits to the object and 2
    // stretches. Reordering the texts would change the meaning of stored overlays and of the ids
    // presetMaskFit sets.
    for (int id = 0; id < 3; ++id) {
        auto* button = new QRadioButton(QObject::tr(texts[id]), holder);
        if (tips[id])
            button->setToolTip(QObject::tr(tips[id]));
        group->addButton(button, id);
        layout->addWidget(button);
    }
    if (stretch)
        layout->addStretch();
    grid->addWidget(holder, row, 1);
    keep(page, "fit", group);
    // idClicked answers to the user only, so checkId can set a button without applying anything.
    QObject::connect(group, &QButtonGroup::idClicked, receiver, [changed](int) { changed(); });
    return group;
}

// spacing is the width of a slider's spin box area on the same page, left free to the right of the
// button. The popup is both the receiver of the change and the window handed to addPopupToHide.
CoBrushButton* addFill(QWidget* page, int row, int spacing, CoPopup* popup, const std::function<void()>& changed)
{
    auto* grid = static_cast<QGridLayout*>(page->layout());
    grid->addWidget(new QLabel(QObject::tr("color/color"), page), row, 0);
    auto* line = new QHBoxLayout;
    auto* button = new CoBrushButton(page);
    button->setTransparentEnabled(true);
    button->setTracking(true);
    button->addPopupToHide(popup);
    line->addWidget(button);
    line->addSpacing(spacing);
    grid->addLayout(line, row, 1);
    keep(page, "background", button);
    QObject::connect(button, &CoBrushButton::brushChanged, popup, [changed](const CoBrush&) { changed(); });
    return button;
}

QCheckBox* addCheck(QWidget* page, int row, const QString& text, const char* name,
                    const std::function<void()>& changed, QObject* receiver)
{
    auto* grid = static_cast<QGridLayout*>(page->layout());
    auto* box = new QCheckBox(text, page);
    grid->addWidget(box, row, 1);
    keep(page, name, box);
    // clicked is not sent by setChecked, so filling or resetting the page does not trigger changed
    // from here.
    QObject::connect(box, &QCheckBox::clicked, receiver, [changed](bool) { changed(); });
    return box;
}

} // namespace

void EditorObjectOverlayPopup::buildOverlayPage(QWidget* area)
{
    QWidget* page = addPage(area, QStringLiteral("overlay"));
    const auto changed = [this] { onValueChanged(); };
    CoSliderBox* angle = addSlider(page, 0, tr("angle"), "angle", -180, 0, 180, this, changed);
    CoSliderBox* amount = addSlider(page, 1, tr("amount"), "amount", 0, 50, 100, this, changed);
    addScaleChoice(page, 2, this, changed, false);
    auto* grid = static_cast<QGridLayout*>(page->layout());
    grid->addWidget(new QLabel(tr("blendmode/blendmode.short"), page), 3, 0);
    auto* line = new QHBoxLayout;
    auto* blend = new BlendModeComboBox(page);
    // Lets the open list show all blend modes without scrolling.
    blend->setMaxVisibleItems(blend->count());
    WheelEventEater::instance()->attachComboBox(blend);
    line->addWidget(blend);
    line->addSpacing(amount->spinBoxAreaWidth());
    grid->addLayout(line, 3, 1);
    keep(page, "blend", blend);
    // Unlike clicked, this signal also comes when code changes the index, which is one reason why
    // fillPages and resetControls block signals.
    connect(blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { onValueChanged(); });
    CoSliderBox::alignSpinBoxWidths({angle, amount});
    // Pages are built hidden, and applyToObjects shows the one that belongs to the current
    // category.
    page->hide();
}

void EditorObjectOverlayPopup::buildOldphotoPage(QWidget* area)
{
    QWidget* page = addPage(area, QStringLiteral("oldphoto"));
    const auto changed = [this] { onValueChanged(); };
    CoSliderBox* angle = addSlider(page, 0, tr("angle"), "angle", -180, 0, 180, this, changed);
    CoSliderBox* amount = addSlider(page, 1, tr("amount"), "amount", 0, 50, 100, this, changed);
    addScaleChoice(page, 2, this, changed, false);
    // This property name has to be spelt the same in fillPages, parameters and resetControls,
    // which find the box by it.
    addCheck(page, 3, tr("blendmode/softlight"), "softright", changed, this);
    CoSliderBox::alignSpinBoxWidths({angle, amount});
    page->hide();
}

void EditorObjectOverlayPopup::buildDirtPage(QWidget* area)
{
    QWidget* page = addPage(area, QStringLiteral("dirt"));
    const auto changed = [this] { onValueChanged(); };
    CoSliderBox* angle = addSlider(page, 0, tr("angle"), "angle", -180, 0, 180, this, changed);
    CoSliderBox* amount = addSlider(page, 1, tr("amount"), "amount", 0, 50, 100, this, changed);
    addScaleChoice(page, 2, this, changed, false);
    auto* grid = static_cast<QGridLayout*>(page->layout());
    auto* line = new QHBoxLayout;
    // The ids 0, 1 and 2 stand for white, grey and black. They are stored as "type", and
    // parameters also derives the blend mode from them.
    auto* tone = new QButtonGroup(page);
    const char* const tones[] = {"color/white", "color/gray", "color/black"};
    for (int id = 0; id < 3; ++id) {
        auto* button = new QRadioButton(tr(tones[id]), page);
        tone->addButton(button, id);
        line->addWidget(button);
    }
    auto* shadow = new QCheckBox(tr("filteroption/shadow"), page);
    line->addWidget(shadow);
    line->addStretch();
    // Spans both grid columns, as this row has no label of its own.
    grid->addLayout(line, 3, 0, 1, 2);
    keep(page, "type", tone);
    keep(page, "shadow", shadow);
    connect(tone, &QButtonGroup::idClicked, this, [this](int) { onValueChanged(); });
    connect(shadow, &QCheckBox::clicked, this, [this](bool) { onValueChanged(); });
    CoSliderBox::alignSpinBoxWidths({angle, amount});
    page->hide();
}

void EditorObjectOverlayPopup::buildTexturePage(QWidget* area)
{
    QWidget* page = addPage(area, QStringLiteral("texture"));
    const auto changed = [this] { onValueChanged(); };
    CoSliderBox* angle = addSlider(page, 0, tr("angle"), "angle", -180, 0, 180, this, changed);
    // Here the amount runs from 1 to 200 with 100 in the middle, while on the other pages it runs
    // from 0 to 100.
    CoSliderBox* amount = addSlider(page, 1, tr("amount"), "amount", 1, 100, 200, this, changed);
    CoSliderBox* scale = addSlider(page, 2, tr("scale"), "scale", 50, 100, 200, this, changed);
    CoSliderBox::alignSpinBoxWidths({angle, amount, scale});
    page->hide();
}

void EditorObjectOverlayPopup::buildMaskPage(QWidget* area)
{
    QWidget* page = addPage(area, QStringLiteral("mask"));
    static_cast<QGridLayout*>(page->layout())->setSpacing(6);
    const auto changed = [this] { onValueChanged(); };
    CoSliderBox* amount = addSlider(page, 0, tr("amount"), "amount", 0, 50, 100, this, changed);
    addFill(page, 1, amount->spinBoxAreaWidth(), this, changed);
    addScaleChoice(page, 2, this, changed, true);
    addCheck(page, 3, tr("filteroption/invert"), "invert", changed, this);
    page->hide();
}

void EditorObjectOverlayPopup::buildPatternPage(QWidget* area)
{
    QWidget* page = addPage(area, QStringLiteral("pattern"));
    static_cast<QGridLayout*>(page->layout())->setSpacing(6);
    const auto changed = [this] { onValueChanged(); };
    CoSliderBox* amount = addSlider(page, 0, tr("amount"), "amount", 0, 50, 100, this, changed);
    // The controls of this page are registered with a "pattern_" prefix, but their values are
    // stored under the short keys "scale", "x", "y" and "rotate". fillPages and parameters
    // translate between the two.
    CoSliderBox* scale =
        addSlider(page, 1, tr("scale") + QStringLiteral(" (%)"), "pattern_scale", 50, 100, 200, this, changed);
    CoSliderBox* x = addSlider(page, 2, QStringLiteral("X (%)"), "pattern_x", -50, 0, 50, this, changed);
    CoSliderBox* y = addSlider(page, 3, QStringLiteral("Y (%)"), "pattern_y", -50, 0, 50, this, changed);
    CoSliderBox* rotate = addSlider(page, 4, tr("rotate/rotate") + QString::fromUtf8(" (\u00b0)"), "pattern_rotate",
                                    -180, 0, 180, this, changed);
    addFill(page, 5, rotate->spinBoxAreaWidth(), this, changed);
    CoSliderBox::alignSpinBoxWidths({amount, scale, x, y, rotate});
    page->hide();
}

// Loads all pages, not just the visible one, so that switching the category later finds its page
// already filled. Without a reference object the controls keep the values they were built with.
void EditorObjectOverlayPopup::fillPages()
{
    if (!m_reference)
        return;
    const EditorObjectOverlay& entry = m_reference->overlayStack().item(m_key);
    // Loading stored values must not apply them yet.
    blockChildSignals(this, true);
    for (const char* name : kPageNames) {
        const QString pageName = QLatin1String(name);
        QWidget* p = page(pageName);
        const QVariantMap map = entry.defaultParams(pageName);
        // Takes the control's property name, the key of the stored value and the value to use if
        // none is stored. The fallbacks differ by page: dirt starts at amount 50 and fit 1, the
        // other pages at amount 100 and, where they have the choice, fit 0.
        const auto slider = [&](const char* control, const char* key, int fallback) {
            if (auto* box = qobject_cast<CoSliderBox*>(kept(p, control)))
                box->setValue(intOf(map, key, fallback));
        };
        const auto check = [&](const char* control, const char* key) {
            if (auto* box = qobject_cast<QCheckBox*>(kept(p, control)))
                box->setChecked(map.value(QLatin1String(key)).toBool());
        };
        const auto fit = [&](int fallback) {
            checkId(qobject_cast<QButtonGroup*>(kept(p, "fit")), intOf(map, "fit", fallback), fallback);
        };
        const auto fill = [&] {
            if (auto* button = qobject_cast<CoBrushButton*>(kept(p, "background")))
                button->setBrush(fillOf(map.value(QStringLiteral("background"))));
        };
        const QString blend = map.value(QStringLiteral("blend"), QStringLiteral("overlay")).toString();
        if (pageName == QLatin1String("overlay")) {
            slider("angle", "angle", 0);
            slider("amount", "amount", 100);
            fit(0);
            if (auto* combo = qobject_cast<BlendModeComboBox*>(kept(p, "blend")))
                combo->setBlendMode(ColorUtil::blendModeFromName(blend));
        } else if (pageName == QLatin1String("oldphoto")) {
            slider("angle", "angle", 0);
            slider("amount", "amount", 100);
            fit(0);
            // The box stands for one of two blend modes, so it is ticked only for "softlight". Any
            // other stored name leaves it clear.
            if (auto* box = qobject_cast<QCheckBox*>(kept(p, "softright")))
                box->setChecked(blend == QLatin1String("softlight"));
        } else if (pageName == QLatin1String("dirt")) {
            slider("angle", "angle", 0);
            slider("amount", "amount", 50);
            fit(1);
            checkId(qobject_cast<QButtonGroup*>(kept(p, "type")), intOf(map, "type", 0), 0);
            check("shadow", "shadow");
        } else if (pageName == QLatin1String("texture")) {
            slider("angle", "angle", 0);
            slider("amount", "amount", 100);
            slider("scale", "scale", 100);
        } else if (pageName == QLatin1String("mask")) {
            slider("amount", "amount", 100);
            fill();
            fit(0);
            check("invert", "invert");
        } else {
            slider("amount", "amount", 100);
            slider("pattern_scale", "scale", 100);
            slider("pattern_x", "x", 0);
            slider("pattern_y", "y", 0);
            slider("pattern_rotate", "rotate", 0);
            fill();
        }
    }
    blockChildSignals(this, false);
}

// Collects the values of the current category's page only, under the keys fillPages reads. The map
// is empty when no category is checked or it has no page.
QVariantMap EditorObjectOverlayPopup::parameters() const
{
    QVariantMap map;
    const QString category = m_browser->currentCategory();
    QWidget* p = page(category);
    if (!p)
        return map;
    const auto slider = [&](const char* control, const char* key) {
        // Whole numbers stored as double, which intOf turns back into the same int.
        if (auto* box = qobject_cast<CoSliderBox*>(kept(p, control)))
            map.insert(QLatin1String(key), double(box->intValue()));
    };
    const auto fit = [&] {
        if (auto* group = qobject_cast<QButtonGroup*>(kept(p, "fit")))
            map.insert(QStringLiteral("fit"), group->checkedId());
    };
    const auto fill = [&] {
        if (auto* button = qobject_cast<CoBrushButton*>(kept(p, "background")))
            map.insert(QStringLiteral("background"), button->brush().toString());
    };
    if (category == QLatin1String("overlay")) {
        slider("angle", "angle");
        slider("amount", "amount");
        // The position in the box is not the mode itself: blendModeAt translates it before the
        // name is looked up.
        if (auto* combo = qobject_cast<BlendModeComboBox*>(kept(p, "blend")))
            map.insert(QStringLiteral("blend"), ColorUtil::blendModeName(ColorUtil::blendModeAt(combo->currentIndex())));
        fit();
    } else if (category == QLatin1String("oldphoto")) {
        slider("angle", "angle");
        slider("amount", "amount");
        const auto* box = qobject_cast<QCheckBox*>(kept(p, "softright"));
        map.insert(QStringLiteral("blend"), ColorUtil::blendModeName(box && box->isChecked() ? 16 : 3));
        fit();
    } else if (category == QLatin1String("dirt")) {
        slider("angle", "angle");
        slider("amount", "amount");
        const auto* tone = qobject_cast<QButtonGroup*>(kept(p, "type"));
        const int id = tone ? tone->checkedId() : 0;
        map.insert(QStringLiteral("type"), id);
        const auto* shadow = qobject_cast<QCheckBox*>(kept(p, "shadow"));
        map.insert(QStringLiteral("shadow"), shadow && shadow->isChecked());
        // The tone decides the blend mode: grey (1) takes mode 14, black (2) takes mode 2 and
        // white (0) takes mode 1.
        map.insert(QStringLiteral("blend"), ColorUtil::blendModeName(id == 1 ? 14 : id == 2 ? 2 : 1));
        fit();
    } else if (category == QLatin1String("texture")) {
        slider("angle", "angle");
        slider("amount", "amount");
        slider("scale", "scale");
    } else if (category == QLatin1String("mask")) {
        slider("amount", "amount");
        fit();
        fill();
        const auto* invert = qobject_cast<QCheckBox*>(kept(p, "invert"));
        map.insert(QStringLiteral("invert"), invert && invert->isChecked());
    } else if (category == QLatin1String("pattern")) {
        slider("amount", "amount");
        slider("pattern_scale", "scale");
        slider("pattern_x", "x");
        slider("pattern_y", "y");
        slider("pattern_rotate", "rotate");
        fill();
    }
    return map;
}

// The one place where the popup writes the overlay. Category, values and path are read once before
// the loop, so all objects get the same entry. The objects change at once, before the popup is
// accepted.
void EditorObjectOverlayPopup::applyToObjects()
{
    const QString category = m_browser->currentCategory();
    const QVariantMap params = parameters();
    const QString path = m_browser->currentFilePath();
    for (EditorObjectItem* object : liveObjects()) {
        EditorObjectOverlay& entry = object->overlayStack().item(m_key);
        entry.setType(category);
        entry.setParams(params);
        entry.setPath(path);
        object->update();
    }
    // Shows the current category's page and hides the rest. With no category checked, all pages
    // are hidden.
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it)
        if (auto* p = qobject_cast<QWidget*>(it.value().value<QObject*>()))
            p->setVisible(it.key() == category);
}

// Sets the scale choice that a mask asks for in the first section of its ".ini" file: "fit" checks
// id 1, "stretch" checks id 2, and anything else leaves 0. It replaces the fit the user had set
// for the previous mask.
void EditorObjectOverlayPopup::presetMaskFit()
{
    if (m_browser->currentCategory() != QLatin1String("mask"))
        return;
    auto* group = qobject_cast<QButtonGroup*>(kept(page(QStringLiteral("mask")), "fit"));
    if (!group)
        return;
    // The earlier blocking state is remembered and put back at the end, so a caller that had
    // already blocked the group finds it still blocked.
    const bool wasBlocked = group->blockSignals(true);
    // Set before the file is read, so an empty path or a file without sections ends with this
    // default.
    checkId(group, 0, 0);
    const QString path = m_browser->currentFilePath();
    if (!path.isEmpty()) {
        QList<IniSection> sections;
        readIniFile(path, &sections);
        if (!sections.isEmpty()) {
            const QString fit = sections.first().second.value(QStringLiteral("fit"));
            if (fit == QLatin1String("fit"))
                checkId(group, 1, 0);
            else if (fit == QLatin1String("stretch"))
                checkId(group, 2, 0);
        }
    }
    group->blockSignals(wasBlocked);
}

// Puts the current category's controls back to the values fillPages uses when nothing is stored,
// so a default changed in one place must be changed in the other. The scale choice buttons keep
// their setting. Nothing is applied here, because the signals are blocked, and the caller has to
// do that.
void EditorObjectOverlayPopup::resetControls()
{
    const QString category = m_browser->currentCategory();
    QWidget* p = page(category);
    if (!p)
        return;
    blockChildSignals(this, true);
    const auto slider = [&](const char* control, int value) {
        if (auto* box = qobject_cast<CoSliderBox*>(kept(p, control)))
            box->setValue(value);
    };
    const auto uncheck = [&](const char* control) {
        if (auto* box = qobject_cast<QCheckBox*>(kept(p, control)))
            box->setChecked(false);
    };
    const auto clearFill = [&] {
        if (auto* button = qobject_cast<CoBrushButton*>(kept(p, "background")))
            button->setBrush(fillOf(QVariant()));
    };
    if (category == QLatin1String("overlay")) {
        slider("angle", 0);
        slider("amount", 100);
        if (auto* combo = qobject_cast<BlendModeComboBox*>(kept(p, "blend")))
            combo->setBlendMode(ColorUtil::blendModeFromName(ColorUtil::blendModeName(3)));
    } else if (category == QLatin1String("oldphoto")) {
        slider("angle", 0);
        slider("amount", 100);
        uncheck("softright");
    } else if (category == QLatin1String("dirt")) {
        slider("angle", 0);
        slider("amount", 50);
        checkId(qobject_cast<QButtonGroup*>(kept(p, "type")), 0, 0);
        uncheck("shadow");
    } else if (category == QLatin1String("texture")) {
        slider("angle", 0);
        slider("amount", 100);
        slider("scale", 100);
    } else if (category == QLatin1String("mask")) {
        slider("amount", 100);
        clearFill();
        uncheck("invert");
    } else if (category == QLatin1String("pattern")) {
        slider("amount", 100);
        slider("pattern_scale", 100);
        slider("pattern_x", 0);
        slider("pattern_y", 0);
        slider("pattern_rotate", 0);
        clearFill();
    }
    blockChildSignals(this, false);
}

// Reset is offered only while a picture is chosen. The button is found by its role, as the popup
// keeps no pointer to it.
void EditorObjectOverlayPopup::updateResetButton()
{
    const bool file = !m_browser->currentFilePath().isEmpty();
    for (QAbstractButton* button : m_buttonBox->buttons())
        if (m_buttonBox->buttonRole(button) == QDialogButtonBox::ResetRole)
            button->setEnabled(file);
}

// The path is not taken from the argument: applyToObjects asks the browser for it. The mask's
// preferred fit has to be set first, or the objects would get the new mask with the old fit. This
// also runs when a category button is clicked.
void EditorObjectOverlayPopup::onFileSelected(const QString& filePath, bool doubleClick)
{
    Q_UNUSED(filePath)
    presetMaskFit();
    applyToObjects();
    updateResetButton();
    if (doubleClick)
        accept();
}

void EditorObjectOverlayPopup::onValueChanged()
{
    applyToObjects();
}

// The overlay is already in the objects, so only the shadows switched off by the constructor have
// to come back. Objects destroyed meanwhile are skipped by their null pointer.
void EditorObjectOverlayPopup::onAccepted()
{
    for (int i = 0; i < m_objects.size() && i < m_savedShadowModes.size(); ++i)
        if (m_objects.at(i))
            m_objects.at(i)->setShadowType(m_savedShadowModes.at(i));
}

// Loads each surviving object's state from before the popup opened, which drops the overlay values
// applied since then.
void EditorObjectOverlayPopup::onRejected()
{
    for (int i = 0; i < m_objects.size() && i < m_savedStates.size(); ++i)
        if (m_objects.at(i))
            m_objects.at(i)->loadBaseProperties(m_savedStates.at(i), 0);
}

// Clears the picture but names the current category, so the browser stays there instead of
// searching all categories for an empty path. The controls are reset before applying, so the
// objects get the cleared path and the defaults in one step. The popup stays open, and cancelling
// still brings back the old state.
void EditorObjectOverlayPopup::onRestore()
{
    m_browser->selectOverlay(QString(), m_browser->currentCategory());
    resetControls();
    applyToObjects();
    updateResetButton();
}
