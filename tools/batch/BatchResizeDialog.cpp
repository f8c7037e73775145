/*
 * Builds the resize dialog, keeps a size preview in step with its controls and prepares the batch
 * when OK is pressed. Control values go through updateParameters() into m_parameters, which
 * onChanged() passes to the list model for the preview and onAccepted() passes to a
 * BatchProcessor. The constructor makes and connects the controls before loadSettings() fills
 * them, because checking a radio button is what enables its fields. m_loading holds back
 * onChanged() during that fill. saveSettings() runs when the dialog finishes and writes the map
 * that loadSettings() reads.
 */
#include "tools/batch/BatchResizeDialog.h"

#include "common/pickers/WheelEventEater.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "image/save/SaveLocationWidget.h"
#include "image/save/SaveNameWidget.h"
#include "image/save/SaveOptionWidget.h"
#include "tools/batch/BatchMacroWorker.h"
#include "tools/batch/BatchProcessor.h"
#include "tools/batch/BatchResizeListModel.h"
#include "tools/batch/BatchResizeWorker.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// The order is shared: an index here is the button's id and its grid row, and indexes 1 to 4
// belong to m_length[0] to m_length[3]. The strings also serve as settings keys and as the "axis"
// values that BatchResizeWorker::targetSize() compares, so renaming one would lose stored values
// and make targetSize() return the size unchanged.
const char* const kAxes[] = {"ratio", "longer", "shorter", "width", "height", "size"};
// The same upper limit to which BatchResizeWorker::targetSize() clamps lengths, so what can be
// entered here is not cut there.
const int kMaxLength = 32767;

// The box starts disabled and is enabled by the toggled signal of its radio button, so just the
// fields of the chosen axis accept input.
QSpinBox* spin(QWidget* parent, const QString& name, int max, int value)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(1, max);
    box->setValue(value);
    box->setEnabled(false);
    WheelEventEater::instance()->attachWidget(box);
    return box;
}

// Gives null for the ratio and size buttons, which carry no "_spinBox" property; callers use that
// to tell them from the four single-length axes. The cast from void* is valid because the
// constructor stores a QSpinBox pointer there.
QSpinBox* spinOf(const QAbstractButton* button)
{
    return static_cast<QSpinBox*>(button->property("_spinBox").value<void*>());
}

// Parses by way of a string, so a stored number and its text form are both accepted. With limits 1
// and 100, "75" gives 75, while "0", "101" and a missing value fail. On failure *out is left
// untouched, and the caller picks its own default.
bool inRange(const QVariant& value, int low, int high, int* out)
{
    bool ok = false;
    const int v = value.toString().toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    *out = v;
    return true;
}
} // namespace

BatchResizeDialog::BatchResizeDialog(const QString& settingsKey, QWidget* parent)
    : CoDialog(parent), m_settingsKey(settingsKey)
{
    m_model = new BatchResizeListModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("fileList"));
    m_list->setModel(m_model);
    m_list->setUniformRowHeights(true);
    m_list->setIndentation(0);
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setMinimumHeight(1);
    m_list->setMinimumWidth(400);
    // The last column must not stretch, because adjustColumns() gives the spare width to the name
    // column instead.
    m_list->header()->setStretchLastSection(false);
    // Lets eventFilter() fit the columns when the list is shown or resized.
    m_list->installEventFilter(this);

    auto* group = new QGroupBox(this);
    group->setFlat(true);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    m_axisGroup = new QButtonGroup(this);
    m_axisGroup->setExclusive(true);
    const QString labels[] = {tr("ratio") + QStringLiteral(" (%)"), tr("resize/longaxis") + QStringLiteral(" (px)"),
                              tr("resize/shortaxis") + QStringLiteral(" (px)"), tr("width") + QStringLiteral(" (px)"),
                              tr("height") + QStringLiteral(" (px)"), tr("file/dimensions") + QStringLiteral(" (px)")};
    m_ratio = spin(this, QStringLiteral("ratioSpin"), 100, 100);
    for (int i = 0; i < 4; ++i)
        m_length[i] = spin(this, QString::fromLatin1(kAxes[i + 1]) + QStringLiteral("Spin"), kMaxLength, 640);
    m_width = spin(this, QStringLiteral("sizeWidthSpin"), kMaxLength, 1280);
    m_height = spin(this, QStringLiteral("sizeHeightSpin"), kMaxLength, 800);
    m_stretch = new QCheckBox(tr("filter/stretch"), this);
    m_stretch->setObjectName(QStringLiteral("stretch"));
    m_stretch->setEnabled(false);
    for (int i = 0; i < 6; ++i) {
        auto* button = new QRadioButton(labels[i], this);
        button->setObjectName(QString::fromLatin1(kAxes[i]));
        button->setProperty("_axis", QString::fromLatin1(kAxes[i]));
        m_axisGroup->addButton(button, i);
        grid->addWidget(button, i, 0);
        if (i == 0) {
            grid->addWidget(m_ratio, i, 1);
            connect(button, &QRadioButton::toggled, m_ratio, &QWidget::setEnabled);
        } else if (i < 5) {
            // Stored as void* so that spinOf() can get from a button to its box without knowing
            // the index.
            button->setProperty("_spinBox", QVariant::fromValue(static_cast<void*>(m_length[i - 1])));
            grid->addWidget(m_length[i - 1], i, 1);
            connect(button, &QRadioButton::toggled, m_length[i - 1], &QWidget::setEnabled);
        } else {
            auto* x = new QLabel(QStringLiteral("X"), this);
            x->setAlignment(Qt::AlignCenter);
            grid->addWidget(m_width, i, 1);
            grid->addWidget(x, i, 2);
            grid->addWidget(m_height, i, 3);
            // The size axis has three dependent controls, so all of them follow this one button;
            // stretch has no meaning for the other axes.
            for (QWidget* w : {static_cast<QWidget*>(m_width), static_cast<QWidget*>(m_height),
                               static_cast<QWidget*>(m_stretch)})
                connect(button, &QRadioButton::toggled, w, &QWidget::setEnabled);
        }
        // clicked comes from the user and not from setChecked(), so restoring the axis does not
        // reach onChanged() this way.
        connect(button, &QRadioButton::clicked, this, &BatchResizeDialog::onChanged);
    }
    auto* stretchBox = new QVBoxLayout;
    stretchBox->setContentsMargins(20, 0, 15, 0);
    stretchBox->setSpacing(4);
    stretchBox->addWidget(m_stretch);
    // The axis buttons fill rows 0 to 5, so the stretch box takes row 6. It spans four columns
    // because the size row uses columns 0 to 3: button, width, "X" and height.
    grid->addLayout(stretchBox, 6, 0, 1, 4);
    grid->setRowMinimumHeight(7, 4);
    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    grid->addWidget(separator, 8, 0, 1, 4);
    grid->setRowMinimumHeight(9, 4);

    m_noEnlargement = new QCheckBox(tr("resize/noenlargement"), this);
    m_noEnlargement->setObjectName(QStringLiteral("noEnlargement"));
    auto* resampleLabel = new QLabel(tr("resize/resample") + QStringLiteral(":"), this);
    resampleLabel->setProperty("_fontSize", "small");
    m_interpolation = new QComboBox(this);
    m_interpolation->setObjectName(QStringLiteral("resample"));
    m_interpolation->addItem(tr("option/basic"), QString());
    m_interpolation->addItem(tr("resize/sharper"), QStringLiteral("sharper"));
    m_interpolation->addItem(tr("resize/nearestneighbor"), QStringLiteral("fast"));
    m_interpolation->setCurrentIndex(0);
    WheelEventEater::instance()->attachComboBox(m_interpolation);
    auto* optionBox = new QVBoxLayout;
    optionBox->setContentsMargins(20, 0, 15, 0);
    optionBox->setSpacing(4);
    optionBox->addWidget(m_noEnlargement);
    optionBox->addSpacing(4);
    optionBox->addWidget(resampleLabel);
    optionBox->addWidget(m_interpolation);
    optionBox->addStretch();
    grid->addLayout(optionBox, 10, 0, 1, 4);

    // valueChanged also fires on setValue() from code, which is why loadSettings() has to run with
    // m_loading set.
    for (QSpinBox* box : {m_ratio, m_length[0], m_length[1], m_length[2], m_length[3], m_width, m_height})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &BatchResizeDialog::onChanged);
    // The resample choice is read at the next other change or at OK.
    connect(m_stretch, &QCheckBox::clicked, this, &BatchResizeDialog::onChanged);
    connect(m_noEnlargement, &QCheckBox::clicked, this, &BatchResizeDialog::onChanged);

    m_location = new SaveLocationWidget(this);
    m_name = new SaveNameWidget(this);
    m_option = new SaveOptionWidget(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &BatchResizeDialog::onAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &BatchResizeDialog::reject);
    // QDialog emits finished for accept and reject alike, so the settings are stored after Cancel
    // too.
    connect(this, &QDialog::finished, this, &BatchResizeDialog::onFinished);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_list, 1);
    top->addWidget(group);
    top->addSpacing(8);
    auto* panels = new QHBoxLayout;
    panels->setContentsMargins(0, 0, 0, 0);
    panels->addWidget(m_location);
    panels->addWidget(m_option);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addLayout(panels);
    bottom->addWidget(m_name);
    auto* column = new QVBoxLayout;
    column->addLayout(top);
    column->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column, 1);
    layout->addWidget(buttons);

    setWindowTitle(tr("resize/resize"));
    m_parameters.insert(QStringLiteral("title"), tr("resize/resize"));
    // Without this flag, each setValue() in loadSettings() that changes a box would recompute the
    // whole list from half-restored controls.
    m_loading = true;
    loadSettings();
    m_loading = false;
    // Called once by hand because the signal is connected afterwards, so changes made while the
    // location was loading did not reach the slot.
    onLocationChanged();
    connect(m_location, &SaveLocationWidget::configChanged, this, &BatchResizeDialog::onLocationChanged);
}

// Restores the controls from the stored map, replacing missing or out-of-range numbers with
// defaults, then pushes the result to the model once.
void BatchResizeDialog::loadSettings()
{
    const QVariantMap map = CoConfigStore::mapValue(m_settingsKey);
    // The key holds the opposite of the check box. Anything other than "true", including a missing
    // key, leaves the box checked, so enlarging is off by default.
    m_noEnlargement->setChecked(map.value(QStringLiteral("enlargement")).toString() != QLatin1String("true"));
    const QString axis = map.value(QStringLiteral("axis")).toString();
    for (QAbstractButton* button : m_axisGroup->buttons()) {
        const QString name = button->property("_axis").toString();
        int value = 0;
        if (name == QLatin1String("ratio")) {
            m_ratio->setValue(inRange(map.value(name), 1, 100, &value) ? value : 100);
        } else if (name == QLatin1String("size")) {
            // Stored as "width,height,stretch", for example "1024,768,1". With fewer than three
            // parts the defaults of 1280 x 800 without stretch stay.
            const QStringList parts = map.value(name).toString().split(QLatin1Char(','));
            int width = 1280, height = 800;
            bool stretch = false;
            if (parts.size() >= 3) {
                width = parts.at(0).toInt();
                height = parts.at(1).toInt();
                // One bad number resets both, so that a stored width is not paired with a default
                // height. The stretch part is still honoured: "0,600,1" gives 1280 x 800 with
                // stretch on.
                if (width < 1 || width > kMaxLength || height < 1 || height > kMaxLength) {
                    width = 1280;
                    height = 800;
                }
                stretch = parts.at(2).toInt() != 0;
            }
            m_width->setValue(width);
            m_height->setValue(height);
            m_stretch->setChecked(stretch);
        } else if (QSpinBox* box = spinOf(button)) {
            box->setValue(inRange(map.value(name), 1, kMaxLength, &value) ? value : 640);
        }
        // Checking the button emits toggled, which enables its fields; the exclusive group
        // unchecks the previous one and so disables that one's fields.
        if (name == axis)
            button->setChecked(true);
    }
    // With no stored axis, or an unknown one, ratio is chosen by its id 0. updateParameters()
    // relies on some button being checked.
    if (!m_axisGroup->checkedButton())
        m_axisGroup->button(0)->setChecked(true);
    // findData() returns -1 for a value not in the list, and qMax turns that into the first entry.
    m_interpolation->setCurrentIndex(qMax(0, m_interpolation->findData(map.value(QStringLiteral("interpolation")).toString())));

    m_location->loadConfig(m_settingsKey);
    if (m_settingsKey == QLatin1String("Viewer/Macro"))
        m_name->loadConfig(m_settingsKey, QStringLiteral("macro_"), QStringLiteral("_macro"));
    else
        m_name->loadConfig(m_settingsKey, QStringLiteral("resize_"), QStringLiteral("_resize"));
    m_option->loadConfig(m_settingsKey);
    // Resized copies are new files: there is nothing to back up.
    m_option->setBackupVisible(false);
    // Has to follow m_option->loadConfig(), because the format is read from that widget. It is
    // called directly, since onChanged() returns early while m_loading is set.
    updateParameters();
    m_model->setParameters(m_parameters);
}

// Copies the controls into m_parameters. Keys of an axis chosen earlier stay in the map: after a
// switch from ratio to width, "ratio" is still there, which does no harm because targetSize() uses
// the values belonging to "axis". Returns false if no button is checked or the checked one has no
// length box; the shared keys are written by then.
bool BatchResizeDialog::updateParameters()
{
    QAbstractButton* checked = m_axisGroup->checkedButton();
    const QString axis = checked ? checked->property("_axis").toString() : QString();
    m_parameters.insert(QStringLiteral("enlargement"), !m_noEnlargement->isChecked());
    m_parameters.insert(QStringLiteral("interpolation"), m_interpolation->currentData().toString());
    m_parameters.insert(QStringLiteral("format"), m_option->config().format);
    m_parameters.insert(QStringLiteral("axis"), axis);
    if (axis == QLatin1String("ratio")) {
        m_parameters.insert(QStringLiteral("ratio"), m_ratio->value());
    } else if (axis == QLatin1String("size")) {
        m_parameters.insert(QStringLiteral("width"), m_width->value());
        m_parameters.insert(QStringLiteral("height"), m_height->value());
        m_parameters.insert(QStringLiteral("stretch"), m_stretch->isChecked());
    } else {
        // The four remaining axes share the one key "length"; "axis" tells targetSize() which side
        // it applies to.
        QSpinBox* box = checked ? spinOf(checked) : nullptr;
        if (!box)
            return false;
        m_parameters.insert(QStringLiteral("length"), box->value());
    }
    // exec() sets m_macros after the constructor has filled the map, so this key first appears on
    // a later change or at OK.
    if (!m_macros.isEmpty())
        m_parameters.insert(QStringLiteral("macroList"), QVariant::fromValue(QList<QString>(m_macros)));
    return true;
}

void BatchResizeDialog::onChanged()
{
    if (m_loading)
        return;
    // The order matters: the model computes new sizes from the updated map, the columns are then
    // fitted to the new texts, and the repaint is requested by hand because the model emits no
    // dataChanged for new sizes.
    updateParameters();
    m_model->setParameters(m_parameters);
    adjustColumns();
    m_list->viewport()->update();
}

void BatchResizeDialog::setMacroTitle()
{
    setWindowTitle(tr("macro/playmacro"));
    m_parameters.insert(QStringLiteral("title"), tr("macro/playmacro"));
}

// Adds the files to the list and runs the dialog modally. The model has had its parameters since
// the constructor, so the new sizes are right from the first display. A row of -1 means the end of
// the list.
int BatchResizeDialog::exec(const QStringList& files, const QStringList& macros)
{
    m_files = files;
    m_macros = macros;
    m_model->insertFiles(files, -1, nullptr, nullptr);
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    if (!macros.isEmpty())
        setMacroTitle();
    return QDialog::exec();
}

// An invalid location or name leaves the dialog open, and the name is not checked until the
// location passes. The parameters are read again here so that changes that did not trigger
// onChanged(), such as the resample choice, are included.
void BatchResizeDialog::onAccepted()
{
    if (!m_location->validate() || !m_name->validate())
        return;
    if (!updateParameters()) {
        reject();
        return;
    }
    // Created without a parent and not deleted by this dialog, so it outlives the dialog and can
    // be run after exec() returns.
    m_processor = new BatchProcessor;
    m_processor->setShowFolderButton(true);
    BatchWorker* worker = nullptr;
    if (!m_macros.isEmpty())
        worker = new BatchMacroWorker;
    else
        worker = new BatchResizeWorker;
    // Passes m_files, the paths given to exec(), and not the rows of the list, which leaves out
    // files it cannot measure.
    m_processor->setup(worker, m_files, QVariantList(), m_parameters, m_location->config(), m_name->config(),
                       m_option->config());
    accept();
}

void BatchResizeDialog::onFinished()
{
    saveSettings();
}

// Stores the value of each axis, not just the chosen one, so that switching axis in a later
// session brings back its last number.
void BatchResizeDialog::saveSettings()
{
    QVariantMap map;
    QAbstractButton* checked = m_axisGroup->checkedButton();
    map.insert(QStringLiteral("enlargement"), !m_noEnlargement->isChecked());
    map.insert(QStringLiteral("axis"), checked ? checked->property("_axis").toString() : QString());
    for (QAbstractButton* button : m_axisGroup->buttons()) {
        const QString name = button->property("_axis").toString();
        if (name == QLatin1String("ratio"))
            map.insert(name, m_ratio->value());
        else if (name == QLatin1String("size"))
            map.insert(name, QStringLiteral("%1,%2,%3")
                                 .arg(m_width->value())
                                 .arg(m_height->value())
                                 .arg(m_stretch->isChecked() ? 1 : 0));
        else if (QSpinBox* box = spinOf(button))
            map.insert(name, box->value());
    }
    map.insert(QStringLiteral("interpolation"), m_interpolation->currentData().toString());
    CoConfigStore::setMapValue(m_settingsKey, map);
    m_location->config().save();
    m_name->config().save();
    m_option->config().save();
}

void BatchResizeDialog::onLocationChanged()
{
    // The original name is allowed for any location type but 0, so this has to be repeated
    // whenever the location changes.
    m_name->setOriginalAllowed(m_location->config().type != 0);
}

// Gives the name column what the others leave, so columns 2 and 3 must be fitted first. With a
// header 500 wide and those columns at 90 and 100, the name gets 500 - 26 - 90 - 100 = 284. The
// minimum of 2 keeps it from vanishing in a narrow list.
void BatchResizeDialog::adjustColumns()
{
    QHeaderView* header = m_list->header();
    header->resizeSection(0, 26);
    m_list->resizeColumnToContents(2);
    m_list->resizeColumnToContents(3);
    const int rest = header->width() - 26 - header->sectionSize(2) - header->sectionSize(3);
    header->resizeSection(1, qMax(2, rest));
}

bool BatchResizeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list) {
        if (event->type() == QEvent::Show) {
            adjustColumns();
        } else if (event->type() == QEvent::Resize) {
            auto* resize = static_cast<QResizeEvent*>(event);
            // The first resize has no valid old size, and the Show branch does the full layout.
            // Later ones add just the difference to the name column, which keeps widths the user
            // has dragged: from 400 to 450 it grows by 50. The filter runs before the view handles
            // the event, so the event's sizes are used and not the header's width.
            if (resize->oldSize().isValid()) {
                QHeaderView* header = m_list->header();
                const int change = resize->size().width() - resize->oldSize().width();
                header->resizeSection(1, qMax(0, header->sectionSize(1) + change));
            }
        }
    }
    // The event is passed on in each case; the filter watches and does not consume.
    return CoDialog::eventFilter(watched, event);
}
