/*
 * Builds the parts that tool-tab bottom bars have in common and leaves their arrangement to a
 * subclass. The constructor makes the pattern switch and zoom slider; after it, createMenuFrame
 * must run before createMenuButtons, and createMoreMenu and createShareHelper before
 * addShareEntries, because the later steps use the widgets made by the earlier ones. Slider
 * signals are passed on as the bar's own signals, while the zoom methods hand the slider to the
 * ToolTabZoom functions. The folder of the last opened photos is kept in the configuration store
 * between calls.
 */
#include "tools/batch/ToolTabBottomFrame.h"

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

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>

namespace {

QString text(const char* key)
{
    // When Qt finds no translation it returns the key itself, so a missing entry appears as raw
    // text such as "editor/open" instead of an empty label.
    return QCoreApplication::translate("", key);
}

const char* const kOpenPathKey = "Common/OpenPath";

} // namespace

ToolTabBottomFrame::ToolTabBottomFrame(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("tabBottomArea"));
    m_barLayout = new QHBoxLayout(this);
    m_barLayout->setContentsMargins(0, 0, 0, 0);
    m_barLayout->setSpacing(4);
    // The bar never widens its page: a narrow bar hides parts instead (resizeEvent).
    m_barLayout->setSizeConstraint(QLayout::SetNoConstraint);
    // Ignored makes the parent's layout disregard the bar's own width hint, while Fixed holds the
    // height at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_patternButton = new BackgroundPatternButton(this);
    m_barLayout->addWidget(m_patternButton);

    m_zoomSlider = new ZoomSlider(this);
    // Signal is chained to signal with no slot between, so zoomChanged also stays silent while
    // setZoom has the slider's signals blocked.
    connect(m_zoomSlider, &ZoomSlider::valueChanged, this, &ToolTabBottomFrame::zoomChanged);
    connect(m_zoomSlider, &ZoomSlider::sliderPressed, this, &ToolTabBottomFrame::zoomPressed);
    connect(m_zoomSlider, &ZoomSlider::sliderReleased, this, &ToolTabBottomFrame::zoomReleased);
    m_barLayout->addWidget(m_zoomSlider);
}

ToolTabBottomFrame::~ToolTabBottomFrame() = default;

QHBoxLayout* ToolTabBottomFrame::createMenuFrame(int stretch)
{
    // The frame belongs to the bar but is not put in its layout here; the subclass decides where
    // it goes.
    m_menuFrame = new QFrame(this);
    m_menuFrame->setObjectName(QStringLiteral("menuFrame"));
    m_menuFrame->setProperty("_fixedSize", true);
    auto* menuLayout = new QHBoxLayout(m_menuFrame);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    menuLayout->addStretch(stretch);
    return menuLayout;
}

void ToolTabBottomFrame::createMenuButtons()
{
    const QKeySequence openKey(Qt::CTRL | Qt::Key_O);
    m_openButton = new CoIconButton(QStringLiteral("nav_open"), m_menuFrame);
    m_openButton->setText(text("editor/open").toUpper());
    // Set after the text, because QAbstractButton::setText resets the shortcut to the text's
    // mnemonic and would drop Ctrl+O.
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
}

void ToolTabBottomFrame::createMoreMenu()
{
    m_moreMenu = new QMenu(this);
    m_openPhotosAction = new QAction(text("editor/openphotos") + QStringLiteral("..."), this);
    // The open button already carries Ctrl+O; the menu only shows it.
    m_openPhotosAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // With a wider context the action and the button would both claim Ctrl+O in one window, and Qt
    // would treat the key as ambiguous.
    m_openPhotosAction->setShortcutContext(Qt::WidgetShortcut);
    m_moreMenu->addAction(m_openPhotosAction);
}

ShareHelper* ToolTabBottomFrame::createShareHelper(ShareAction* share, GraphicsView* view)
{
    m_shareHelper = new ShareHelper(share, this);
    m_shareHelper->setTarget(view);
    m_shareHelper->setPageWidget(this);
    return m_shareHelper;
}

void ToolTabBottomFrame::addShareEntries(GraphicsView* target)
{
    // Uses m_shareHelper unchecked, so callers need createShareHelper first; execMoreMenu, by
    // contrast, also works without a helper.
    m_shareHelper->addFullScreenPreviewAction(m_moreMenu, target);
    m_shareHelper->addCopyAction(m_moreMenu, target);
    // No system share sheet here: the entry is left out.
    if (isShareAvailable())
        m_shareHelper->addShareAction(m_moreMenu);
}

QPoint ToolTabBottomFrame::moreMenuPosition() const
{
    clearHoverState(m_moreButton);
    const QSize menuSize = m_moreMenu->sizeHint();
    // Local coordinates put the menu's bottom right corner at the button's top right corner: a
    // button 40 wide and a menu of 200 by 300 give (-160, -300).
    return m_moreButton->mapToGlobal(QPoint(m_moreButton->width() - menuSize.width(), -menuSize.height()));
}

void ToolTabBottomFrame::execMoreMenu(const QPoint& globalPos, bool filesOnly)
{
    if (m_shareHelper)
        m_shareHelper->setPasteEnabled(clipboardHasImage(filesOnly));
    // exec blocks until the menu closes, so the paste state set above holds while it is open. It
    // is turned on again afterwards, so that a clipboard state found at opening does not outlast
    // the menu.
    m_moreMenu->exec(globalPos);
    if (m_shareHelper)
        m_shareHelper->setPasteEnabled(true);
}

QStringList ToolTabBottomFrame::askForPhotos()
{
    QString folder = CoConfigStore::stringValue(QLatin1String(kOpenPathKey));
    if (folder.isEmpty())
        folder = picturesPath();
    const QString filter = IMG::imageFileFilter(IMG::supportedFormats(false), QStringList());
    QString selected = filter;
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QString(), folder + QStringLiteral("/*.*"), filter, &selected);
    // Cancelling leaves the stored folder as it was.
    if (files.isEmpty())
        return files;
    // The first file's folder stands for the whole selection: choosing /photos/trip/a.jpg stores
    // /photos/trip.
    const QString dir = QFileInfo(files.first()).absolutePath();
    if (!dir.isEmpty())
        CoConfigStore::setValue(QLatin1String(kOpenPathKey), dir);
    return files;
}

double ToolTabBottomFrame::fitZoom() const
{
    return ToolTabZoom::fitZoom(m_zoomSlider);
}

double ToolTabBottomFrame::minimumZoom() const
{
    return ToolTabZoom::minimumZoom(m_zoomSlider);
}

double ToolTabBottomFrame::maximumZoom() const
{
    return ToolTabZoom::maximumZoom(m_zoomSlider);
}

double ToolTabBottomFrame::zoom() const
{
    return ToolTabZoom::zoom(m_zoomSlider);
}

bool ToolTabBottomFrame::isViewAtFitZoom(GraphicsView* view) const
{
    return ToolTabZoom::isViewAtFitZoom(m_zoomSlider, view);
}

void ToolTabBottomFrame::updateZoomLimits(GraphicsView* view)
{
    ToolTabZoom::updateZoomLimits(m_zoomSlider, view);
}

void ToolTabBottomFrame::setZoom(double zoom)
{
    ToolTabZoom::setZoom(m_zoomSlider, zoom);
}

void ToolTabBottomFrame::updateViewZoom(GraphicsView* view)
{
    ToolTabZoom::updateViewZoom(m_zoomSlider, view);
}
