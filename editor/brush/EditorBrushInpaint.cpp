/*
 * Replaces the area under a finished stroke by handing the source, the stroke mask and a rectangle
 * to one FilterInpaintWorker and cutting the rectangle out of its result. The options page exists
 * only in testing mode; its slots store the choices in members and emit parameterChanged().
 * parameters() copies the members into a map for process(), but in testing mode process() reads
 * type, iteration and antialias straight from the members. The scale choice comes from the map in
 * both modes.
 */
#include "editor/brush/EditorBrushInpaint.h"

#include "common/pickers/WheelEventEater.h"
#include "common/shell/AppLog.h"
#include "editor/brushengine/FilterInpaintWorker.h"

#include <QCheckBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kMethodKey = QStringLiteral("method");
const QString kTypeKey = QStringLiteral("type");
const QString kAntialiasKey = QStringLiteral("antialias");
const QString kIterationKey = QStringLiteral("iteration");

// The most passes the page offers; a stored count above it would hold the computation for ever.
constexpr int kMaxIteration = 15;

} // namespace

EditorBrushInpaint::EditorBrushInpaint()
    : m_worker(new FilterInpaintWorker)
{
    setFlags(UndoFlag | ApplyPerStrokeFlag | CancelableFlag);
    readSettings();
}

EditorBrushInpaint::~EditorBrushInpaint()
{
    delete m_worker;
}

QString EditorBrushInpaint::title() const
{
    return tr("brush/inpaint");
}

QString EditorBrushInpaint::iconName() const
{
    return QStringLiteral("editor_inpaint");
}

QString EditorBrushInpaint::typeName() const
{
    return QStringLiteral("Inpaint");
}

QString EditorBrushInpaint::toolIconName() const
{
    return QStringLiteral("editor_tools_spothealing");
}

// Turns a radio button id into the worker's scale: id 1 (EX8) gives 8, id 2 (EX4) gives 4, id 3
// (Ex1) gives 1. Id 0 (EXAuto) and unknown numbers give 0.
int EditorBrushInpaint::scaleForChoice(int choice)
{
    switch (choice) {
    case 1:
        return 8;
    case 2:
        return 4;
    case 3:
        return 1;
    default:
        return 0;
    }
}

QWidget* EditorBrushInpaint::createOptionsWidget(QWidget* parent)
{
    // The methods are still being compared: only testing mode lets one choose.
    if (!isTestingMode())
        return nullptr;
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);

    auto* types = new QComboBox(page);
    // The item data, not the row, is the type number sent to the worker: row 0 carries 2 and row 3
    // carries 0. Rows may be reordered as long as each keeps its number; row 0 matches the initial
    // m_type.
    types->addItem(QStringLiteral("Patch Match (Fast)"), 2);
    types->addItem(QStringLiteral("Patch Match"), 1);
    types->addItem(QStringLiteral("Patch Match (Single)"), 3);
    types->addItem(QStringLiteral("Exemplar"), 0);
    types->setMaxVisibleItems(4);
    types->setCurrentIndex(0);
    WheelEventEater::instance()->attachComboBox(types);
    connect(types, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EditorBrushInpaint::onTypeChanged);
    column->addWidget(types);

    auto* antialias = new QCheckBox(tr("filteroption/antialias"), page);
    antialias->setChecked(true);
    connect(antialias, &QCheckBox::clicked, this, &EditorBrushInpaint::onAntialias);
    column->addWidget(antialias);

    auto* iterations = new QComboBox(page);
    for (int n : {3, 5, 10, 15})
        iterations->addItem(QStringLiteral("Iteration %1").arg(n), n);
    iterations->setMaxVisibleItems(4);
    iterations->setCurrentIndex(0);
    // Connected after the first row is selected, so building the page emits no parameterChanged().
    connect(iterations, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorBrushInpaint::onIterationChanged);
    column->addWidget(iterations);

    m_exemplarPanel = new QWidget(page);
    auto* row = new QHBoxLayout(m_exemplarPanel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* scales = new QButtonGroup(parent);
    const QStringList names{QStringLiteral("EXAuto"), QStringLiteral("EX8"), QStringLiteral("EX4"), QStringLiteral("Ex1")};
    for (int id = 0; id < names.size(); ++id) {
        auto* button = new QRadioButton(names.at(id), m_exemplarPanel);
        button->setChecked(id == 0);
        scales->addButton(button, id);
        row->addWidget(button);
    }
    connect(scales, &QButtonGroup::idClicked, this, &EditorBrushInpaint::onButtonClicked);
    // The scale buttons belong to type 0 (Exemplar) alone, and the page opens on type 2, so they
    // start hidden.
    m_exemplarPanel->hide();
    column->addWidget(m_exemplarPanel);
    return page;
}

// Needs a combo box as signal sender, because the type is read from that box's item data. A direct
// call has no sender and changes nothing. Choosing row 3 gives type 0 and shows the scale buttons;
// other rows hide them. The signal is held back when the type stays the same.
void EditorBrushInpaint::onTypeChanged(int index)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    const int value = box->itemData(index, Qt::UserRole).toInt();
    const bool changed = value != m_type;
    m_type = value;
    if (m_exemplarPanel) {
        m_exemplarPanel->hide();
        if (value == 0)
            m_exemplarPanel->show();
    }
    if (changed)
        emit parameterChanged();
}

// Reads the count from the item data of the sending box, so row 2 means 10 passes, not 2.
void EditorBrushInpaint::onIterationChanged(int index)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    const int value = box->itemData(index, Qt::UserRole).toInt();
    if (value == m_iteration)
        return;
    m_iteration = value;
    emit parameterChanged();
}

void EditorBrushInpaint::onAntialias(bool checked)
{
    if (checked == m_antialias)
        return;
    m_antialias = checked;
    emit parameterChanged();
}

void EditorBrushInpaint::onButtonClicked(int id)
{
    if (id == m_scaleChoice)
        return;
    m_scaleChoice = id;
    emit parameterChanged();
}

// The scale is stored as the button id, not as the worker's number; process() translates it with
// scaleForChoice(). Saved maps depend on these ids keeping their meaning.
QVariantMap EditorBrushInpaint::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(kMethodKey, m_scaleChoice);
    map.insert(kTypeKey, m_type.load());
    map.insert(kAntialiasKey, m_antialias.load());
    map.insert(kIterationKey, m_iteration.load());
    return map;
}

QImage EditorBrushInpaint::process(const QImage& source, const QRect& rect, const QVariantMap& parameters,
                                   int progressFrom, int progressTo)
{
    // An empty rectangle yields a null image before the worker is touched.
    if (rect.width() < 1 || rect.height() < 1)
        return QImage();
    QVariantMap work;
    work.insert(QStringLiteral("scale"), scaleForChoice(storedNumber(parameters.value(kMethodKey), 0, 3, 0, false)));
    int type, iteration;
    bool antialias;
    // Testing mode takes the page's current values, so a choice made after the map was built still
    // counts. Otherwise the map alone decides.
    if (isTestingMode()) {
        type = m_type;
        iteration = m_iteration;
        antialias = m_antialias;
    } else {
        // From a saved action too: an unknown method gives no result, passes stay within the offer.
        type = storedNumber(parameters.value(kTypeKey), 0, 3, -1, false);
        iteration = storedNumber(parameters.value(kIterationKey), 0, kMaxIteration, 3, true);
        antialias = parameters.value(kAntialiasKey).toBool();
    }
    work.insert(kTypeKey, type);
    work.insert(kIterationKey, iteration);
    work.insert(kAntialiasKey, antialias);
    // The mask travels as a bare address inside the QVariant, not as a copy, so it has to stay
    // alive until the worker returns.
    work.insert(QStringLiteral("maskImage"), QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(maskImage()))));
    work.insert(QStringLiteral("srcRect"), rect);
    // The controller is lent for this one call and taken back afterwards, so the worker keeps no
    // pointer to it between strokes.
    m_worker->setController(controller());
    const QImage effect = m_worker->process(source, work, progressFrom, progressTo);
    m_worker->setController(nullptr);
    // The worker's result is in source coordinates, while the caller receives only the part inside
    // rect. A null result is passed on as null, since there is nothing to cut.
    return effect.isNull() ? QImage() : effect.copy(rect);
}
