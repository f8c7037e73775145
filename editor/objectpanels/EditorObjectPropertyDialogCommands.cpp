// The object dialog's context menu, image export and text templates.
#include "editor/objectpanels/EditorObjectPropertyDialog.h"

#include "browser/explorer/ShowInFinderDialog.h"
#include "common/dialogs/ImageQualityDialog.h"
#include "common/dialogs/SaveImageFileDialog.h"
#include "common/shell/UserSetDatabase.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/NameTemplateTagMenu.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorObjectTextPropFrame.h"
#include "editor/objectpanels/UserSetListPopup.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectGlassItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "image/Image.h"
#include "image/encode/ImageEncoder.h"
#include "common/graphics/GraphicsView.h"

#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <cmath>

namespace {

QAction* addCommand(QMenu* menu, const QString& label, const char* command, bool enabled,
                    const QVariant& argument = QVariant())
{
    QAction* action = menu->addAction(label);
    action->setProperty("_ctx_cmd", QString::fromLatin1(command));
    if (argument.isValid())
        action->setProperty("_ctx_subcmd", argument);
    action->setEnabled(enabled);
    return action;
}

bool isBitmapImage(const EditorObjectItem* item)
{
    return item->type() == EditorObjectImageItem::Type && static_cast<const EditorObjectImageItem*>(item)->mode() == 0;
}

// Whole-pixel sizes, as the template and the canvas are compared.
bool sameSize(const QSizeF& a, const QSizeF& b)
{
    return a.toSize() == b.toSize();
}

// The smaller of the two ratios in single precision; the height ratio when they are equal.
float templateRatio(const QSizeF& current, const QSizeF& original)
{
    const float h = float(current.height()) / float(original.height());
    const float w = float(current.width()) / float(original.width());
    return w < h ? w : h;
}

} // namespace

void EditorObjectPropertyDialog::showContextMenuForSelection(const QPoint& globalPos)
{
    if (!m_control || m_control->touchMode() == 0)
        return;
    const QList<EditorObjectItem*> selection = m_control->selectedItems();
    if (selection.isEmpty())
        return;
    showContextMenu(globalPos, selection, true);
}

void EditorObjectPropertyDialog::showContextMenu(const QPoint& globalPos, const QList<EditorObjectItem*>& items,
                                                 bool enabled)
{
    if (!m_control || items.isEmpty())
        return;
    QMenu* menu = buildContextMenu(items, enabled);
    QAction* chosen = menu->exec(globalPos);
    if (chosen)
        runContextCommand(chosen, items);
    delete menu;
}

QMenu* EditorObjectPropertyDialog::buildContextMenu(const QList<EditorObjectItem*>& items, bool enabled)
{
    auto* menu = new QMenu(this);
    if (items.isEmpty() || !m_control)
        return menu;
    const int n = items.size();
    EditorObjectItem* first = items.first();
    EditorObjectItem* last = items.last();
    const bool E = enabled;
    const bool fits = E && duplicateFits(n);
    const bool notTop = E && last != m_control->topObject(true);
    const bool notBottom = E && first != m_control->bottomObject(true);
    const bool R = E && n == 1 && !first->isLine();
    const bool F = E && n == 1 && first->canFlip();

    addCommand(menu, tr("delete"), "delete", true);
    addCommand(menu, tr("filecopy/duplicate"), "duplicate", fits);
    addCommand(menu, tr("clipboard/copytoclipboard"), "copytoclipboard", true);
    addCommand(menu, tr("mask/copy"), "copymask", E);
    if (m_mergeCommandsEnabled) {
        addCommand(menu, tr("object/mergealllayers"), "mergealllayers", true);
        addCommand(menu, tr("object/mergeselectedlayers"), "mergeselectedlayers", true);
    }
    menu->addSeparator();
    addCommand(menu, QStringLiteral("\u2191 ") + tr("object/bringtofront"), "bringtofront", notTop);
    addCommand(menu, QStringLiteral("\u21E1 ") + tr("object/bringforward"), "bringforward", notTop);
    addCommand(menu, QStringLiteral("\u21E3 ") + tr("object/sendbackward"), "sendbackward", notBottom);
    addCommand(menu, QStringLiteral("\u2193 ") + tr("object/sendtoback"), "sendtoback", notBottom);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("\u21BA ") + tr("rotate/left"), "rotateleft", R);
    addCommand(menu, QStringLiteral("\u21BB ") + tr("rotate/right"), "rotateright", R);
    QMenu* rotate = menu->addMenu(tr("rotate/rotate"));
    rotate->menuAction()->setEnabled(R);
    addCommand(rotate, QStringLiteral("\u21BB ") + tr("rotate/180"), "rotate180", R);
    addCommand(rotate, QStringLiteral("\u21D4 ") + tr("rotate/fliphorizontal"), "fliphorizontal", F);
    addCommand(rotate, QStringLiteral("\u21D5 ") + tr("rotate/flipvertical"), "flipvertical", F);
    rotate->addSeparator();
    addCommand(rotate, tr("cmd/resetrotation"), "resetrotation", R || F);
    menu->addSeparator();

    if (n == 1 && first->type() == EditorObjectTextItem::Type) {
        menu->addAction(tr("object/text") + QStringLiteral(":"))->setEnabled(false);
        QMenu* tags = nameTemplateTagMenu(menu, "_ctx_cmd", QStringLiteral("texttag"));
        tags->setTitle(QStringLiteral("    ") + tr("metadata/metadata"));
        menu->addMenu(tags)->setEnabled(E);
        addCommand(menu, QStringLiteral("    ") + tr("object/symbols") + QStringLiteral("..."), "textsymbol", E);
        QMenu* templates = menu->addMenu(QStringLiteral("    ") + tr("object/texttemplate"));
        templates->menuAction()->setEnabled(E);
        addCommand(templates, tr("save/saveastemplate") + QStringLiteral("..."), "savetexttemplate", true);
        addCommand(templates, tr("save/loadtemplate") + QStringLiteral("..."), "loadtexttemplate", true);
        menu->addSeparator();
    } else if (n == 1 && isBitmapImage(first)) {
        menu->addAction(tr("object/image") + QStringLiteral(":"))->setEnabled(false);
        QMenu* scale = menu->addMenu(QStringLiteral("    ") + tr("scale"));
        scale->menuAction()->setEnabled(E);
        const struct {
            const char* label;
            double factor;
        } factors[] = {{"\u2155", 0.2},       {"\u00BC", 0.25}, {"\u2153", 1.0 / 3.0},
                       {"\u00BD", 0.5},       {"\u2154", 2.0 / 3.0}, {"\u00BE", 0.75},
                       {"100%", 1.0},         {"150%", 1.5},    {"200%", 2.0}};
        for (const auto& f : factors)
            addCommand(scale, QString::fromUtf8(f.label), "scale", true, f.factor);
        scale->addSeparator();
        addCommand(scale, tr("zoom/fill"), "scale", true, -1);
        addCommand(scale, tr("zoom/fit"), "scale", true, -2);
        addCommand(menu, QStringLiteral("    ") + tr("save/saveimageas") + QStringLiteral("..."), "saveimage", E);
        menu->addSeparator();
    } else if (n == 1 && first->type() == EditorObjectGlassItem::Type) {
        const bool moved = static_cast<EditorObjectGlassItem*>(first)->positionChanged();
        addCommand(menu, tr("cmd/resetposition") + QStringLiteral(" (") + tr("object/magnifier") + QStringLiteral(")"),
                   "resetposition", E && moved);
        menu->addSeparator();
    }

    if ((E && n >= 2) || m_anchoringEnabled)
        menu->addSeparator();
    if (E && n >= 2) {
        QMenu* align = menu->addMenu(tr("object/align"));
        addCommand(align, tr("option/align.left"), "align", true, 1);
        addCommand(align, tr("option/align.center"), "align", true, 4);
        addCommand(align, tr("option/align.right"), "align", true, 2);
        align->addSeparator();
        addCommand(align, tr("option/align.top"), "align", true, 32);
        addCommand(align, tr("option/align.middle"), "align", true, 128);
        addCommand(align, tr("option/align.bottom"), "align", true, 64);
    }
    if (m_anchoringEnabled) {
        QMenu* anchor = menu->addMenu(tr("object/anchorpoint"));
        anchor->menuAction()->setEnabled(E);
        const char* const keys[9] = {"option/anchor.topleft",     "option/anchor.topcenter",
                                     "option/anchor.topright",    "option/anchor.centerleft",
                                     "option/anchor.centercenter", "option/anchor.centerright",
                                     "option/anchor.bottomleft",  "option/anchor.bottomcenter",
                                     "option/anchor.bottomright"};
        for (int i = 0; i < 9; ++i) {
            if (i == 3 || i == 6)
                anchor->addSeparator();
            QAction* action = addCommand(anchor, tr(keys[i]), "anchor", true, i + 1);
            action->setCheckable(true);
            action->setChecked(first->anchor() == i + 1);
        }
    }
    return menu;
}

void EditorObjectPropertyDialog::runContextCommand(QAction* action, const QList<EditorObjectItem*>& items)
{
    if (!action || !m_control || items.isEmpty())
        return;
    const QString command = action->property("_ctx_cmd").toString();
    EditorObjectItem* first = items.first();
    if (command == QLatin1String("delete")) {
        m_control->removeItems(items);
    } else if (command == QLatin1String("duplicate")) {
        m_control->duplicateObjects(items);
    } else if (command == QLatin1String("copytoclipboard")) {
        m_control->copyObjects(items);
    } else if (command == QLatin1String("copymask")) {
        m_control->copyObjectsAsMask(items);
    } else if (command == QLatin1String("mergealllayers")) {
        emit mergeRequested();
    } else if (command == QLatin1String("mergeselectedlayers")) {
        emit mergeSelectedRequested();
    } else if (command == QLatin1String("bringtofront") || command == QLatin1String("bringforward") ||
               command == QLatin1String("sendbackward") || command == QLatin1String("sendtoback")) {
        const int step = command == QLatin1String("bringtofront")   ? 2
                         : command == QLatin1String("bringforward") ? 1
                         : command == QLatin1String("sendbackward") ? -1
                                                                    : -2;
        m_control->moveSelectionLayer(step);
        updateCommandButtons(items);
    } else if (command == QLatin1String("rotateleft")) {
        m_control->rotateSelection(270);
    } else if (command == QLatin1String("rotateright")) {
        m_control->rotateSelection(90);
    } else if (command == QLatin1String("rotate180")) {
        m_control->rotateSelection(180);
    } else if (command == QLatin1String("fliphorizontal")) {
        m_control->flipSelection(true);
    } else if (command == QLatin1String("flipvertical")) {
        m_control->flipSelection(false);
    } else if (command == QLatin1String("resetrotation")) {
        m_control->resetSelectionTransform();
    } else if (command == QLatin1String("texttag")) {
        if (first->type() == EditorObjectTextItem::Type)
            textFrame()->insertText(nameTemplateTagText(action));
    } else if (command == QLatin1String("textsymbol")) {
        textFrame()->showSymbolDialog();
    } else if (command == QLatin1String("savetexttemplate")) {
        if (first->type() == EditorObjectTextItem::Type)
            saveTextTemplate(static_cast<EditorObjectTextItem*>(first));
    } else if (command == QLatin1String("loadtexttemplate")) {
        if (first->type() == EditorObjectTextItem::Type)
            showTextTemplates(static_cast<EditorObjectTextItem*>(first));
    } else if (command == QLatin1String("scale")) {
        if (first->type() != EditorObjectImageItem::Type)
            return;
        auto* image = static_cast<EditorObjectImageItem*>(first);
        const double x = action->property("_ctx_subcmd").toDouble();
        if (x >= 0) {
            image->setImageScale(x);
        } else if (x == -1 || x == -2) {
            image->setRotationDegrees(0);
            image->setPosXY(0, 0);
            image->setImageSize(m_control->imageRect().size(),
                                x == -1 ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
            image->updateAnchorOffset();
        }
    } else if (command == QLatin1String("saveimage")) {
        if (isBitmapImage(first)) {
            const QImage picture = static_cast<EditorObjectImageItem*>(first)->image();
            if (!picture.isNull())
                saveObjectImage(picture);
        }
    } else if (command == QLatin1String("resetposition")) {
        if (first->type() == EditorObjectGlassItem::Type)
            static_cast<EditorObjectGlassItem*>(first)->resetPosition();
    } else if (command == QLatin1String("align")) {
        m_control->alignSelection(action->property("_ctx_subcmd").toInt());
    } else if (command == QLatin1String("anchor")) {
        const int anchor = action->property("_ctx_subcmd").toInt();
        for (EditorObjectItem* item : items)
            item->setAnchor(anchor);
    }
}

void EditorObjectPropertyDialog::saveObjectImage(const QImage& image)
{
    QString path;
    QString format;
    if (!getSaveImageFileName(this, QString(), picturesPath(), QStringLiteral("image.png"), QString(), path, format))
        return;
    QWidget* host = m_view ? static_cast<QWidget*>(m_view) : static_cast<QWidget*>(this);
    IMG::Image value;
    value.setImage(image);
    // A picture the format cannot hold is refused before its options are asked.
    QString error = IMG::encodingRefusal(value, format);
    if (error.isEmpty()) {
        const int quality = showImageQualityOptionDialog(image, format, QString(), host);
        if (quality < 0)
            return;
        if (IMG::writeImageFile(value, path, format, quality, &error)) {
            auto* notice = new ShowInFinderDialog(path, host);
            notice->exec();
            notice->deleteLater();
            return;
        }
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), tr("msg/failedtosave") + QLatin1Char(' ') + error,
                    QMessageBox::Ok, this);
    box.setWindowFlags(box.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
}

void EditorObjectPropertyDialog::saveTextTemplate(EditorObjectTextItem* item)
{
    if (!m_control)
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("save/saveastemplate"));
    dialog.setLabelText(tr("file/newname"));
    dialog.setTextValue(item->text().section(QLatin1Char('\n'), 0, 0).trimmed());
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setMinimumWidth(320);
    if (dialog.exec() != QDialog::Accepted || dialog.textValue().trimmed().isEmpty())
        return;
    if (UserSetListPopup::saveTextItem(item, dialog.textValue(), m_control->imageRect().size()))
        return;
    QMessageBox box(QMessageBox::NoIcon, QString(), tr("msg/failedtosave"), QMessageBox::Ok, this);
    box.exec();
}

UserSetListPopup* EditorObjectPropertyDialog::showTextTemplates(EditorObjectTextItem* item)
{
    delete m_templatePopup;
    // The object itself stands for what an entry leaves out, so the preview shows the result.
    auto* popup = new UserSetListPopup(UserSetDatabase::TextTemplate,
                                       {QStringLiteral("text"), QStringLiteral("style"), QStringLiteral("position")},
                                       item->saveBaseProperties(2), this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setProperty("_item", QVariant::fromValue<QObject*>(item));
    connect(popup, &UserSetListPopup::selected, this, &EditorObjectPropertyDialog::onTextTemplateSelected);
    popup->setAnchor(this, Qt::AlignTop | Qt::AlignLeft, Qt::AlignTop | Qt::AlignRight, 0);
    m_templatePopup = popup;
    popup->show();
    return popup;
}

EditorObjectItem* EditorObjectPropertyDialog::itemFromVariant(const QVariant& value) const
{
    if (!m_control || !value.isValid())
        return nullptr;
    const void* wanted = nullptr;
    if (QObject* object = value.value<QObject*>())
        wanted = object;
    else if (value.canConvert<EditorObjectItem*>())
        wanted = value.value<EditorObjectItem*>();
    else if (value.canConvert<qulonglong>())
        wanted = reinterpret_cast<const void*>(quintptr(value.toULongLong()));
    if (!wanted)
        return nullptr;
    // Only an object the layer still holds is used: the sender's pointer may have outlived it.
    for (EditorObjectItem* item : m_control->objectItems(false))
        if (static_cast<const void*>(item) == wanted)
            return item;
    return nullptr;
}

void EditorObjectPropertyDialog::onTextTemplateSelected(QString value, QVariant options)
{
    QObject* from = sender();
    EditorObjectItem* item = from ? itemFromVariant(from->property("_item")) : nullptr;
    if (!item || item->type() != EditorObjectTextItem::Type)
        return;
    auto* text = static_cast<EditorObjectTextItem*>(item);
    const QString parts = options.toString();
    const bool withText = parts.contains(QLatin1String("text"));
    const bool withStyle = parts.contains(QLatin1String("style"));
    const bool withPosition = parts.contains(QLatin1String("position"));
    if (!withText && !withStyle && !withPosition)
        return;
    const QVariantMap root = JsonConverter::fromJsonString(value, nullptr);
    QVariantMap object = root.value(QStringLiteral("object")).toMap();
    const QSizeF templateSize = root.value(QStringLiteral("imageSize")).toSizeF();
    const QSizeF canvasSize = m_control->imageRect().size();
    // A template without a canvas size cannot be scaled from: it is taken as it is.
    const bool scaled = templateSize.width() > 0 && templateSize.height() > 0 && !sameSize(templateSize, canvasSize);

    int anchor = 0;
    if (m_anchoringEnabled) {
        anchor = text->anchor();
        if (withPosition) {
            const int named = EditorObjectItem::anchorFromName(object.value(QStringLiteral("anchor")).toString());
            if (named != 0)
                anchor = named;
        }
    }

    if (withStyle) {
        const QPointF position = text->pos();
        const QString oldText = text->text();
        object.insert(QStringLiteral("anchor"), EditorObjectItem::anchorName(0));
        object.insert(QStringLiteral("anchorX"), 0);
        object.insert(QStringLiteral("anchorY"), 0);
        object.insert(QStringLiteral("anchorRefRect"), m_control->imageRect());
        text->loadBaseProperties(object, 0);
        if (scaled)
            text->scaleBy(templateRatio(canvasSize, templateSize));
        if (!withText)
            text->setText(oldText);
        if (!withPosition)
            text->setPos(position);
    } else {
        text->setAnchor(0);
        if (withText)
            text->setText(object.value(QStringLiteral("text")).toString());
        if (withPosition) {
            QPointF position = object.value(QStringLiteral("pos")).toPointF();
            if (scaled) {
                const float ratio = templateRatio(canvasSize, templateSize);
                position = QPointF(position.x() * ratio, position.y() * ratio);
            }
            text->setPos(position);
        }
    }
    if (m_anchoringEnabled) {
        const QPointF position = text->pos();
        text->setAnchor(anchor);
        text->setPos(position);
        text->updateAnchorOffset();
    }
    m_control->commitChange();
    m_control->refreshSelection();
}
