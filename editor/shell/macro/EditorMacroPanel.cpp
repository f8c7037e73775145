/*
 * Plays a macro, a stored list of filter steps, on the current picture, either straight away or
 * first as a preview inside the panel. preparePanel() takes the start picture with its objects and
 * decoration as the base state and builds the rows; runMacro() then queues the checked steps.
 * processNextStep() hands one step to the processor and onProcessFinished() stores its picture in
 * m_currentImage and starts the next, until endRun() closes the run. The successful steps gather
 * in m_results, which applyToEditor() turns into history entries. m_previewMode and m_done decide
 * which buttons work and whether the end of a run closes the panel.
 */
#include "editor/shell/macro/EditorMacroPanel.h"

#include "common/graphics/DropHintLabel.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CompareButtonHelper.h"
#include "common/widgets/HelpPage.h"
#include "common/widgets/IconTools.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/shell/modes/EditorModeFrame.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/shell/pages/EditorPropertyFactory.h"
#include "editor/pagebase/EditorPropertyWidget.h"
#include "editor/render/OpenglSurfaceContainer.h"
#include "imageworker/ImagePointer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFrame* transparentFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // palette() gives a copy, so the changed palette has to be set back on the frame to have any
    // effect.
    QPalette palette = frame->palette();
    palette.setBrush(QPalette::Window, Qt::transparent);
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    return frame;
}

} // namespace

// Builds the view and the control column, but no step rows: the macro is first read in
// buildSteps(). The view starts hidden and the panel shows only the controls until onApply() turns
// the preview on.
EditorMacroPanel::EditorMacroPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("macro/playmacro"));

    m_view = new GraphicsView(this);
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    m_view->installEventFilter(this);
    leftLayout()->addWidget(m_view, 1);
    m_view->hide();
    // The pointer travels as void*, so a reader of this property must cast it back to exactly
    // GraphicsView*.
    setProperty("graphicsview", QVariant::fromValue(static_cast<void*>(m_view)));

    m_imageItem = new EditorImageItem;
    m_imageItem->setDecorationVisible(true);
    m_imageItem->setBackgroundBrush(CoBrush(Qt::white, QString(), 100));
    m_imageItem->setDecorationMode(1);
    m_view->graphicsScene()->addItem(m_imageItem);
    m_view->centerOn(m_imageItem);

    m_objectLayer = new EditorObjectControlItem(m_view);
    m_objectLayer->setImageHolder(EditorImageItem::createImageHolder(m_imageItem, this));
    m_view->graphicsScene()->addItem(m_objectLayer);
    m_objectLayer->setPos(0, 0);
    connect(m_view, &GraphicsView::fastModeChanged, m_objectLayer, &EditorObjectControlItem::setFastMode);
    m_objectLayer->activate();
    m_objectLayer->setSelectionEnabled(false);
    m_objectLayer->hide();
    connect(m_objectLayer, &EditorObjectControlItem::stateChanged, this, &EditorMacroPanel::onObjectStateChanged);

    setContentFixedWidth(400);
    controlLayout()->setContentsMargins(6, 6, 6, 6);
    controlLayout()->setSpacing(6);
    m_controls = new QWidget(this);
    auto* controlsLayout = new QVBoxLayout(m_controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlLayout()->addWidget(m_controls, 1);

    m_stepsGroup = new QGroupBox(tr("filter/filters"), m_controls);
    auto* groupLayout = new QVBoxLayout(m_stepsGroup);
    groupLayout->setContentsMargins(6, 6, 6, 6);
    groupLayout->setSpacing(0);
    controlsLayout->addWidget(m_stepsGroup, 1);
    m_scrollArea = new CoScrollArea(Qt::Vertical, m_stepsGroup);
    m_scrollArea->installEventFilter(this);
    // Made without a parent, because setWidget() below hands it to the scroll area.
    m_stepList = transparentFrame(nullptr);
    m_stepList->setObjectName(QStringLiteral("filterListFrame"));
    auto* listLayout = new QVBoxLayout(m_stepList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    m_scrollArea->setWidget(m_stepList);
    m_scrollArea->setWidgetResizable(true);
    groupLayout->addWidget(m_scrollArea, 1);
    groupLayout->addSpacing(4);
    m_editButtonFrame = transparentFrame(m_stepsGroup);
    auto* editLayout = new QVBoxLayout(m_editButtonFrame);
    editLayout->setContentsMargins(0, 0, 0, 0);
    auto* editRow = new QHBoxLayout;
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->setSpacing(4);
    m_editCancel = new CoIconButton(QStringLiteral("common_cancel"), m_editButtonFrame);
    m_editCancel->useBoxColorSet();
    m_editCancel->setText(tr("cancel"));
    m_editApply = new CoIconButton(QStringLiteral("common_apply"), m_editButtonFrame);
    m_editApply->useApplyColorSet();
    m_editApply->setText(tr("apply"));
    editRow->addWidget(m_editCancel);
    editRow->addWidget(m_editApply);
    editLayout->addLayout(editRow);
    connect(m_editCancel, &QAbstractButton::clicked, this, &EditorMacroPanel::onPropertyCancel);
    connect(m_editApply, &QAbstractButton::clicked, this, &EditorMacroPanel::onPropertyApply);
    groupLayout->addWidget(m_editButtonFrame);
    // The frame with the cancel and apply buttons is shown only while a step's page is open; the
    // page itself is inserted above them.
    m_editButtonFrame->hide();

    m_includeFrame = transparentFrame(m_controls);
    auto* includeLayout = new QVBoxLayout(m_includeFrame);
    includeLayout->setContentsMargins(0, 0, 0, 0);
    includeLayout->setSpacing(2);
    includeLayout->addWidget(new QLabel(tr("cmd/include"), m_includeFrame));
    m_includeList = transparentFrame(m_includeFrame);
    auto* includeListLayout = new QVBoxLayout(m_includeList);
    includeListLayout->setContentsMargins(11, 0, 0, 0);
    includeListLayout->setSpacing(2);
    includeLayout->addWidget(m_includeList);
    controlsLayout->addWidget(m_includeFrame);

    m_previewButton = new CoIconButton(this);
    m_previewButton->setText(tr("jpegoptions/preview"));
    auto* previewRow = new QHBoxLayout;
    previewRow->setContentsMargins(0, 0, 0, 0);
    previewRow->addWidget(m_previewButton);
    addButtonLayout(previewRow);

    addCompareButton(false);
    addResetButton();
    addCancelButton();
    addApplyButton();
    applyButton()->setText(tr("ok"));
    connect(resetButton(), &QAbstractButton::clicked, this, &EditorMacroPanel::onReset);
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorMacroPanel::onAccepted);
    // Mind the slot names: the preview button leads to onApply(), which plays the macro and keeps
    // the panel open, while the OK button leads to onAccepted(), which is about closing it.
    connect(m_previewButton, &QAbstractButton::clicked, this, &EditorMacroPanel::onApply);

    auto* compare = new CompareButtonHelper(compareButton());
    compare->addWidget(this);
    // Queued, so the picture is swapped from the event loop and not in the middle of the helper's
    // own event handling.
    connect(compare, &CompareButtonHelper::pressed, this, &EditorMacroPanel::onComparePress, Qt::QueuedConnection);
    connect(compare, &CompareButtonHelper::released, this, &EditorMacroPanel::onCompareRelease,
            Qt::QueuedConnection);

    updateButtons();
}

EditorMacroPanel::~EditorMacroPanel()
{
    // The page's own items live in the view's scene: drop the page before the view goes.
    delete m_openPage;
    m_openPage = nullptr;
}

// Reads the dynamic property anew at every call and gives an empty map when it is not set. Steps
// are copied out once in buildSteps(), but size, objects and decoration are read again up to
// applyToEditor(), so the property must stay unchanged that long.
QVariantMap EditorMacroPanel::macro() const
{
    return property("_actionName").toMap();
}

// The keys are a step's zero-based index as text ("0", "1") and the words "decoration" and
// "object". createStepRow() gets the map to fill; an unknown key gives null.
QCheckBox* EditorMacroPanel::checkBox(const QString& key) const
{
    if (!m_checkBoxes.contains(key))
        return nullptr;
    return static_cast<QCheckBox*>(m_checkBoxes.value(key).value<void*>());
}

// A key without a box counts as unchecked, so such a step or extra is not played.
bool EditorMacroPanel::isChecked(const QString& key) const
{
    QCheckBox* box = checkBox(key);
    return box && box->isChecked();
}

QVariantMap EditorMacroPanel::safeParameters(const QVariantMap& parameters)
{
    return ActionProperty::storableParameters(parameters);
}

// Fixes the state that a reset, a compare and every run start from, so it has to come before
// runMacro(). The rows are built last.
void EditorMacroPanel::preparePanel()
{
    // The box of an earlier run's left-out steps is a window of its own: it would stay over
    // this player, which is about another macro.
    closeLeftOutBox();
    m_startImage = m_currentImage = currentImage();
    setPreviewImage(m_startImage);
    EditorArea* area = editorArea();
    // The factors are 1 because these objects belong to the very picture being shown; objects of
    // the macro are scaled by objectScale() instead.
    if (area && area->objectItem())
        m_objectLayer->loadObjectList(area->objectItem()->saveObjectList(), 1, 1);
    // Saved only after the editor's objects are loaded, since showObjects() goes back to this
    // state before it adds anything.
    m_baseObjectState = m_objectLayer->saveState();
    if (area && area->imageItem())
        m_baseDecoration = area->imageItem()->decoration();
    else if (imageItem())
        m_baseDecoration = imageItem()->decoration();
    buildSteps();
}

// Makes a row for every step and for the two extras. Once m_steps has entries a further call
// returns at once, which keeps the user's checks and edited parameters and prevents double rows.
void EditorMacroPanel::buildSteps()
{
    if (!m_steps.isEmpty())
        return;
    MACRO::MacroFilterContainer* catalogue = MACRO::MacroFilterContainer::instance();
    const QVariantMap content = macro();
    const QVariantList entries = content.value(QStringLiteral("filter")).toList();
    auto* listLayout = static_cast<QBoxLayout*>(m_stepList->layout());
    for (int i = 0; i < entries.size(); ++i) {
        const QVariantMap entry = entries.at(i).toMap();
        ActionProperty step(entry.value(QStringLiteral("action")).toString(),
                            safeParameters(entry.value(QStringLiteral("parameters")).toMap()));
        step.setText(entry.value(QStringLiteral("actionName")).toString());
        step.setId(entry.value(QStringLiteral("id")).toString());
        step.setMacroId(entry.value(QStringLiteral("macroId")).toString());
        // A missing time becomes 0 and a negative one is raised to 0; runMacro() gives such a step
        // a weight of 200 in the progress plan.
        step.setProcessingTime(std::max<qint64>(0, entry.value(QStringLiteral("time")).toLongLong()));
        m_steps.append(step);
        // The index i becomes the key of the row's check box and must equal the step's place in
        // m_steps, because runMacro() looks up the box by that place. Every entry is therefore
        // appended, even one that turns out not to be playable.
        const QVariantMap row = catalogue->createStepRow(listLayout, &m_checkBoxes, step.macroId(), i, true);
        // A step the catalogue has no title for goes by its page's title, else by the name its
        // page stored (a page may store another name than its title).
        if (auto* box = static_cast<QCheckBox*>(row.value(QStringLiteral("checkBox")).value<void*>());
            box && box->text().isEmpty()) {
            const QString page = EditorPropertyFactory::title(step.macroId());
            box->setText(!page.isEmpty() ? page : step.text().isEmpty() ? step.macroId() : step.text());
        }
        // From here on a continue only costs the row its edit button; the step is already in
        // m_steps and can be played.
        if (!catalogue->isEditable(step.macroId()))
            continue;
        // The page is made just to learn whether the factory has one for this step, and is deleted
        // again. The page that gets shown is created in onTitleButtonClicked().
        EditorPropertyWidget* page = EditorPropertyFactory::create(step.macroId(), nullptr, this);
        if (!page)
            continue;
        delete page;
        auto* frame = static_cast<QFrame*>(row.value(QStringLiteral("frame")).value<void*>());
        auto* rowLayout = frame ? qobject_cast<QHBoxLayout*>(frame->layout()) : nullptr;
        if (!rowLayout)
            continue;
        auto* edit = new CoIconButton(frame);
        edit->setText(QStringLiteral(" ... "));
        // Ties the button to its step: the slot reads this index back from sender(). An integer
        // means "open the page", while a string there would only toggle a check box.
        edit->setProperty("_slotIndex", i);
        connect(edit, &QAbstractButton::clicked, this, &EditorMacroPanel::onTitleButtonClicked, Qt::QueuedConnection);
        WheelEventEater::instance()->attach(edit);
        rowLayout->addWidget(edit);
    }
    if (m_steps.isEmpty()) {
        // The hint is in no layout; eventFilter() centres it whenever the scroll area is resized.
        m_emptyHint = new DropHintLabel(m_scrollArea);
        m_emptyHint->setHintText(tr("status/empty"));
        m_emptyHint->setEnabled(false);
        m_emptyHint->show();
    }
    // A stretch factor, so the spare room goes below the rows and not into them.
    listLayout->addStretch(1);
    // Both extra rows are made for every macro, and the one whose key the macro lacks is disabled,
    // so the user sees that it is not included.
    auto* includeLayout = static_cast<QBoxLayout*>(m_includeList->layout());
    const bool hasDecoration = content.contains(QStringLiteral("decoration"));
    const bool hasObjects = content.contains(QStringLiteral("object"));
    const QVariantMap decorationRow = catalogue->createStepRow(includeLayout, &m_checkBoxes, QStringLiteral("EXTRA_Decoration"),
                                                               QStringLiteral("decoration"), hasDecoration);
    const QVariantMap objectRow = catalogue->createStepRow(includeLayout, &m_checkBoxes, QStringLiteral("EXTRA_Object"),
                                                           QStringLiteral("object"), hasObjects);
    const std::pair<const QVariantMap*, bool> includes[] = {{&decorationRow, hasDecoration}, {&objectRow, hasObjects}};
    for (const auto& include : includes) {
        auto* frame = static_cast<QFrame*>(include.first->value(QStringLiteral("frame")).value<void*>());
        if (frame && !include.second)
            frame->setEnabled(false);
    }
    // A decoration naming a file that is not here or not of its kind would draw as the item's
    // default or not at all: it is left out of every run and named.
    if (hasDecoration) {
        ActionProperty row;
        row.setMacroId(QStringLiteral("EXTRA_Decoration"));
        const QString missing = catalogue->missingInDecoration(content.value(QStringLiteral("decoration")));
        if (!missing.isEmpty()) {
            m_decorationLeftOut = catalogue->leftOutText(row, missing);
            // Unchecking makes isChecked("decoration") false, so runs and applyToEditor() pass the
            // decoration over; disabling the row keeps the user from checking it again. The stored
            // text is added to the list of each run.
            if (auto* box = static_cast<QCheckBox*>(decorationRow.value(QStringLiteral("checkBox")).value<void*>()))
                box->setChecked(false);
            if (auto* frame = static_cast<QFrame*>(decorationRow.value(QStringLiteral("frame")).value<void*>()))
                frame->setEnabled(false);
        }
    }
    if (editorArea() && editorArea()->objectItem())
        m_objectLayer->setTagValues(editorArea()->objectItem()->tagValues());
    updateButtons();
}

// Copies the checked steps to the queue and returns before they are finished; m_done is then set
// by endRun(). Only with nothing checked is the run over on return, and onAccepted() relies on
// that difference.
void EditorMacroPanel::runMacro()
{
    // An open box lists an earlier run's left-out steps: this run's list, if any, replaces it.
    closeLeftOutBox();
    m_queue.clear();
    m_queueNumbers.clear();
    m_leftOut.clear();
    if (!m_decorationLeftOut.isEmpty())
        m_leftOut.append(m_decorationLeftOut);
    m_plan.clearSteps();
    // Plan names count queue places, while m_queueNumbers keeps the step's number in the list.
    // With the first and third of three steps checked, the plan holds "0" and "1" and the numbers
    // are 1 and 3, so a message about the third step still says 3.
    for (int i = 0; i < m_steps.size(); ++i) {
        if (!isChecked(QString::number(i)))
            continue;
        const ActionProperty& step = m_steps.at(i);
        // The recorded time is the step's weight in the progress plan. Steps with times 0 and 600
        // enter with 200 and 600, so a step without a time still gets a part of the bar.
        m_plan.addStep(QByteArray::number(m_queue.size()), step.processingTime() != 0 ? double(step.processingTime()) : 200.0);
        m_queue.append(step);
        m_queueNumbers.append(i + 1);
    }
    if (!m_queue.isEmpty()) {
        m_plan.update();
        showWaiting(true);
        setWaitingProgress(1);
        m_results.clear();
        scheduleProcess();
        return;
    }
    // With no step to play the picture stays as it is, but the checked objects and decoration are
    // still shown and count as a finished run.
    m_done = true;
    if (!m_leftOut.isEmpty())
        showLeftOut();
    showObjects(isChecked(QStringLiteral("object")));
    showDecoration(isChecked(QStringLiteral("decoration")));
    updateButtons();
}

// Takes steps from the front of the queue until one can be started, and returns true for it; false
// means the queue ran empty. A step that is left out does not touch m_currentImage, so the next
// one works on the same picture.
bool EditorMacroPanel::processNextStep()
{
    MACRO::MacroFilterContainer* catalogue = MACRO::MacroFilterContainer::instance();
    while (!m_queue.isEmpty()) {
        ActionProperty step = m_queue.takeFirst();
        // Taken together with the step, so both lists must be filled and emptied in step.
        // leaveOut() uses this number, and must therefore be called before the next step is taken.
        m_currentNumber = m_queueNumbers.isEmpty() ? 0 : m_queueNumbers.takeFirst();
        // Counted for left-out steps too. Otherwise the later steps would ask for the plan range
        // of an earlier one.
        const QByteArray planName = QByteArray::number(m_stepCounter++);
        m_maskPassPending = false;
        if (step.contains(QStringLiteral("_mask"))) {
            // A step with a mask needs two passes: the filter runs first and onProcessFinished()
            // then blends its picture with the one before. The mask is fitted to the current size,
            // since an earlier step may have changed it, say from 800 x 600 to 400 x 300.
            m_maskPassPending = true;
            step[QStringLiteral("_mask")] =
                MACRO::fitBitmapImage(step.value(QStringLiteral("_mask")).toMap(), m_currentImage.size());
        }
        m_currentStep = step;
        const std::pair<double, double> range = m_plan.beginStep(planName);
        // The handler ends up as the action of the step's history entry. It stays null when the
        // editor area or the bar or box it is looked up in is not there.
        m_currentHandler = nullptr;
        EditorArea* area = editorArea();
        if (step.macroId().startsWith(QLatin1String("BASIC_"))) {
            if (area && area->topFrame())
                m_currentHandler = area->topFrame()->mode(0);
        } else if (area && area->propertyBox()) {
            m_currentHandler = area->propertyBox()->page(step.macroId());
        }
        // A 3D step renders on the shared offscreen surface, which is made on this (GUI) thread.
        if (step.macroId() == QLatin1String("BASIC_3DObject") || step.macroId() == QLatin1String("BASIC_3DPlane"))
            Filter3dEngine::OpenglSurfaceContainer::instance()->surface();
        FilterWorker* worker = catalogue->workers()->worker(step.macroId());
        if (!worker) {
            leaveOut(step, tr("macro/noworker"));
            continue;
        }
        // A step naming a file or an item not here would play as its page's default.
        const QString missing = catalogue->missingItem(step);
        if (!missing.isEmpty()) {
            leaveOut(step, missing);
            continue;
        }
        // A step that cannot be played is left out, as one without a worker, and named.
        QString refusal;
        if (!catalogue->prepareStep(&step, &refusal)) {
            leaveOut(step, refusal);
            continue;
        }
        // Taken a second time because prepareStep() gets the step by pointer and may change it;
        // the prepared form is what goes into the results and the history.
        m_currentStep = step;
        // Clears what an earlier use of this worker may have kept, as that could belong to another
        // picture. onProcessFinished() clears it again after the step.
        worker->resetCache(QVariant());
        // The last two values are the part of the progress bar that this step may fill, as given
        // by the plan.
        processor()->process(worker, m_currentImage, step, 0, int(range.first), int(range.second));
        return true;
    }
    return false;
}

void EditorMacroPanel::leaveOut(const ActionProperty& step, const QString& why)
{
    m_leftOut.append(MACRO::MacroFilterContainer::instance()->leftOutText(step, why, m_currentNumber));
}

// Every left-out step with its reason, in a box that stays until the user closes it: a toast
// is one line high and gone after a second. Not modal, so the run ends and the panel closes as
// it would; a later run's list replaces what an open box shows.
void EditorMacroPanel::showLeftOut()
{
    // Owned by the editor's window where there is one, so the box does not go with this panel.
    // leftOutBox() must pick the same owner or it would not find the box.
    EditorArea* area = editorArea();
    QWidget* owner = area ? area->window() : window();
    QMessageBox* box = leftOutBox();
    if (!box) {
        box = new QMessageBox(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok, owner,
                              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        box->setObjectName(QStringLiteral("macroLeftOutBox"));
        // Closing deletes the box, which is why no pointer to it is kept and leftOutBox() searches
        // for it each time.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->setTextFormat(Qt::PlainText);
    }
    box->setText(m_leftOut.join(QLatin1Char('\n')));
    box->show();
    box->raise();
}

// The search goes by object name below the owner window, so it also finds a box that an earlier
// panel opened there.
QMessageBox* EditorMacroPanel::leftOutBox() const
{
    EditorArea* area = editorArea();
    QWidget* owner = area ? area->window() : window();
    return owner ? owner->findChild<QMessageBox*>(QStringLiteral("macroLeftOutBox")) : nullptr;
}

void EditorMacroPanel::closeLeftOutBox()
{
    QMessageBox* box = leftOutBox();
    if (!box)
        return;
    // Deleted later: without its name a list shown before then gets a box of its own.
    box->setObjectName(QString());
    box->close();
}

// Starts the queue. If every queued step is left out, no worker will report back, so the run has
// to be ended here.
void EditorMacroPanel::process()
{
    if (!processNextStep())
        endRun();
}

// Closes the panel by itself only without a preview; with one, the user looks at the result and
// presses OK. The visibility test keeps a run that ends while the panel is closing from accepting
// it. m_done is set before updateButtons(), which reads it.
void EditorMacroPanel::endRun()
{
    finishProcess();
    hideWaiting();
    if (!m_leftOut.isEmpty())
        showLeftOut();
    m_done = true;
    showObjects(isChecked(QStringLiteral("object")));
    showDecoration(isChecked(QStringLiteral("decoration")));
    updateButtons();
    if (!m_previewMode && isVisible() && !isClosing())
        accept();
}

// Receives the result of a filter pass or of a blend pass, told apart by m_maskPassPending. A
// masked step comes here twice: the first call starts the blend and returns, the second stores the
// blended picture and goes on with the queue.
void EditorMacroPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    if (FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(actionProperty.macroId()))
        worker->resetCache(QVariant());
    if (m_maskPassPending && !image.isNull()) {
        // Saved now because the next call brings the blend's property; the results must name the
        // filter step itself.
        m_currentStep = actionProperty;
        // The blend gets the filtered picture as input and the address of m_currentImage, which
        // still holds the picture before this step, as source. m_currentImage may thus be replaced
        // only after the blend is done.
        const ActionProperty blend(QStringLiteral("___MASK_FINISH___"),
                                   {{QStringLiteral("parameters"), actionProperty.value(QStringLiteral("_mask"))},
                                    {QStringLiteral("sourceImagePtr"), imagePointerVariant(&m_currentImage)}});
        // Start and end are the same value, so the blend does not move the progress bar.
        const double end = m_plan.beginStep().second;
        // Cleared before the blend starts; otherwise its own result would be blended once more.
        m_maskPassPending = false;
        processor()->process(maskWorker(), image, blend, 0, int(end), int(end));
        return;
    }
    m_maskPassPending = false;
    // A step that made no picture (an unknown mode, a failure, a cancel) is left out: the
    // photo would otherwise become empty.
    if (image.isNull() && filterResult != 1)
        leaveOut(m_currentStep, tr("macro/noresult"));
    // A null picture never replaces m_currentImage and makes no entry in the results. With a
    // filterResult of 1 it is also not listed as left out.
    if (!image.isNull()) {
        m_currentImage = image;
        setPreviewImage(image);
        StepResult result;
        result.handler = m_currentHandler;
        result.action = m_currentStep;
        result.image = image;
        result.processingTime = actionProperty.processingTime();
        m_results.append(result);
    }
    if (processNextStep())
        return;
    endRun();
}

// In preview mode the button is enabled only after a run, so the result is ready to hand over.
// Otherwise the macro is played now: accept() follows here if there was nothing to play, else from
// endRun().
void EditorMacroPanel::onAccepted()
{
    if (m_previewMode) {
        accept();
        return;
    }
    runMacro();
    if (m_done)
        accept();
}

// The first press switches to preview mode and shows the view, then calls this slot again after
// 100 ms, which now takes the upper branch and plays the macro. Later presses play it directly.
void EditorMacroPanel::onApply()
{
    if (m_previewMode) {
        runMacro();
        return;
    }
    m_previewButton->setText(tr("apply"));
    m_previewMode = true;
    m_view->show();
    updateButtons();
    // One pixel more is enough to cause a resize, so the panel is laid out again with the view now
    // visible. The timer below gives that time to happen before the run.
    resize(width() + 1, height() + 1);
    QTimer::singleShot(100, this, &EditorMacroPanel::onApply);
}

// Goes back to the state before the run and unlocks the choices, while the view stays open.
void EditorMacroPanel::onReset()
{
    // The next run names its plan steps from "0" again, so the counter that looks them up has to
    // start there too.
    m_stepCounter = 0;
    m_done = false;
    m_results.clear();
    m_currentImage = m_startImage;
    setPreviewImage(m_startImage);
    showObjects(false);
    m_imageItem->applyDecoration(m_baseDecoration, true);
    m_view->viewport()->update();
    updateButtons();
}

// Changes only what is shown. m_currentImage and m_results keep the outcome, so releasing the
// button can bring it back.
void EditorMacroPanel::onComparePress()
{
    showCompareLabel(m_view);
    setPreviewImage(m_startImage);
    showObjects(false);
    m_imageItem->applyDecoration(m_baseDecoration, true);
    m_view->viewport()->update();
}

// The picture is set before the objects, because their scale is worked out from the picture shown.
void EditorMacroPanel::onCompareRelease()
{
    hideCompareLabel();
    if (!m_currentImage.isNull())
        setPreviewImage(m_currentImage);
    showObjects(isChecked(QStringLiteral("object")));
    showDecoration(isChecked(QStringLiteral("decoration")));
}

void EditorMacroPanel::onHelpButtonClicked()
{
    openHelpPage(QStringLiteral("editor_macro"));
}

// Without a preview, rows and OK are open, and reset and compare are hidden. In preview mode
// before a run the rows are open and OK is blocked; after it the rows are locked until a reset, so
// that the checks keep matching the result on screen.
void EditorMacroPanel::updateButtons()
{
    if (m_previewMode) {
        resetButton()->show();
        compareButton()->show();
        m_previewButton->setEnabled(!m_done);
        resetButton()->setEnabled(m_done);
        applyButton()->setEnabled(m_done);
        compareButton()->setEnabled(m_done);
        m_stepList->setEnabled(!m_done);
        m_includeList->setEnabled(!m_done);
    } else {
        m_previewButton->setEnabled(true);
        resetButton()->setEnabled(false);
        applyButton()->setEnabled(true);
        compareButton()->setEnabled(false);
        m_stepList->setEnabled(true);
        m_includeList->setEnabled(true);
        resetButton()->hide();
        compareButton()->hide();
    }
}

// The item gets the picture first, because the scene rectangle, the zoom and the object layer's
// rectangle are all taken from it. m_currentImage is left to the caller.
void EditorMacroPanel::setPreviewImage(const QImage& image)
{
    m_view->graphicsScene()->invalidate();
    m_imageItem->setImage(image);
    m_view->graphicsScene()->setSceneRect(m_imageItem->boundingRect());
    fitPreviewZoom();
    m_objectLayer->setImageRect(m_imageItem->imageRect());
    m_objectLayer->setVisible(!image.isNull());
    m_view->viewport()->update();
}

void EditorMacroPanel::fitPreviewZoom()
{
    const double z = m_view->fitZoom(m_imageItem->boundingRect().size(), false);
    // Lower and upper limit are the same, which holds the view at the fitting zoom.
    m_view->setZoomRange(z, z);
    m_view->setZoom(z);
}

// How much the shown picture has shrunk or grown against the start picture, by the smaller ratio.
// From 1000 x 800 to 500 x 800 the ratios are 0.5 and 1, so the scale is 0.5. It depends on the
// view holding the result and is 1 for an empty start picture.
double EditorMacroPanel::resultScale() const
{
    const QRectF rect = m_imageItem->imageRect();
    if (m_startImage.width() <= 0 || m_startImage.height() <= 0)
        return 1.0;
    return std::min(rect.width() / m_startImage.width(), rect.height() / m_startImage.height());
}

// Leads from the picture size stored in the macro to the one shown, per axis: a stored 1000 x 500
// and a shown 2000 x 1500 give (2, 3). Without a usable size the objects keep their stored
// measures.
QPointF EditorMacroPanel::objectScale() const
{
    const QSize size = macro().value(QStringLiteral("size")).toSize();
    const QRectF rect = m_imageItem->imageRect();
    if (!size.isValid() || size.isEmpty() || !rect.isValid())
        return QPointF(1, 1);
    return QPointF(rect.width() / size.width(), rect.height() / size.height());
}

void EditorMacroPanel::showObjects(bool on)
{
    // Starting from the base state keeps repeated calls from adding up: two calls at a scale of
    // 0.5 leave the objects at 0.5 and not at 0.25.
    m_objectLayer->restoreState(m_baseObjectState);
    const double s = resultScale();
    if (s != 1.0)
        m_objectLayer->scaleObjects(s, false);
    if (on) {
        const QPointF scale = objectScale();
        m_objectLayer->loadObjectList(macro().value(QStringLiteral("object")), scale.x(), scale.y());
    }
    m_objectLayer->saveState();
    m_view->viewport()->update();
}

// Switching off brings back the decoration the picture had before the macro, which need not be an
// empty one.
void EditorMacroPanel::showDecoration(bool on)
{
    m_imageItem->applyDecoration(on ? macro().value(QStringLiteral("decoration")) : m_baseDecoration, true);
    m_view->viewport()->update();
}

void EditorMacroPanel::onObjectStateChanged()
{
    m_objectLayer->saveState();
}

// Opens the page of the step whose button was pressed. If a page is open already, or the step has
// none, the press toggles the check box with the same key instead.
void EditorMacroPanel::onTitleButtonClicked()
{
    QObject* button = sender();
    if (!button)
        return;
    const QVariant slot = button->property("_slotIndex");
    QString key;
    int index = -1;
    // Tested before the number, since a string such as "3" can be converted to int too and would
    // be taken for a step index.
    if (slot.type() == QVariant::String) {
        key = slot.toString();
    } else if (slot.canConvert<int>() && slot.toInt() >= 0) {
        index = slot.toInt();
        key = QString::number(index);
    }
    if (index >= 0 && index < m_steps.size() && !m_openPage) {
        const QString macroId = m_steps.at(index).macroId();
        MACRO::MacroFilterContainer* catalogue = MACRO::MacroFilterContainer::instance();
        EditorPropertyWidget* page =
            catalogue->isEditable(macroId) ? EditorPropertyFactory::create(macroId, nullptr, this) : nullptr;
        if (page) {
            m_stepsGroup->setTitle(catalogue->title(macroId));
            page->setTitle(QString(), QString());
            if (auto* widget = qobject_cast<QWidget*>(button))
                clearHoverState(widget);
            connect(page, &EditorPropertyWidget::visibilityChanged, this, &EditorMacroPanel::onPropertyVisibilityChanged);
            connect(page, &EditorPropertyWidget::accepted, this, &EditorMacroPanel::onPropertyApply);
            m_openPage = page;
            // The page works on the start picture and not on the result of the steps before this
            // one. The index set next is what onPropertyApply() uses to find the step again.
            page->showStandalone(m_steps.at(index), &m_startImage);
            page->setProperty("_macro_index", index);
            auto* layout = static_cast<QBoxLayout*>(m_editButtonFrame->layout());
            const bool fixed = page->sizePolicy().verticalPolicy() == QSizePolicy::Fixed;
            layout->insertWidget(0, page, fixed ? 1 : 0, Qt::AlignTop);
            page->setStyleSheet(QStringLiteral("margin:0px;border:none"));
            page->show();
            onPropertyVisibilityChanged(true);
            // The page may reach down to 12 pixels above the cancel button, so with the button at
            // 400 it gets 388. adjustContentSize() repeats this when the panel changes.
            page->setPageHeight(m_editCancel->y() - 12);
            return;
        }
    }
    if (QCheckBox* box = checkBox(key)) {
        // With signals blocked, the box changes without telling its listeners.
        const bool blocked = box->blockSignals(true);
        box->toggle();
        box->blockSignals(blocked);
    }
}

// A page that hides itself is treated as cancelled. While one is open, the list, the extras and
// the panel's own buttons are out of reach, so no run can start with a half-edited step.
void EditorMacroPanel::onPropertyVisibilityChanged(bool visible)
{
    if (!visible) {
        onPropertyCancel();
        return;
    }
    m_scrollArea->hide();
    m_includeFrame->hide();
    m_editButtonFrame->show();
    m_previewButton->hide();
    if (QWidget* frame = findChild<QFrame*>(QStringLiteral("buttonFrame"))) {
        frame->setEnabled(false);
        frame->hide();
    }
}

// Writes the page's values into the step and then closes the page the same way as a cancel. Only
// m_steps changes; the values take effect in the next run.
void EditorMacroPanel::onPropertyApply()
{
    if (m_openPage) {
        const int i = m_openPage->property("_macro_index").toInt();
        if (i >= 0 && i < m_steps.size()) {
            ActionProperty q = m_openPage->buildActionProperty(true);
            QVariantMap parameters = q.parameters();
            // The step's mask is carried over from the old parameters; replacing them with the
            // page's alone could lose it and the filter would then cover the whole picture.
            if (m_steps.at(i).contains(QStringLiteral("_mask")))
                parameters.insert(QStringLiteral("_mask"), m_steps.at(i).value(QStringLiteral("_mask")));
            m_steps[i].setParameters(parameters);
        }
    }
    onPropertyCancel();
}

void EditorMacroPanel::onPropertyCancel()
{
    EditorPropertyWidget* page = m_openPage;
    // Cleared before the page is hidden, so a call that comes back here through a visibility
    // signal finds nothing to do.
    m_openPage = nullptr;
    if (!page)
        return;
    page->disconnect(this);
    page->hide();
    // Deleted later, because this can run inside a signal sent by the page itself.
    page->deleteLater();
    m_editButtonFrame->hide();
    m_scrollArea->show();
    m_includeFrame->show();
    if (QWidget* frame = findChild<QFrame*>(QStringLiteral("buttonFrame"))) {
        frame->setEnabled(true);
        frame->show();
    }
    m_previewButton->show();
    m_stepsGroup->setTitle(tr("filter/filters"));
}

void EditorMacroPanel::adjustContentSize(const QSize& maximum)
{
    // 400 is the fixed width of the control column. With a maximum of 1000 x 700 the view may be
    // 600 wide; a 1200 x 800 picture scales to 600 x 400, and the view becomes 600 wide and the
    // full 700 high.
    const int w = std::max(100, maximum.width() - 400);
    const QSize imageSize = imageItem() ? imageItem()->image().size() : m_startImage.size();
    const QSize scaled = imageSize.scaled(QSize(w, maximum.height()), Qt::KeepAspectRatio);
    m_view->setFixedSize(std::max(100, scaled.width()), std::max(0, maximum.height()));
    m_controls->setMaximumHeight(std::max(0, height() - 150));
    // At a panel height of 600 the controls are kept between 400 and 450 pixels high; in preview
    // mode the lower limit is dropped.
    m_controls->setMinimumHeight(m_previewMode ? 0 : std::max(0, std::min(400, height() - 150)));
    if (m_openPage)
        m_openPage->setPageHeight(m_editCancel->y() - 12);
}

// Only reacts to the resize and passes every event on, so the watched widgets still handle it.
bool EditorMacroPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_view)
            fitPreviewZoom();
        else if (watched == m_scrollArea && m_emptyHint) {
            m_emptyHint->adjustSize();
            m_emptyHint->move((m_scrollArea->width() - m_emptyHint->width()) / 2,
                              (m_scrollArea->height() - m_emptyHint->height()) / 2);
        }
    }
    return EditorPanel::eventFilter(watched, event);
}

// Hands over the result in a fixed order: picture, object scale, step history, then the extras.
// Both scales come from the preview item, so it must still show the final picture.
void EditorMacroPanel::applyToEditor()
{
    EditorArea* area = editorArea();
    if (!area)
        return;
    if (!m_currentImage.isNull())
        area->setImage(m_currentImage, 0);
    const QVariantMap content = macro();
    const double s = resultScale();
    // The editor's own objects follow a change of picture size, just as showObjects() did with
    // their copies in the preview.
    if (s != 1.0 && area->objectItem()) {
        area->objectItem()->scaleObjects(s, false);
        area->objectItem()->saveState();
    }
    QList<HistoryStep> steps;
    // Only steps that made a picture are in m_results, so left-out steps get no history entry.
    for (const StepResult& result : m_results) {
        HistoryStep step;
        step.action = result.handler;
        step.property = result.action;
        step.image = result.image;
        step.cost = result.processingTime;
        step.replayable = result.flag != 0;
        steps.append(step);
    }
    // The state map is read after the picture and the objects have been changed, so the history
    // receives the state after the run.
    if (!steps.isEmpty())
        area->historyManager()->appendSteps(steps, area->stateMap());
    // The decoration and the objects become history entries of their own, so undo takes them
    // back as it takes back the steps.
    QVariantMap extras;
    for (const QString& key : {QStringLiteral("object"), QStringLiteral("decoration")}) {
        // Both tests are needed: the user can uncheck an extra the macro has, and the macro may
        // lack one.
        if (isChecked(key) && content.contains(key))
            extras.insert(key, content.value(key));
    }
    if (!extras.isEmpty() && area->document())
        area->document()->applyDecorationAndObjects(extras, objectScale());
}
