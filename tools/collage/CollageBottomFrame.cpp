#include "tools/collage/CollageBottomFrame.h"

#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/ShareHelper.h"
#include "common/graphics/GraphicsView.h"
#include "common/platform/ShareService.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/BackgroundPatternButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"
#include "common/widgets/ZoomSlider.h"
#include "image/ImageFormat.h"
#include "tools/batch/ToolTabZoom.h"
#include "tools/collage/CollageTemplateImageHolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QTimer>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

const char* const kOpenPathKey = "Common/OpenPath";
// Below this width the zoom slider keeps only its buttons.
constexpr int kSliderMinWidth = 662;

} // namespace

CollageBottomFrame::CollageBottomFrame(CollageWidget* page, GraphicsView* view, ShareAction* share, QWidget* parent)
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

    m_patternButton = new BackgroundPatternButton(this);
    m_patternButton->setTarget(view);
    connect(m_patternButton, &BackgroundPatternButton::changed, this, &CollageBottomFrame::onBackgroundPatternChanged);
    layout->addWidget(m_patternButton);

    m_zoomSlider = new ZoomSlider(this);
    connect(m_zoomSlider, &ZoomSlider::valueChanged, this, &CollageBottomFrame::zoomChanged);
    connect(m_zoomSlider, &ZoomSlider::sliderPressed, this, &CollageBottomFrame::zoomPressed);
    connect(m_zoomSlider, &ZoomSlider::sliderReleased, this, &CollageBottomFrame::zoomReleased);
    layout->addWidget(m_zoomSlider);
    layout->addStretch();

    m_rotateLeftButton = new CoIconButton(QStringLiteral("common_rotate270"), this);
    m_rotateRightButton = new CoIconButton(QStringLiteral("common_rotate90"), this);
    m_flipHorizontalButton = new CoIconButton(QStringLiteral("common_fliph"), this);
    m_flipVerticalButton = new CoIconButton(QStringLiteral("common_flipv"), this);
    for (CoIconButton* button : {m_rotateLeftButton, m_rotateRightButton, m_flipHorizontalButton}) {
        layout->addWidget(button);
        layout->addSpacing(1);
    }
    layout->addWidget(m_flipVerticalButton);
    for (CoIconButton* button : {m_rotateLeftButton, m_rotateRightButton, m_flipHorizontalButton, m_flipVerticalButton})
        connect(button, &QAbstractButton::clicked, this, &CollageBottomFrame::onRotateFlipButtonClicked);

    m_menuFrame = new QFrame(this);
    m_menuFrame->setObjectName(QStringLiteral("menuFrame"));
    m_menuFrame->setProperty("_fixedSize", true);
    auto* menuLayout = new QHBoxLayout(m_menuFrame);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    menuLayout->addStretch();

    const QKeySequence openKey(Qt::CTRL | Qt::Key_O);
    m_openButton = new CoIconButton(QStringLiteral("nav_open"), m_menuFrame);
    m_openButton->setText(text("editor/open").toUpper());
    m_openButton->setShortcut(openKey);
    m_openButton->setToolTip(text("editor/open") + QStringLiteral("... ") + shortcutText(openKey));

    const QKeySequence saveKey(Qt::CTRL | Qt::Key_S);
    m_saveButton = new CoIconButton(QStringLiteral("nav_save"), m_menuFrame);
    m_saveButton->setProperty("_emphasis", true);
    m_saveButton->setText(text("save").toUpper());
    m_saveButton->setShortcut(saveKey);
    m_saveButton->setToolTip(text("save/save") + QStringLiteral("... ") + shortcutText(saveKey));

    m_moreButton = new CoIconButton(QStringLiteral("nav_more"), m_menuFrame);
    m_moreButton->setText(text("moremenu").toUpper());
    for (CoIconButton* button : {m_openButton, m_saveButton, m_moreButton}) {
        menuLayout->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, &CollageBottomFrame::onButtonClicked);
    }
    layout->addWidget(m_menuFrame);

    m_menu = new QMenu(this);
    m_openPhotosAction = new QAction(text("editor/openphotos") + QStringLiteral("..."), this);
    // The open button carries Ctrl+O; the entry only shows it.
    m_openPhotosAction->setShortcut(openKey);
    m_openPhotosAction->setShortcutContext(Qt::WidgetShortcut);
    m_menu->addAction(m_openPhotosAction);
    if (share) {
        m_shareHelper = new ShareHelper(share, this);
        m_shareHelper->setTarget(view);
        m_shareHelper->setPageWidget(this);
        m_shareHelper->addOpenFromClipboardAction(m_menu, nullptr);
    }
    m_loadProjectAction = new QAction(text("save/loadproject") + QStringLiteral("..."), this);
    m_menu->addAction(m_loadProjectAction);
    m_saveProjectAction = new QAction(text("save/saveproject") + QStringLiteral("..."), this);
    m_menu->addAction(m_saveProjectAction);
    m_closeAction = new QAction(text("close"), this);
    m_closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    m_closeAction->setShortcutContext(Qt::WindowShortcut);
    m_menu->addAction(m_closeAction);
    addAction(m_closeAction);
    m_menu->addSeparator();
    m_printAction = new QAction(text("print/print") + QStringLiteral("..."), this);
    m_menu->addAction(m_printAction);
    if (m_shareHelper) {
        m_shareHelper->addFullScreenPreviewAction(m_menu, view);
        m_shareHelper->addCopyAction(m_menu, view);
        // No system share sheet here: the entry is left out.
        if (isShareAvailable())
            m_shareHelper->addShareAction(m_menu);
    }
    for (QAction* action : {m_openPhotosAction, m_loadProjectAction, m_saveProjectAction, m_closeAction, m_printAction})
        connect(action, &QAction::triggered, this, &CollageBottomFrame::onMoreActionTriggered);
}

CollageBottomFrame::~CollageBottomFrame() = default;

double CollageBottomFrame::fitZoom() const
{
    return ToolTabZoom::fitZoom(m_zoomSlider);
}

double CollageBottomFrame::minimumZoom() const
{
    return ToolTabZoom::minimumZoom(m_zoomSlider);
}

double CollageBottomFrame::maximumZoom() const
{
    return ToolTabZoom::maximumZoom(m_zoomSlider);
}

double CollageBottomFrame::zoom() const
{
    return ToolTabZoom::zoom(m_zoomSlider);
}

bool CollageBottomFrame::isViewAtFitZoom(GraphicsView* view) const
{
    return ToolTabZoom::isViewAtFitZoom(m_zoomSlider, view);
}

void CollageBottomFrame::updateZoomLimits(GraphicsView* view)
{
    ToolTabZoom::updateZoomLimits(m_zoomSlider, view);
}

void CollageBottomFrame::setZoom(double zoom)
{
    ToolTabZoom::setZoom(m_zoomSlider, zoom);
}

void CollageBottomFrame::updateViewZoom(GraphicsView* view)
{
    ToolTabZoom::updateViewZoom(m_zoomSlider, view);
}

void CollageBottomFrame::triggerMoreMenu(QPoint globalPos)
{
    emit hideControlRequested();
    if (m_shareHelper)
        m_shareHelper->setPasteEnabled(clipboardHasImage(false));
    m_menu->exec(globalPos);
    if (m_shareHelper)
        m_shareHelper->setPasteEnabled(true);
}

void CollageBottomFrame::resizeEvent(QResizeEvent* event)
{
    m_zoomSlider->setSliderVisible(event->size().width() >= kSliderMinWidth);
    QFrame::resizeEvent(event);
}

void CollageBottomFrame::onButtonClicked()
{
    QObject* s = sender();
    if (s == m_openButton) {
        m_openPhotosAction->trigger();
    } else if (s == m_saveButton) {
        emit saveRequested();
    } else if (s == m_moreButton) {
        clearHoverState(m_moreButton);
        const QSize menuSize = m_menu->sizeHint();
        triggerMoreMenu(m_moreButton->mapToGlobal(QPoint(m_moreButton->width() - menuSize.width(), -menuSize.height())));
    }
}

void CollageBottomFrame::onRotateFlipButtonClicked()
{
    QObject* s = sender();
    if (s == m_rotateLeftButton)
        emit rotateRequested(-1);
    else if (s == m_rotateRightButton)
        emit rotateRequested(1);
    else if (s == m_flipHorizontalButton)
        emit flipRequested(true);
    else if (s == m_flipVerticalButton)
        emit flipRequested(false);
}

void CollageBottomFrame::onMoreActionTriggered()
{
    QObject* s = sender();
    if (s == m_openPhotosAction) {
        QString dir = CoConfigStore::stringValue(QLatin1String(kOpenPathKey));
        if (dir.isEmpty())
            dir = picturesPath();
        const QString filter = IMG::imageFileFilter(IMG::supportedFormats(false), QStringList());
        QString selected = filter;
        const QStringList files =
            QFileDialog::getOpenFileNames(this, QString(), dir + QStringLiteral("/*.*"), filter, &selected);
        if (files.isEmpty())
            return;
        const QString folder = QFileInfo(files.first()).absolutePath();
        if (!folder.isEmpty())
            CoConfigStore::setValue(QLatin1String(kOpenPathKey), folder);
        m_pendingFiles = files;
        QTimer::singleShot(100, this, &CollageBottomFrame::onLoadRequested);
    } else if (s == m_closeAction) {
        emit clearRequested();
    } else if (s == m_loadProjectAction) {
        emit loadProjectRequested();
    } else if (s == m_saveProjectAction) {
        emit saveProjectRequested();
    } else if (s == m_printAction) {
        emit printRequested();
    }
}

void CollageBottomFrame::onLoadRequested()
{
    if (m_pendingFiles.isEmpty())
        return;
    const QList<QString> files = m_pendingFiles;
    m_pendingFiles.clear();
    emit loadFilesRequested(files);
}

void CollageBottomFrame::onBackgroundPatternChanged(bool toggle)
{
    setCollagePatternVariant(toggle);
}
