/*
 * Builds the bar under the batch page and turns its buttons, menu entries and compare presses into
 * signals for whoever runs the batch. Buttons and menu actions end in two shared slots that tell
 * them apart by sender. The file dialogs are run here, but only the chosen paths are passed on;
 * settings are neither read nor written in this code. The size label competes with the zoom and
 * pattern controls for room, so the layout is worked out again whenever the label or the width
 * changes. Sharing is optional and is added after construction through setShareAction.
 */
#include "tools/batch/BatchBottomFrame.h"

#include "browser/viewer/ShareHelper.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/BackgroundPatternButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CompareButtonHelper.h"
#include "common/widgets/ZoomSlider.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace {

// Qt hands back the key itself when no translation is installed, so a missing text shows up as its
// key.
QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

// Shared by the load and save dialogs: both write it and settingsFolder reads it, so each opens
// where the other was last used.
const char* const kSettingsPathKey = "Batch/SettingsPath";
const char* const kBatchFilter = "Batch File (*.dmxbat)";

} // namespace

// The order of the base class helpers matters: m_menuFrame is used as a parent only after
// createMenuFrame, the three menu buttons after createMenuButtons, and m_moreMenu after
// createMoreMenu.
BatchBottomFrame::BatchBottomFrame(BatchWidget* page, const QList<QWidget*>& extraWidgets, QWidget* parent)
    : ToolTabBottomFrame(parent)
    , m_page(page)
{
    QHBoxLayout* layout = barLayout();
    // Spare width is shared 8 to 10 between this stretch and the one after the label: of 180 spare
    // pixels, 80 go before the label and 100 after it.
    layout->addStretch(8);
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_sizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sizeLabel->setProperty("_fontSize", QStringLiteral("semi-small"));
    layout->addWidget(m_sizeLabel);
    layout->addStretch(10);

    m_rotateLeftButton = new CoIconButton(QStringLiteral("common_rotate270"), this);
    m_rotateRightButton = new CoIconButton(QStringLiteral("common_rotate90"), this);
    layout->addWidget(m_rotateLeftButton);
    layout->addSpacing(1);
    layout->addWidget(m_rotateRightButton);
    connect(m_rotateLeftButton, &QAbstractButton::clicked, this, &BatchBottomFrame::onButtonClicked);
    connect(m_rotateRightButton, &QAbstractButton::clicked, this, &BatchBottomFrame::onButtonClicked);

    QHBoxLayout* menuLayout = createMenuFrame(1);

    const QString space = shortcutText(QKeySequence(Qt::Key_Space));
    m_compareButton = new CoIconButton(QStringLiteral("nav_compare_org"), m_menuFrame);
    m_compareButton->setText(text("compare").toUpper());
    m_compareButton->setToolTip(text("compare") + space);
    m_compareHelper = new CompareButtonHelper(m_compareButton);
    // The parent may be null, and so may entries of extraWidgets; both are skipped, so a caller
    // can pass optional widgets unchecked.
    if (QWidget* pageWidget = parentWidget())
        m_compareHelper->addWidget(pageWidget);
    for (QWidget* widget : extraWidgets) {
        if (widget)
            m_compareHelper->addWidget(widget);
    }
    connect(m_compareHelper, &CompareButtonHelper::pressed, this, &BatchBottomFrame::onCompareButtonPressed);
    connect(m_compareHelper, &CompareButtonHelper::released, this, &BatchBottomFrame::onCompareButtonReleased);

    createMenuButtons();
    menuLayout->addWidget(m_compareButton);
    for (CoIconButton* button : {m_openButton, m_saveButton, m_moreButton}) {
        menuLayout->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, &BatchBottomFrame::onButtonClicked);
    }
    layout->addWidget(m_menuFrame);

    createMoreMenu();
    m_loadSettingsAction = new QAction(text("save/loadsettings") + QStringLiteral("..."), this);
    m_moreMenu->addAction(m_loadSettingsAction);
    m_saveSettingsAction = new QAction(text("save/savesettings") + QStringLiteral("..."), this);
    m_moreMenu->addAction(m_saveSettingsAction);
    m_moreMenu->addSeparator();
    m_showInfoAction = new QAction(text("viewer/showinfo"), this);
    m_showInfoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    m_showInfoAction->setShortcutContext(Qt::WindowShortcut);
    m_moreMenu->addAction(m_showInfoAction);
    addAction(m_showInfoAction);
    for (QAction* action : {m_openPhotosAction, m_loadSettingsAction, m_saveSettingsAction, m_showInfoAction})
        connect(action, &QAction::triggered, this, &BatchBottomFrame::onMoreActionTriggered);

    // Stays hidden until setSizeText gets a usable source size.
    m_sizeLabel->hide();
}

BatchBottomFrame::~BatchBottomFrame() = default;

// May come before or after setShareAction: without a helper the view is only stored and handed
// over when the helper is created, and later calls retarget the existing one.
void BatchBottomFrame::setView(GraphicsView* view)
{
    m_view = view;
    m_patternButton->setTarget(view);
    if (m_shareHelper)
        m_shareHelper->setTarget(view);
}

// Only the first call with a share action has an effect; repeating it would put the same entries
// into the menu twice.
void BatchBottomFrame::setShareAction(ShareAction* share)
{
    if (!share || m_shareHelper)
        return;
    createShareHelper(share, m_view);
    // Paste sits under open photos; the others close the menu.
    QMenu scratch;
    // The helper adds its paste action to the menu it is given. A throwaway menu takes that call,
    // so the action can then be inserted at a chosen place, just before the load entry.
    m_shareHelper->addOpenFromClipboardAction(&scratch, nullptr);
    if (QAction* paste = m_shareHelper->pasteAction())
        m_moreMenu->insertAction(m_loadSettingsAction, paste);
    addShareEntries(nullptr);
}

// The open and more buttons and the open photos entry are left out on purpose of this list, so
// photos can still be loaded while the rest is disabled. Share entries are reached only once the
// helper exists.
void BatchBottomFrame::setControlsEnabled(bool enabled)
{
    m_patternButton->setEnabled(enabled);
    m_zoomSlider->setEnabled(enabled);
    m_rotateLeftButton->setEnabled(enabled);
    m_rotateRightButton->setEnabled(enabled);
    m_compareButton->setEnabled(enabled);
    m_saveButton->setEnabled(enabled);
    m_loadSettingsAction->setEnabled(enabled);
    m_saveSettingsAction->setEnabled(enabled);
    m_showInfoAction->setEnabled(enabled);
    if (m_shareHelper)
        m_shareHelper->setActionsEnabled(enabled);
}

void BatchBottomFrame::hideSizeLabel()
{
    m_sizeLabel->hide();
    updateNarrowLayout();
}

// An empty or invalid source hides the label. Otherwise 4000 x 3000 with an output of 2000 x 1500
// shows both sizes with an arrow between them, while equal sizes are shown once.
void BatchBottomFrame::setSizeText(const QSize& source, const QSize& output)
{
    if (!source.isValid() || source.isEmpty()) {
        m_sizeLabel->hide();
        updateNarrowLayout();
        return;
    }
    QString label = QStringLiteral("%1 x %2").arg(source.width()).arg(source.height());
    if (output != source)
        label += QStringLiteral(" \u2192 %1 x %2").arg(output.width()).arg(output.height());
    m_sizeLabel->setText(label);
    m_sizeLabel->show();
    // Has to follow show, because the layout depends on whether the label is visible.
    updateNarrowLayout();
}

void BatchBottomFrame::updateNarrowLayout()
{
    applyNarrowLayout(width());
}

// Without the label everything is shown. With it, controls drop out as the bar shrinks: at 700 the
// slider is hidden but the pattern and step buttons stay, at 630 only the step buttons stay, and
// at 600 none do. The limits differ at the edge: 744 and 644 already hide their control, 620 still
// shows the step buttons.
void BatchBottomFrame::applyNarrowLayout(int barWidth)
{
    // isVisibleTo: the bar itself may not be shown yet.
    const bool labelShown = m_sizeLabel->isVisibleTo(this);
    m_zoomSlider->setSliderVisible(!labelShown || barWidth > 744);
    m_patternButton->setVisible(!labelShown || barWidth > 644);
    m_zoomSlider->setStepButtonsVisible(!labelShown || barWidth >= 620);
}

void BatchBottomFrame::resizeEvent(QResizeEvent* event)
{
    applyNarrowLayout(event->size().width());
    QFrame::resizeEvent(event);
}

void BatchBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    runMoreMenu(globalPos);
}

// Unknown names are ignored, and so is paste as long as no share helper has been created.
void BatchBottomFrame::processListContextMenu(QString menu)
{
    if (menu == QLatin1String("open"))
        m_openPhotosAction->trigger();
    else if (menu == QLatin1String("paste") && m_shareHelper)
        m_shareHelper->triggerPaste();
}

void BatchBottomFrame::runMoreMenu(const QPoint& globalPos)
{
    execMoreMenu(globalPos, true);
}

// The folder used last wins and is not checked for existence. Next comes the user folder, but only
// if a settings file lies directly in it; a missing folder lists nothing and so falls through to
// the pictures folder.
QString BatchBottomFrame::settingsFolder() const
{
    const QString stored = CoConfigStore::stringValue(QLatin1String(kSettingsPathKey));
    if (!stored.isEmpty())
        return stored;
    const QString own = userFolderPath();
    if (!QDir(own).entryList({QStringLiteral("*.dmxbat")}, QDir::Files).isEmpty())
        return own;
    return picturesPath();
}

// Relies on sender(), so it works only as a connected slot; a direct call would match no button.
void BatchBottomFrame::onButtonClicked()
{
    QObject* s = sender();
    if (s == m_rotateLeftButton) {
        // Both turns are measured in the same direction, so a left turn is 270 where a right turn
        // is 90, and one after the other makes a full 360.
        emit rotateRequested(270);
    } else if (s == m_rotateRightButton) {
        emit rotateRequested(90);
    } else if (s == m_openButton) {
        // Goes through the menu action, so button, menu and list context menu share one path.
        m_openPhotosAction->trigger();
    } else if (s == m_saveButton) {
        emit saveRequested();
    } else if (s == m_moreButton) {
        runMoreMenu(moreMenuPosition());
    }
}

void BatchBottomFrame::onMoreActionTriggered()
{
    QObject* s = sender();
    if (s == m_openPhotosAction) {
        const QStringList files = askForPhotos();
        // An empty result means the dialog was cancelled; nothing is emitted. The settings
        // branches do the same and also leave the stored folder alone.
        if (files.isEmpty())
            return;
        emit loadFilesRequested(files);
    } else if (s == m_loadSettingsAction) {
        const QString file = QFileDialog::getOpenFileName(this, text("save/loadsettings"),
                                                          settingsFolder() + QStringLiteral("/*.*"),
                                                          QLatin1String(kBatchFilter));
        if (file.isEmpty())
            return;
        // Choosing /data/sets/a.dmxbat stores /data/sets. This happens before the signal, so the
        // folder is remembered whatever the receiver makes of the file.
        const QString dir = QFileInfo(file).absolutePath();
        if (!dir.isEmpty())
            CoConfigStore::setValue(QLatin1String(kSettingsPathKey), dir);
        emit loadSettingsRequested(file);
    } else if (s == m_saveSettingsAction) {
        // Qt's save dialog asks by itself before an existing file is chosen for overwriting, so no
        // check follows here.
        const QString file = QFileDialog::getSaveFileName(
            this, text("save/savesettings"), settingsFolder() + QStringLiteral("/batch-settings.dmxbat"),
            QLatin1String(kBatchFilter));
        if (file.isEmpty())
            return;
        const QString dir = QFileInfo(file).absolutePath();
        if (!dir.isEmpty())
            CoConfigStore::setValue(QLatin1String(kSettingsPathKey), dir);
        emit saveSettingsRequested(file);
    } else if (s == m_showInfoAction) {
        emit showInfoRequested();
    }
}

void BatchBottomFrame::onCompareButtonPressed()
{
    // Every true is meant to be paired with the false sent on release, which ends the comparison;
    // a receiver has to handle both.
    emit compareModeRequested(true);
}

void BatchBottomFrame::onCompareButtonReleased()
{
    emit compareModeRequested(false);
}
