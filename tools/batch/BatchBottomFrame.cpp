#include "tools/batch/BatchBottomFrame.h"

#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/ShareHelper.h"
#include "common/graphics/GraphicsView.h"
#include "common/platform/ShareService.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/BackgroundPatternButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CompareButtonHelper.h"
#include "common/widgets/IconTools.h"
#include "common/widgets/ZoomSlider.h"
#include "image/ImageFormat.h"
#include "tools/batch/ToolTabZoom.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

const char* const kOpenPathKey = "Common/OpenPath";
const char* const kSettingsPathKey = "Batch/SettingsPath";
const char* const kBatchFilter = "Batch File (*.dmxbat)";

} // namespace

BatchBottomFrame::BatchBottomFrame(BatchWidget* page, const QList<QWidget*>& extraWidgets, QWidget* parent)
    : QFrame(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("tabBottomArea"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The bar never widens its page: a narrow bar hides parts instead (resizeEvent).
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_backgroundButton = new BackgroundPatternButton(this);
    layout->addWidget(m_backgroundButton);

    m_zoomSlider = new ZoomSlider(this);
    layout->addWidget(m_zoomSlider);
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

    m_menuFrame = new QFrame(this);
    m_menuFrame->setObjectName(QStringLiteral("menuFrame"));
    m_menuFrame->setProperty("_fixedSize", true);
    auto* menuLayout = new QHBoxLayout(m_menuFrame);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    menuLayout->addStretch(1);

    const QString space = shortcutText(QKeySequence(Qt::Key_Space));
    m_compareButton = new CoIconButton(QStringLiteral("nav_compare_org"), m_menuFrame);
    m_compareButton->setText(text("compare").toUpper());
    m_compareButton->setToolTip(text("compare") + space);
    m_compareHelper = new CompareButtonHelper(m_compareButton);
    if (QWidget* pageWidget = parentWidget())
        m_compareHelper->addWidget(pageWidget);
    for (QWidget* widget : extraWidgets) {
        if (widget)
            m_compareHelper->addWidget(widget);
    }
    connect(m_compareHelper, &CompareButtonHelper::pressed, this, &BatchBottomFrame::onCompareButtonPressed);
    connect(m_compareHelper, &CompareButtonHelper::released, this, &BatchBottomFrame::onCompareButtonReleased);

    const QKeySequence openKey(Qt::CTRL | Qt::Key_O);
    m_openButton = new CoIconButton(QStringLiteral("nav_open"), m_menuFrame);
    m_openButton->setText(text("editor/open").toUpper());
    m_openButton->setShortcut(openKey);
    m_openButton->setToolTip(text("editor/open") + QStringLiteral("... ") + shortcutText(openKey));
    connect(m_openButton, &QAbstractButton::clicked, this, &BatchBottomFrame::onButtonClicked);

    const QKeySequence saveKey(Qt::CTRL | Qt::Key_S);
    m_saveButton = new CoIconButton(QStringLiteral("nav_save"), m_menuFrame);
    m_saveButton->setProperty("_emphasis", true);
    m_saveButton->setText(text("save").toUpper());
    m_saveButton->setShortcut(saveKey);
    m_saveButton->setToolTip(text("save/save") + QStringLiteral("... ") + shortcutText(saveKey));
    connect(m_saveButton, &QAbstractButton::clicked, this, &BatchBottomFrame::onButtonClicked);

    m_moreButton = new CoIconButton(QStringLiteral("nav_more"), m_menuFrame);
    m_moreButton->setText(text("moremenu").toUpper());
    connect(m_moreButton, &QAbstractButton::clicked, this, &BatchBottomFrame::onButtonClicked);

    menuLayout->addWidget(m_compareButton);
    menuLayout->addWidget(m_openButton);
    menuLayout->addWidget(m_saveButton);
    menuLayout->addWidget(m_moreButton);
    layout->addWidget(m_menuFrame);

    m_moreMenu = new QMenu(this);
    m_openPhotosAction = new QAction(text("editor/openphotos") + QStringLiteral("..."), this);
    // The open button already carries Ctrl+O; the menu only shows it.
    m_openPhotosAction->setShortcut(openKey);
    m_openPhotosAction->setShortcutContext(Qt::WidgetShortcut);
    m_moreMenu->addAction(m_openPhotosAction);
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

    connect(m_zoomSlider, &ZoomSlider::valueChanged, this, &BatchBottomFrame::zoomChanged);
    connect(m_zoomSlider, &ZoomSlider::sliderPressed, this, &BatchBottomFrame::zoomPressed);
    connect(m_zoomSlider, &ZoomSlider::sliderReleased, this, &BatchBottomFrame::zoomReleased);
    m_sizeLabel->hide();
}

BatchBottomFrame::~BatchBottomFrame() = default;

void BatchBottomFrame::setView(GraphicsView* view)
{
    m_view = view;
    m_backgroundButton->setTarget(view);
    if (m_shareHelper)
        m_shareHelper->setTarget(view);
}

void BatchBottomFrame::setShareAction(ShareAction* share)
{
    if (!share || m_shareHelper)
        return;
    m_shareHelper = new ShareHelper(share, this);
    m_shareHelper->setTarget(m_view);
    m_shareHelper->setPageWidget(this);
    // Paste sits under open photos; the others close the menu.
    QMenu scratch;
    m_shareHelper->addOpenFromClipboardAction(&scratch, nullptr);
    if (QAction* paste = m_shareHelper->pasteAction())
        m_moreMenu->insertAction(m_loadSettingsAction, paste);
    m_shareHelper->addFullScreenPreviewAction(m_moreMenu, nullptr);
    m_shareHelper->addCopyAction(m_moreMenu, nullptr);
    // No system share sheet here: the entry is left out.
    if (isShareAvailable())
        m_shareHelper->addShareAction(m_moreMenu);
}

void BatchBottomFrame::setControlsEnabled(bool enabled)
{
    m_backgroundButton->setEnabled(enabled);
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
    updateNarrowLayout();
}

void BatchBottomFrame::updateNarrowLayout()
{
    applyNarrowLayout(width());
}

void BatchBottomFrame::applyNarrowLayout(int barWidth)
{
    // isVisibleTo: the bar itself may not be shown yet.
    const bool labelShown = m_sizeLabel->isVisibleTo(this);
    m_zoomSlider->setSliderVisible(!labelShown || barWidth > 744);
    m_backgroundButton->setVisible(!labelShown || barWidth > 644);
    m_zoomSlider->setStepButtonsVisible(!labelShown || barWidth >= 620);
}

void BatchBottomFrame::resizeEvent(QResizeEvent* event)
{
    applyNarrowLayout(event->size().width());
    QFrame::resizeEvent(event);
}

double BatchBottomFrame::fitZoom() const
{
    return ToolTabZoom::fitZoom(m_zoomSlider);
}

double BatchBottomFrame::minimumZoom() const
{
    return ToolTabZoom::minimumZoom(m_zoomSlider);
}

double BatchBottomFrame::maximumZoom() const
{
    return ToolTabZoom::maximumZoom(m_zoomSlider);
}

double BatchBottomFrame::zoom() const
{
    return ToolTabZoom::zoom(m_zoomSlider);
}

bool BatchBottomFrame::isViewAtFitZoom(GraphicsView* view) const
{
    return ToolTabZoom::isViewAtFitZoom(m_zoomSlider, view);
}

void BatchBottomFrame::updateZoomLimits(GraphicsView* view)
{
    ToolTabZoom::updateZoomLimits(m_zoomSlider, view);
}

void BatchBottomFrame::setZoom(double zoom)
{
    ToolTabZoom::setZoom(m_zoomSlider, zoom);
}

void BatchBottomFrame::updateViewZoom(GraphicsView* view)
{
    ToolTabZoom::updateViewZoom(m_zoomSlider, view);
}

void BatchBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    runMoreMenu(globalPos);
}

void BatchBottomFrame::processListContextMenu(QString menu)
{
    if (menu == QLatin1String("open"))
        m_openPhotosAction->trigger();
    else if (menu == QLatin1String("paste") && m_shareHelper)
        m_shareHelper->triggerPaste();
}

void BatchBottomFrame::runMoreMenu(const QPoint& globalPos)
{
    if (m_shareHelper)
        m_shareHelper->setPasteEnabled(clipboardHasImage(true));
    m_moreMenu->exec(globalPos);
    if (m_shareHelper)
        m_shareHelper->setPasteEnabled(true);
}

QString BatchBottomFrame::settingsFolder() const
{
    const QString stored = CoConfigStore::stringValue(QLatin1String(kSettingsPathKey));
    if (!stored.isEmpty())
        return stored;
    const QString pictures = picturesPath();
    const QString own = pictures + QStringLiteral("/Duskmeadow X");
    if (!QDir(own).entryList({QStringLiteral("*.dmxbat")}, QDir::Files).isEmpty())
        return own;
    return pictures;
}

void BatchBottomFrame::onButtonClicked()
{
    QObject* s = sender();
    if (s == m_rotateLeftButton) {
        emit rotateRequested(270);
    } else if (s == m_rotateRightButton) {
        emit rotateRequested(90);
    } else if (s == m_openButton) {
        m_openPhotosAction->trigger();
    } else if (s == m_saveButton) {
        emit saveRequested();
    } else if (s == m_moreButton) {
        clearHoverState(m_moreButton);
        const QSize menuSize = m_moreMenu->sizeHint();
        runMoreMenu(m_moreButton->mapToGlobal(QPoint(m_moreButton->width() - menuSize.width(), -menuSize.height())));
    }
}

void BatchBottomFrame::onMoreActionTriggered()
{
    QObject* s = sender();
    if (s == m_openPhotosAction) {
        QString folder = CoConfigStore::stringValue(QLatin1String(kOpenPathKey));
        if (folder.isEmpty())
            folder = picturesPath();
        const QString filter = IMG::imageFileFilter(IMG::supportedFormats(false), QStringList());
        QString selected = filter;
        const QStringList files =
            QFileDialog::getOpenFileNames(this, QString(), folder + QStringLiteral("/*.*"), filter, &selected);
        if (files.isEmpty())
            return;
        const QString dir = QFileInfo(files.first()).absolutePath();
        if (!dir.isEmpty())
            CoConfigStore::setValue(QLatin1String(kOpenPathKey), dir);
        emit loadFilesRequested(files);
    } else if (s == m_loadSettingsAction) {
        const QString file = QFileDialog::getOpenFileName(this, text("save/loadsettings"),
                                                          settingsFolder() + QStringLiteral("/*.*"),
                                                          QLatin1String(kBatchFilter));
        if (file.isEmpty())
            return;
        const QString dir = QFileInfo(file).absolutePath();
        if (!dir.isEmpty())
            CoConfigStore::setValue(QLatin1String(kSettingsPathKey), dir);
        emit loadSettingsRequested(file);
    } else if (s == m_saveSettingsAction) {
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
    emit compareModeRequested(true);
}

void BatchBottomFrame::onCompareButtonReleased()
{
    emit compareModeRequested(false);
}
