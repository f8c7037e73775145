/*
 * Builds the side panel of the collage page and carries out what starts from it. The number
 * buttons and the template list follow each other: a click scrolls the list, and scrolling checks
 * the matching button. The insert button opens a popup whose choice goes to an object dialog
 * created on first need. Saving runs from a size check through file choice, rendering, format
 * check and quality question to the written file. Projects join the property frame's map with the
 * object layer's list, and m_loading keeps selection changes quiet while objects are replaced.
 */
#include "tools/collage/CollageControlFrame.h"

#include "browser/explorer/ShowInFinderDialog.h"
#include "browser/viewer/ClipboardServices.h"
#include "common/dialogs/ImageQualityDialog.h"
#include "common/dialogs/SaveImageFileDialog.h"
#include "common/fs/AtomicWrite.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/BareLayout.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/IconTools.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "image/Exif.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "image/DecodeLimits.h"
#include "image/encode/ImageEncoder.h"
#include "tools/batch/ToolTabPage.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollagePropFrame.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateListFrame.h"
#include "tools/collage/CollageWidget.h"
#include "common/widgets/RefusalNotice.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QDir>
#include <QEasingCurve>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Clipboard type for copied objects. The insert menu tests for it beside images, so its clipboard
// entry is enabled for either.
const char* const ObjectListMime = "application/x-duskmeadow-object-list";

} // namespace

// The page's object layer, view and item are read during construction, so the page must have them
// ready before it creates this panel; an object layer that appears later would get none of the
// connections made below. A null page is allowed and gives a panel without them.
CollageControlFrame::CollageControlFrame(CollageWidget* page, QWidget* parent)
    : QFrame(parent)
    , m_page(page)
    , m_objectLayer(page ? page->objectLayer() : nullptr)
{
    setObjectName(QStringLiteral("tabControlArea"));

    auto* column = bareLayout(new QVBoxLayout(this));
    auto* middle = new QFrame(this);
    middle->setObjectName(QStringLiteral("middle"));
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bottom"));
    column->addWidget(middle, 1);
    column->addWidget(bottom);

    auto* middleLayout = bareLayout(new QVBoxLayout(middle));
    auto* content = new QFrame(middle);
    content->setObjectName(QStringLiteral("content"));
    middleLayout->addWidget(content, 1);
    auto* contentLayout = bareLayout(new QVBoxLayout(content));
    contentLayout->setSpacing(8);

    m_propFrame = new CollagePropFrame(page, page ? page->graphicsView() : nullptr, page ? page->item() : nullptr,
                                       content);
    m_propFrame->setObjectLayer(m_objectLayer);
    contentLayout->addWidget(m_propFrame);
    contentLayout->addSpacing(2);

    auto* indexRow = new QHBoxLayout;
    indexRow->setContentsMargins(0, 0, 0, 0);
    indexRow->setSpacing(0);
    m_indexButtons = new QButtonGroup(this);
    m_indexButtons->setExclusive(true);
    for (int group = 2; group <= 10; ++group) {
        // The icon name uses the last digit padded to two places: group 2 gives collage_02, 9
        // gives collage_09 and 10 gives collage_00.
        auto* button = new CoIconButton(QStringLiteral("collage_%1").arg(group % 10, 2, 10, QLatin1Char('0')), content);
        button->setCheckable(true);
        button->setIconPosition(CoIconButton::IconPosition(0));
        button->setStyleSheet(
            QStringLiteral("CoIconButton { padding: 0px; margin: 0px; border: none; background: transparent; }"));
        // Keeps the full number, so group 10 stays 10 here although its icon ends in 00. It is
        // read back as text and compared with the group names of the list frame.
        button->setProperty("_group", group);
        indexRow->addWidget(button);
        m_indexButtons->addButton(button);
    }
    contentLayout->addLayout(indexRow);

    m_scrollArea = new CoScrollArea(Qt::Vertical, content);
    auto* holder = new QWidget;
    // An explicit minimum replaces the width its contents ask for, so the holder can shrink with
    // the scroll area.
    holder->setMinimumWidth(1);
    auto* holderLayout = bareLayout(new QVBoxLayout(holder));
    m_listFrame = new CollageTemplateListFrame(page ? page->item() : nullptr, holder);
    holderLayout->addWidget(m_listFrame);
    // Takes the height left over when the list is shorter than the view, which keeps the templates
    // at the top.
    holderLayout->addStretch(1);
    m_scrollArea->setWidget(holder);
    contentLayout->addWidget(m_scrollArea, 1);

    auto* grid = new QGridLayout(bottom);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(4);
    m_insertButton = new CoIconButton(QStringLiteral("collage_insert"), bottom);
    m_insertButton->useBoxColorSet();
    m_insertButton->setStyleSheet(QStringLiteral("CoIconButton { qproperty-spacing: 8; qproperty-stretch: stretchOut; }"));
    m_insertButton->setText(tr("editor/insert"));
    // The width hint is ignored, so a long translated label does not widen the panel.
    m_insertButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    grid->addWidget(m_insertButton, 0, 0);
    connect(m_insertButton, &QAbstractButton::clicked, this, &CollageControlFrame::onButtonClicked);

    // Animates the scroll bar's value itself, so the steps of the movement emit valueChanged and
    // the checked number button follows through the groups on the way.
    m_scrollAnimation = new QPropertyAnimation(m_scrollArea->verticalScrollBar(), "value", this);
    m_scrollAnimation->setDuration(300);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);

    connect(m_indexButtons, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &CollageControlFrame::onIndexButtonClicked);
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CollageControlFrame::onScrollChanged);
    if (m_objectLayer) {
        connect(m_objectLayer, &EditorObjectControlItem::contextMenuRequested, this,
                &CollageControlFrame::contextMenuRequested);
        connect(m_objectLayer, &EditorObjectControlItem::selectionChanged, this,
                &CollageControlFrame::onSelectionChanged);
    }

    m_listFrame->selectIndex(0);
    // Called by hand because a scroll bar already at 0 emits no valueChanged, and no number button
    // would be checked at the start.
    onScrollChanged(0);
}

CollageControlFrame::~CollageControlFrame() = default;

// ---- index buttons and scrolling ----

void CollageControlFrame::scrollTo(int value)
{
    // A click during a running movement stops it and starts again from the position reached, so
    // the list does not jump back to the old starting point.
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(m_scrollArea->verticalScrollBar()->value());
    m_scrollAnimation->setEndValue(value);
    m_scrollAnimation->start();
}

void CollageControlFrame::onIndexButtonClicked(QAbstractButton* button)
{
    if (!button)
        return;
    scrollTo(m_listFrame->groupTop(button->property("_group").toString()));
}

void CollageControlFrame::onScrollChanged(int value)
{
    const QString group = m_listFrame->groupAt(value);
    QAbstractButton* checked = m_indexButtons->checkedButton();
    // Movement within one group ends here, which spares the search through the buttons for most
    // small scroll steps.
    if (checked && checked->property("_group").toString() == group)
        return;
    // If no button carries the group's number, the loop ends without a change and the former
    // button stays checked.
    const QList<QAbstractButton*> buttons = m_indexButtons->buttons();
    for (QAbstractButton* button : buttons) {
        if (button->property("_group").toString() == group) {
            // setChecked does not emit buttonClicked, so following the scroll position cannot
            // start another scroll. The exclusive button group unchecks the former button.
            button->setChecked(true);
            return;
        }
    }
}

// ---- objects ----

void CollageControlFrame::onButtonClicked()
{
    if (sender() != m_insertButton)
        return;
    clearHoverState(m_insertButton);
    if (m_objectLayer)
        m_objectLayer->clearSelection();

    auto* popup = new CoPopup(m_page ? m_page->window() : window(), Qt::Popup);
    // Closing deletes the popup together with its menu and buttons. Each click on insert builds a
    // new one, so the state of the clipboard entry is worked out afresh every time.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonVisible(false);
    auto* menu = new QWidget(popup);
    menu->setProperty("_listPopup", true);
    menu->setMinimumWidth(180);
    auto* layout = bareLayout(new QVBoxLayout(menu));
    struct Entry {
        const char* cmd;
        const char* key;
        const char* icon;
    };
    // QT_TRANSLATE_NOOP only marks the keys for the translation tools. The lookup happens in tr()
    // below, so the static table holds plain keys and the labels use the language in force when
    // the popup opens.
    static const Entry entries[] = {
        {"sticker", QT_TRANSLATE_NOOP("CollageControlFrame", "object/sticker"), "object_sticker"},
        {"image", QT_TRANSLATE_NOOP("CollageControlFrame", "object/image"), "object_image"},
        {"figure", QT_TRANSLATE_NOOP("CollageControlFrame", "object/figure"), "object_figure"},
        {"text", QT_TRANSLATE_NOOP("CollageControlFrame", "object/text"), "object_text"},
        {"clipboard", QT_TRANSLATE_NOOP("CollageControlFrame", "clipboard/fromclipboard"), "object_clipboard"},
    };
    for (const Entry& entry : entries) {
        const QString cmd = QString::fromLatin1(entry.cmd);
        if (cmd == QLatin1String("clipboard")) {
            layout->addSpacing(4);
            auto* line = new QFrame(menu);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            layout->addWidget(line);
            layout->addSpacing(4);
        }
        auto* button = new CoIconButton(QString::fromLatin1(entry.icon), menu);
        button->useBoxColorSet();
        // The command travels on the button, which lets one slot serve all entries; a new entry
        // also needs its branch in onObjectAddButtonClicked.
        button->setProperty("_cmd", cmd);
        button->setText(tr(entry.key));
        if (cmd == QLatin1String("clipboard"))
            button->setEnabled(clipboardHasImage(false) || clipboardHasFormat(QString::fromLatin1(ObjectListMime)));
        connect(button, &QAbstractButton::clicked, this, &CollageControlFrame::onObjectAddButtonClicked);
        layout->addWidget(button);
    }
    popup->setContentWidget(menu);
    popup->setAnchor(m_insertButton, Qt::AlignLeft | Qt::AlignTop, Qt::AlignLeft | Qt::AlignBottom, 0);
    m_objectMenu = popup;
    popup->show();
}

void CollageControlFrame::onObjectAddButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    const QString cmd = button->property("_cmd").toString();
    // Climbs from the button through the menu widget to the popup that holds it and closes that.
    // WA_DeleteOnClose deletes by deleteLater, so the button can still be used below until control
    // returns to the event loop.
    for (QWidget* w = button; w; w = w->parentWidget()) {
        if (auto* popup = qobject_cast<CoPopup*>(w)) {
            popup->close();
            break;
        }
    }
    EditorObjectPropertyDialog* dialog = objectDialog();
    if (!dialog)
        return;
    const int anchorAlignment = Qt::AlignRight | Qt::AlignTop;
    const int popupAlignment = Qt::AlignRight | Qt::AlignBottom;
    if (cmd == QLatin1String("sticker")) {
        clearHoverState(button);
        // Anchored to the insert button, since the entry that was clicked disappears with its
        // popup.
        dialog->addStickerObject(m_insertButton, anchorAlignment, popupAlignment);
    } else if (cmd == QLatin1String("image")) {
        dialog->addImageObject();
    } else if (cmd == QLatin1String("figure")) {
        clearHoverState(button);
        dialog->addFigureObject(m_insertButton, anchorAlignment, popupAlignment);
    } else if (cmd == QLatin1String("text")) {
        dialog->addTextObject();
    } else if (cmd == QLatin1String("clipboard")) {
        addClipboardObjects();
    }
}

// Tries the object layer first and falls back step by step. One created object counts as success,
// even if others failed. Otherwise a refusal text is shown as it stands; with neither refusal nor
// failures counted, the clipboard is left to the object dialog; and with failures counted, the
// page shows a toast about the format.
void CollageControlFrame::addClipboardObjects()
{
    if (!m_objectLayer)
        return;
    int failed = 0;
    QString refusal;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QList<EditorObjectItem*> created = m_objectLayer->pasteObjects(mime, false, &failed, &refusal);
    if (!created.isEmpty())
        return;
    if (!refusal.isEmpty()) {
        RefusalNotice::show(m_page ? static_cast<QWidget*>(m_page) : window(), refusal);
        return;
    }
    if (failed == 0) {
        // Needs no null check: objectDialog() returns null only without an object layer, and that
        // case has already returned.
        objectDialog()->addClipboardObject();
        return;
    }
    if (m_page)
        m_page->showToast(tr("error/unsupportedformat"));
}

EditorObjectPropertyDialog* CollageControlFrame::objectDialog()
{
    // Returns the existing dialog if there is one, and null when none can be made for want of an
    // object layer. Callers that have not checked the layer must therefore test the result.
    if (m_objectDialog || !m_objectLayer)
        return m_objectDialog;
    m_objectDialog = new EditorObjectPropertyDialog(m_objectLayer, QStringLiteral("Collage"), m_page,
                                                    m_page ? m_page->window() : window());
    // Basic figures in the shape picker; no metadata tags (a collage has no photo file) and no
    // merging into a photo.
    m_objectDialog->setBasicFiguresInPicker(true);
    m_objectDialog->setTextTagsEnabled(false);
    m_objectDialog->setMergeCommandsEnabled(false);
    m_objectDialog->hide();
    return m_objectDialog;
}

void CollageControlFrame::placeObjectDialog()
{
    EditorObjectPropertyDialog* dialog = objectDialog();
    if (!dialog)
        return;
    dialog->setPlacement(m_page, Qt::AlignRight | Qt::AlignTop, QPointF(0.3, 0.0), QPoint(0, 8));
    dialog->refresh();
}

void CollageControlFrame::onSelectionChanged(QList<EditorObjectItem*> itemList)
{
    // While applyProject swaps the objects, the selection may change several times; skipping these
    // keeps the dialog from being refreshed against a half-loaded list.
    if (m_loading)
        return;
    // An empty selection is no reason to create the dialog, but one that already exists must be
    // refreshed so that it stops showing the former selection.
    if (!itemList.isEmpty() || m_objectDialog)
        placeObjectDialog();
}

void CollageControlFrame::processVisibilityChange(bool visible)
{
    // Becoming visible does not create the dialog; it is only placed again or hidden if it was
    // made earlier.
    if (!m_objectDialog)
        return;
    if (visible)
        placeObjectDialog();
    else
        m_objectDialog->hide();
}

// ---- rendering ----

QImage CollageControlFrame::renderCollage()
{
    if (!m_page || !m_page->item() || !m_objectLayer)
        return QImage();
    // Works on a clone, because hiding the empty regions on the page's own item would change the
    // canvas the user is looking at.
    CollageGraphicsItem* copy = m_page->item()->clone();
    copy->setShowEmptyRegions(false);
    // The render scene takes the copy over and deletes it.
    QImage image;
    // The result comes back through the pointer. If nothing is rendered the image stays null,
    // which saveCollage reports as a failure.
    m_objectLayer->renderObjects(&image, -1, copy, false, 1, 1, {});
    return image;
}

QImage CollageControlFrame::regionImage(int region)
{
    if (!m_page || !m_page->item())
        return QImage();
    CollageTemplate* collage = m_page->item()->collageTemplate();
    CollageTemplateRegion* r = collage ? collage->region(region) : nullptr;
    if (!r)
        return QImage();
    // Rounds outwards to whole pixels so that no edge is cut: an outline from 10.4 to 20.6 gives
    // the columns from 10 up to 21, a width of 11.
    const QRect bounds = r->outline().boundingRect().toAlignedRect();
    if (bounds.isEmpty())
        return QImage();
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its memory cannot be allocated, and a painter could not be started on
    // it.
    if (image.isNull())
        return QImage();
    // A new QImage has uninitialised pixels; without the fill, whatever lies outside the region's
    // outline would show leftover memory.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Moves the region's corner to the image's origin: with bounds starting at (300, 200), the
    // collage point (310, 220) is painted at (10, 20).
    painter.translate(-bounds.left(), -bounds.top());
    collage->paintRegion(&painter, region, false);
    painter.end();
    return image;
}

// ---- saving ----

QString CollageControlFrame::savedFormat()
{
    QString format = CoConfigStore::value(QStringLiteral("Collage/SaveFormat"), QStringLiteral("png")).toString();
    // The stored name may be one that cannot be written, so it is tested on every read and PNG
    // takes its place. The setting itself is not changed here.
    if (!IMG::canWriteFormat(format))
        format = QStringLiteral("png");
    return format;
}

QString CollageControlFrame::proposedFileName(const QString& format)
{
    return QStringLiteral("collage.") + IMG::formatExtension(format);
}

void CollageControlFrame::saveCollage()
{
    // A canvas larger than a picture the program opens (one of a project saved before the size
    // box was bounded) is not written: the user is told before choosing a file.
    const QSize canvas = m_page && m_page->item() ? m_page->item()->canvasSize() : QSize();
    // Without a page or item the size is empty and this test is passed over; renderCollage then
    // returns a null image and the save ends in the failure box.
    if (!canvas.isEmpty() && IMG::exceedsDecodeLimit(canvas.width(), canvas.height())) {
        showSaveFailure(CollagePropFrame::canvasLimitText(canvas));
        return;
    }
    const QString folder = CoConfigStore::value(QStringLiteral("Collage/SavePath"), picturesPath()).toString();
    const QString format = savedFormat();
    QString path;
    QString chosenFormat;
    if (!getSaveImageFileName(this, QString(), folder, proposedFileName(format), QString(), path, chosenFormat))
        return;
    // Kept even when the write below fails: the next save starts from the same place.
    CoConfigStore::setValue(QStringLiteral("Collage/SavePath"), QFileInfo(path).absolutePath());
    CoConfigStore::setValue(QStringLiteral("Collage/SaveFormat"), chosenFormat);

    // Rendered only once a file has been chosen, so cancelling the file dialog costs no rendering.
    const QImage picture = renderCollage();
    if (picture.isNull()) {
        showSaveFailure(tr("collage/rendermemory").arg(canvas.width()).arg(canvas.height()));
        return;
    }
    IMG::Image image(picture);
    // A format that cannot hold the picture is told before its options are asked.
    QString why = IMG::encodingRefusal(image, chosenFormat);
    if (!why.isEmpty()) {
        showSaveFailure(why);
        return;
    }
    const int quality = showImageQualityOptionDialog(picture, chosenFormat, QStringLiteral("Collage"), this);
    // A negative quality ends the save without a message or a file; the folder and format stored
    // above stay.
    if (quality < 0)
        return;
    // The Exif data is made new from the size of the rendered picture, and the resolution comes
    // from the property frame's last used values.
    image.setExif(IMG::Exif(picture.width(), picture.height()));
    const QSize dpi = m_propFrame->lastUsedDpi();
    image.setDpi(dpi.width(), dpi.height());
    // Compared in lower case, so "JPEG" counts as well. Only JPEG and WebP pass the chosen quality
    // on: 80 stays 80 for them, while PNG gets -1 whatever the dialog returned.
    const QString lower = chosenFormat.toLower();
    const bool lossy = lower == QLatin1String("jpeg") || lower == QLatin1String("webp");
    // Through a temporary file renamed over the target once it reads back whole: a failed save
    // leaves an older file whole, and says why.
    if (!IMG::writeImageFile(image, path, chosenFormat, lossy ? quality : -1, &why)) {
        showSaveFailure(why);
        return;
    }
    auto* notice = new ShowInFinderDialog(path, m_page ? m_page->window() : window());
    notice->exec();
    // The dialog has a parent, which would otherwise keep the closed object alive until the window
    // itself is destroyed.
    notice->deleteLater();
}

void CollageControlFrame::showSaveFailure(const QString& why)
{
    // With an empty reason failureText returns the general message alone; otherwise the reason
    // follows after a space.
    QMessageBox box(QMessageBox::NoIcon, QString(), ToolTabPage::failureText(tr("msg/failedtosave"), why),
                    QMessageBox::Ok, this);
    box.exec();
}

// ---- projects ----

QVariantMap CollageControlFrame::projectMap() const
{
    QVariantMap map = m_propFrame->projectMap();
    // The key is written even without an object layer, then with an empty list, so the saved map
    // has the same shape in both cases.
    map.insert(QStringLiteral("object"), m_objectLayer ? m_objectLayer->saveObjectList() : QVariant(QVariantList()));
    return map;
}

bool CollageControlFrame::applyProject(const QVariantMap& project)
{
    QVariant objects;
    // Comes first because it also hands back the object list through its second argument. If it
    // fails, the list selection and the objects are not touched here.
    if (!m_propFrame->loadProject(project, objects))
        return false;
    CollageTemplate* collage = m_page && m_page->item() ? m_page->item()->collageTemplate() : nullptr;
    // The template is looked up by name after loading. One that is not in the list gives -1, which
    // is passed on as the current index, and the list does not scroll.
    const int index = collage ? m_listFrame->indexOfTemplate(collage->name()) : -1;
    m_listFrame->setCurrentIndex(index);
    if (index >= 0)
        scrollTo(m_listFrame->cellTop(index));
    if (m_objectLayer) {
        m_loading = true;
        // The old objects go before the new ones are read, so that the loaded project does not mix
        // with what was on the canvas.
        m_objectLayer->removeAllObjects();
        m_objectLayer->loadObjectList(objects, 1, 1);
        // Reset before clearSelection, so that a selection change sent by that call gets through
        // and an existing dialog is refreshed against the finished list.
        m_loading = false;
        m_objectLayer->clearSelection();
    }
    return true;
}
