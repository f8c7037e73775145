/*
 * Runs the freckle removal worker on the whole picture with the stroke mask and returns the part
 * under the requested rectangle. The options page holds a detail level and two check boxes;
 * parameters() gathers them with the brush size, and process() hands these four values to the
 * worker along with the mask and the rectangle. The boxes themselves are the storage for their two
 * options, while detail and size live in members.
 */
#include "editor/brush/EditorBrushFreckleRemoval.h"

#include "editor/brushengine/FilterFreckleRemovalWorker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kDetailKey = QStringLiteral("detail");
const QString kViewThresholdKey = QStringLiteral("viewThreshold");
const QString kErodeKey = QStringLiteral("erode");
const QString kBrushRadiusKey = QStringLiteral("brushRadius");

} // namespace

EditorBrushFreckleRemoval::EditorBrushFreckleRemoval()
    : m_worker(new FilterFreckleRemovalWorker)
{
    setFlags(UndoFlag | ApplyPerStrokeFlag | CancelableFlag);
    readSettings();
}

EditorBrushFreckleRemoval::~EditorBrushFreckleRemoval()
{
    // The worker is a plain pointer owned by this brush and has no parent to delete it.
    delete m_worker;
}

QString EditorBrushFreckleRemoval::title() const
{
    return tr("brush/removefreckles");
}

QString EditorBrushFreckleRemoval::iconName() const
{
    return QStringLiteral("editor_fremoval");
}

QString EditorBrushFreckleRemoval::typeName() const
{
    return QStringLiteral("FreckleRemoval");
}

QString EditorBrushFreckleRemoval::toolIconName() const
{
    return QStringLiteral("editor_tools_freckleremoval");
}

QWidget* EditorBrushFreckleRemoval::createOptionsWidget(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(tr("filteroption/detail"), page));

    auto* levels = new QVBoxLayout;
    levels->setSpacing(0);
    levels->setContentsMargins(11, 0, 0, 0);
    auto* group = new QButtonGroup(parent);
    const char* keys[] = {"option/low", "option/mid", "option/high"};
    for (int id = 0; id < 3; ++id) {
        auto* button = new QRadioButton(tr(keys[id]), page);
        button->setChecked(id == 1);
        group->addButton(button, id);
        levels->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, this, &EditorBrushFreckleRemoval::onButtonClicked);
    column->addLayout(levels);

    m_threshold = new QCheckBox(tr("threshold"), page);
    m_threshold->setChecked(false);
    // Signal to signal: no slot is needed because parameters() reads the box afterwards. clicked
    // is not emitted by setChecked(), so the start values announce nothing.
    connect(m_threshold, &QCheckBox::clicked, this, &EditorBrush::parameterChanged);
    column->addWidget(m_threshold);

    m_erode = new QCheckBox(tr("filter/erode"), page);
    m_erode->setChecked(true);
    connect(m_erode, &QCheckBox::clicked, this, &EditorBrush::parameterChanged);
    column->addWidget(m_erode);
    return page;
}

// The size is only remembered here; it reaches the worker through parameters() under brushRadius.
bool EditorBrushFreckleRemoval::setBrushSize(int size)
{
    m_brushSize = size;
    return true;
}

void EditorBrushFreckleRemoval::onButtonClicked(int id)
{
    if (id == m_detail)
        return;
    m_detail = id;
    emit parameterChanged();
}

QVariantMap EditorBrushFreckleRemoval::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(kDetailKey, m_detail);
    // Before the page exists the boxes read as they start.
    map.insert(kViewThresholdKey, m_threshold ? m_threshold->isChecked() : false);
    map.insert(kErodeKey, m_erode ? m_erode->isChecked() : true);
    map.insert(kBrushRadiusKey, m_brushSize);
    return map;
}

QImage EditorBrushFreckleRemoval::process(const QImage& source, const QRect& rect, const QVariantMap& parameters,
                                          int progressFrom, int progressTo)
{
    QVariantMap work;
    // Only these four entries are passed on; whatever else the base class put in the map stays
    // behind.
    for (const QString& key : {kDetailKey, kViewThresholdKey, kErodeKey, kBrushRadiusKey})
        work.insert(key, parameters.value(key));
    // The mask travels as a bare pointer, not as a copy, so it must stay alive until process()
    // returns, and the worker has to read it back as void*.
    work.insert(QStringLiteral("maskImage"), QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(maskImage()))));
    work.insert(QStringLiteral("srcRect"), rect);
    m_worker->setController(controller());
    const QImage effect = m_worker->process(source, work, progressFrom, progressTo);
    // Detached again after the run, so the worker keeps no pointer to a controller between runs.
    m_worker->setController(nullptr);
    // rect is in picture coordinates, so the effect has to be laid out like the source. A null
    // effect gives a null copy.
    return effect.copy(rect);
}
