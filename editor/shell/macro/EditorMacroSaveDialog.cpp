/*
 * Shows the replayable steps of a photo as checkable rows, with rows for its decoration and
 * objects when it has them, and hands the ticked ones to an asynchronous-style saver. The rows and
 * the step list are tied together by position: a step's index, written as text, is the key of its
 * check box. A click on Save gathers the selection, settles a file name and starts the saver. The
 * saver's signals then lock the dialog, and on finishing either close it or leave it open for
 * another try.
 */
#include "editor/shell/macro/EditorMacroSaveDialog.h"

#include "common/shell/CoSandbox.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaver.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kSuffix = QStringLiteral(".dmxmcr");

} // namespace

EditorMacroSaveDialog::EditorMacroSaveDialog(EditorArea* area, const QString& name, QWidget* parent)
    : QDialog(parent)
    , m_area(area)
    , m_name(name)
{
    setWindowTitle(tr("save/savemacro"));
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(6, 6, 6, 6);
    listLayout->setSpacing(2);
    const QList<ActionProperty> steps = macroSteps();
    for (int i = 0; i < steps.size(); ++i) {
        const ActionProperty& step = steps.at(i);
        // The index goes in as a number and comes back as the key "0", "1" and so on, which is how
        // the other methods find the box of step i.
        addRow(listLayout, step.macroId(), i, step.text(), true);
    }
    // A stretch factor, so the spare room goes below the rows and not between them.
    listLayout->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    // The include options only when the photo has something to include.
    const bool hasDecoration = area && area->imageItem() && area->imageItem()->decorationMode() != 0;
    // Both tests also cover a null area, which gives a dialog without include rows.
    const bool hasObjects = area && area->objectItem() && area->objectItem()->hasObjects();
    if (hasDecoration || hasObjects) {
        layout->addWidget(new QLabel(tr("cmd/include"), this));
        if (hasDecoration)
            addRow(layout, QStringLiteral("EXTRA_Decoration"), QStringLiteral("decoration"), QString(), true);
        if (hasObjects)
            addRow(layout, QStringLiteral("EXTRA_Object"), QStringLiteral("object"), QString(), true);
    }

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttonBox);
    // Save has its own click handler and the box's accepted signal stays unconnected, so the click
    // doesn't close the dialog; accept() waits for a successful save.
    connect(m_buttonBox->button(QDialogButtonBox::Save), &QAbstractButton::clicked, this,
            &EditorMacroSaveDialog::onButtonClicked);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_saver = new EditorSaver(this);
    connect(m_saver, &EditorSaver::started, this, &EditorMacroSaveDialog::onSaveStarted);
    connect(m_saver, &EditorSaver::finished, this, &EditorMacroSaveDialog::onSaveFinished);
    m_waiting = new CoWaitingWidget(this);
    connect(m_saver, &EditorSaver::progressChanged, m_waiting, &CoWaitingWidget::setProgress);
    m_waiting->hide();
    resize(360, 420);
    // Sets the first state of Save: with no steps and nothing to include it starts disabled.
    updateButtonState();
}

void EditorMacroSaveDialog::addRow(QVBoxLayout* layout, const QString& macroId, const QVariant& key,
                                   const QString& text, bool checked)
{
    // Besides building the row, this call records the box in m_checkBoxes under the key, so each
    // key must be unique among the rows.
    const QVariantMap row =
        MACRO::MacroFilterContainer::instance()->createStepRow(layout, &m_checkBoxes, macroId, key, checked);
    auto* box = static_cast<QCheckBox*>(row.value(QStringLiteral("checkBox")).value<void*>());
    if (!box)
        return;
    // The box is empty when the catalogue has no title for the id; the step's own text then names
    // the row.
    if (box->text().isEmpty())
        box->setText(text);
    // Connected after the initial check state is set, so building rows can't call
    // updateButtonState while m_buttonBox is still null.
    connect(box, &QCheckBox::toggled, this, &EditorMacroSaveDialog::updateButtonState);
}

QList<ActionProperty> EditorMacroSaveDialog::macroSteps() const
{
    // Read afresh on each call. Row i stands for step i only while the history keeps the order it
    // had when the rows were built.
    return m_area ? m_area->historyManager()->actionList(true) : QList<ActionProperty>();
}

QCheckBox* EditorMacroSaveDialog::checkBox(const QString& key) const
{
    return m_checkBoxes.contains(key) ? static_cast<QCheckBox*>(m_checkBoxes.value(key).value<void*>()) : nullptr;
}

QString EditorMacroSaveDialog::proposedFileName(const QString& name)
{
    // Cuts at the last dot only. For ".jpg" the dot is at 0, the base is empty and the result is
    // "noname.dmxmcr".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot >= 0 ? name.left(dot) : name;
    if (base.isEmpty())
        base = QStringLiteral("noname");
    return base + kSuffix;
}

QString EditorMacroSaveDialog::withMacroSuffix(const QString& path)
{
    // An empty path means a cancelled dialog and must stay empty; "a.DMXMCR" already counts as
    // suffixed.
    if (path.isEmpty() || path.endsWith(kSuffix, Qt::CaseInsensitive))
        return path;
    return path + kSuffix;
}

// Enables Save while at least one step or include row is ticked.
void EditorMacroSaveDialog::updateButtonState()
{
    const int n = macroSteps().size();
    bool any = false;
    for (int i = 0; i < n && !any; ++i) {
        QCheckBox* box = checkBox(QString::number(i));
        any = box && box->isChecked();
    }
    for (const char* key : {"decoration", "object"}) {
        QCheckBox* box = checkBox(QLatin1String(key));
        any = any || (box && box->isChecked());
    }
    m_buttonBox->button(QDialogButtonBox::Save)->setEnabled(any);
}

void EditorMacroSaveDialog::onTitleButtonClicked()
{
    QObject* button = sender();
    if (!button)
        return;
    // A text slot is the key itself ("decoration"), a number becomes its decimal form, and a
    // negative number leaves the key empty, which matches no row.
    const QVariant slot = button->property("_slotIndex");
    QString key;
    if (slot.type() == QVariant::String)
        key = slot.toString();
    else if (slot.toInt() >= 0)
        key = QString::number(slot.toInt());
    if (QCheckBox* box = checkBox(key)) {
        // Keeps the toggle from running updateButtonState through the signal; the call at the end
        // does it once.
        const bool blocked = box->blockSignals(true);
        box->toggle();
        box->blockSignals(blocked);
    }
    updateButtonState();
}

void EditorMacroSaveDialog::onButtonClicked()
{
    const QList<ActionProperty> steps = macroSteps();
    // An earlier click may have filled the list before its file dialog was cancelled or its save
    // failed.
    m_selected.clear();
    for (int i = 0; i < steps.size(); ++i) {
        QCheckBox* box = checkBox(QString::number(i));
        if (box && box->isChecked())
            m_selected.append(steps.at(i));
    }
    QVariantMap options;
    for (const char* key : {"decoration", "object"}) {
        // An option is written only for a row that exists, so a photo without objects has no
        // "object" key rather than a false one.
        if (QCheckBox* box = checkBox(QLatin1String(key)))
            options.insert(QLatin1String(key), box->isChecked());
    }
    if (!CoSandbox::requestAccess(picturesPath()))
        return;
    const QString folder = macroFolderPath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    QString start = folder + QLatin1Char('/') + proposedFileName(m_name);
    QString path;
    // Typing "a" gives "a.dmxmcr"; if that exists and the user declines to replace it, the file
    // dialog opens again at that path. Cancelling there leaves the macro dialog open.
    for (;;) {
        const QString chosen =
            QFileDialog::getSaveFileName(this, tr("save/savemacro"), start, QStringLiteral("Macro File (*.dmxmcr)"));
        if (chosen.isEmpty())
            return;
        path = withMacroSuffix(chosen);
        // The file dialog asked about the name as typed; with the suffix it may name a file that exists.
        if (path == chosen || !QFileInfo::exists(path) || confirmReplace(path))
            break;
        start = path;
    }
    if (!m_area || !m_area->document())
        return;
    // The outcome is handled in onSaveFinished, not here.
    m_saver->saveMacro(m_area->document(), path, m_selected, options);
}

bool EditorMacroSaveDialog::confirmReplace(const QString& path)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), tr("fileop/queryoverwrite").arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // No is the default, so pressing Enter by reflex doesn't replace the file.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void EditorMacroSaveDialog::onSaveStarted()
{
    m_waiting->showWaiting(true, 500);
    // Blocks a second save and changes to the ticks during the run; onSaveFinished must enable the
    // dialog again on success and failure alike.
    setEnabled(false);
}

void EditorMacroSaveDialog::onSaveFinished(QString filePath, bool success, QString error)
{
    Q_UNUSED(filePath);
    m_waiting->hideWaiting();
    setEnabled(true);
    if (success) {
        if (m_area)
            m_area->showToast(tr("msg/saved"));
        accept();
        return;
    }
    // After a failure the dialog stays open with its ticks, so the user can save again under
    // another name.
    QString text = tr("msg/failedtosave");
    if (!error.isEmpty())
        text += QLatin1Char(' ') + error;
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}
