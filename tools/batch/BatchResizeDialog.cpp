#include "tools/batch/BatchResizeDialog.h"

#include "common/shell/CoConfigStore.h"
#include "image/save/SaveLocationWidget.h"
#include "image/save/SaveNameWidget.h"
#include "image/save/SaveOptionWidget.h"
#include "tools/batch/BatchMacroWorker.h"
#include "tools/batch/BatchProcessor.h"
#include "tools/batch/BatchResizeWorker.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const char* const kAxes[] = {"ratio", "longer", "shorter", "width", "height", "size"};

QSpinBox* spin(QWidget* parent, int max, int value)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, max);
    box->setValue(value);
    box->setEnabled(false);
    return box;
}
} // namespace

BatchResizeDialog::BatchResizeDialog(const QString& settingsKey, QWidget* parent)
    : CoDialog(parent), m_settingsKey(settingsKey)
{
    setWindowTitle(settingsKey == QLatin1String("Viewer/Macro") ? tr("macro/playmacro") : tr("resize/resize"));
    auto* grid = new QGridLayout;
    m_axisGroup = new QButtonGroup(this);
    m_axisGroup->setExclusive(true);
    const QString labels[] = {tr("ratio") + QStringLiteral(" (%)"), tr("resize/longaxis") + QStringLiteral(" (px)"),
                              tr("resize/shortaxis") + QStringLiteral(" (px)"), tr("width") + QStringLiteral(" (px)"),
                              tr("height") + QStringLiteral(" (px)"), tr("file/dimensions") + QStringLiteral(" (px)")};
    m_ratio = spin(this, 100, 100);
    for (int i = 0; i < 4; ++i)
        m_length[i] = spin(this, 32767, 640);
    m_width = spin(this, 32767, 1280);
    m_height = spin(this, 32767, 800);
    m_stretch = new QCheckBox(tr("filter/stretch"), this);
    m_stretch->setEnabled(false);
    for (int i = 0; i < 6; ++i) {
        auto* button = new QRadioButton(labels[i], this);
        button->setProperty("_axis", QString::fromLatin1(kAxes[i]));
        m_axisGroup->addButton(button, i);
        grid->addWidget(button, i, 0);
        QList<QWidget*> followers;
        if (i == 0) {
            followers << m_ratio;
            grid->addWidget(m_ratio, i, 1);
        } else if (i < 5) {
            button->setProperty("_spinBox", QVariant::fromValue(static_cast<void*>(m_length[i - 1])));
            followers << m_length[i - 1];
            grid->addWidget(m_length[i - 1], i, 1);
        } else {
            auto* x = new QLabel(QStringLiteral("X"), this);
            x->setAlignment(Qt::AlignCenter);
            grid->addWidget(m_width, i, 1);
            grid->addWidget(x, i, 2);
            grid->addWidget(m_height, i, 3);
            grid->addWidget(m_stretch, i, 4);
            followers << m_width << m_height << m_stretch;
        }
        for (QWidget* w : followers)
            connect(button, &QRadioButton::toggled, w, &QWidget::setEnabled);
        connect(button, &QRadioButton::toggled, this, &BatchResizeDialog::onChanged);
    }
    m_noEnlargement = new QCheckBox(tr("resize/noenlargement"), this);
    m_interpolation = new QComboBox(this);
    m_interpolation->addItem(tr("resize/smooth"), QString());
    m_interpolation->addItem(tr("resize/sharper"), QStringLiteral("sharper"));
    m_interpolation->addItem(tr("resize/lanczos"), QStringLiteral("lanczos"));
    grid->addWidget(m_noEnlargement, 6, 0, 1, 2);
    grid->addWidget(m_interpolation, 7, 0, 1, 2);
    for (QSpinBox* box : {m_ratio, m_length[0], m_length[1], m_length[2], m_length[3], m_width, m_height})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &BatchResizeDialog::onChanged);
    connect(m_stretch, &QCheckBox::toggled, this, &BatchResizeDialog::onChanged);
    connect(m_noEnlargement, &QCheckBox::toggled, this, &BatchResizeDialog::onChanged);
    connect(m_interpolation, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BatchResizeDialog::onChanged);

    m_location = new SaveLocationWidget(this);
    m_name = new SaveNameWidget(this);
    m_option = new SaveOptionWidget(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &BatchResizeDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &BatchResizeDialog::reject);
    connect(this, &QDialog::finished, this, &BatchResizeDialog::onFinished);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_location);
    layout->addWidget(m_name);
    layout->addWidget(m_option);
    layout->addWidget(buttons);
    loadSettings();
}

void BatchResizeDialog::loadSettings()
{
    m_loading = true;
    const QVariantMap map = CoConfigStore::mapValue(m_settingsKey);
    const QString axis = map.value(QStringLiteral("axis"), QStringLiteral("longer")).toString();
    QAbstractButton* chosen = m_axisGroup->button(1);
    for (QAbstractButton* b : m_axisGroup->buttons())
        if (b->property("_axis").toString() == axis)
            chosen = b;
    chosen->setChecked(true);
    if (map.contains(QStringLiteral("ratio")))
        m_ratio->setValue(map.value(QStringLiteral("ratio")).toInt());
    if (map.contains(QStringLiteral("length")) && m_axisGroup->checkedId() >= 1 && m_axisGroup->checkedId() <= 4)
        m_length[m_axisGroup->checkedId() - 1]->setValue(map.value(QStringLiteral("length")).toInt());
    if (map.contains(QStringLiteral("width")))
        m_width->setValue(map.value(QStringLiteral("width")).toInt());
    if (map.contains(QStringLiteral("height")))
        m_height->setValue(map.value(QStringLiteral("height")).toInt());
    m_stretch->setChecked(map.value(QStringLiteral("stretch")).toString() == QLatin1String("true"));
    m_noEnlargement->setChecked(map.value(QStringLiteral("enlargement"), QStringLiteral("false")).toString()
                                != QLatin1String("true"));
    const int index = m_interpolation->findData(map.value(QStringLiteral("interpolation")).toString());
    m_interpolation->setCurrentIndex(qMax(0, index));
    m_location->loadConfig(m_settingsKey);
    m_name->loadConfig(m_settingsKey, QStringLiteral("resize_"), QStringLiteral("_resize"));
    m_option->loadConfig(m_settingsKey);
    m_loading = false;
    onChanged();
}

void BatchResizeDialog::onChanged()
{
    if (m_loading)
        return;
    const int id = qMax(0, m_axisGroup->checkedId());
    m_parameters.insert(QStringLiteral("axis"), QString::fromLatin1(kAxes[id]));
    m_parameters.insert(QStringLiteral("ratio"), m_ratio->value());
    if (id >= 1 && id <= 4)
        m_parameters.insert(QStringLiteral("length"), m_length[id - 1]->value());
    m_parameters.insert(QStringLiteral("width"), m_width->value());
    m_parameters.insert(QStringLiteral("height"), m_height->value());
    m_parameters.insert(QStringLiteral("stretch"), m_stretch->isChecked());
    m_parameters.insert(QStringLiteral("enlargement"), !m_noEnlargement->isChecked());
    m_parameters.insert(QStringLiteral("interpolation"), m_interpolation->currentData());
}

int BatchResizeDialog::exec(const QStringList& files, const QStringList& macros)
{
    m_files = files;
    m_macros = macros;
    return QDialog::exec();
}

void BatchResizeDialog::onAccepted()
{
    if (!m_location->validate() || !m_name->validate())
        return;
    onChanged();
    QVariantMap map = m_parameters;
    map.insert(QStringLiteral("title"), windowTitle());
    BatchWorker* worker = nullptr;
    if (m_macros.isEmpty()) {
        worker = new BatchResizeWorker;
    } else {
        map.insert(QStringLiteral("macroList"), QVariant::fromValue(QList<QString>(m_macros)));
        map.insert(QStringLiteral("format"), m_option->config().format);
        worker = new BatchMacroWorker;
    }
    m_processor = new BatchProcessor;
    m_processor->setShowFolderButton(true);
    m_processor->setup(worker, m_files, QVariantList(), map, m_location->config(), m_name->config(),
                       m_option->config());
    accept();
}

void BatchResizeDialog::onFinished()
{
    saveSettings();
}

void BatchResizeDialog::saveSettings()
{
    CoConfigStore::setMapValue(m_settingsKey, m_parameters);
    m_location->config().save();
    m_name->config().save();
    m_option->config().save();
}
