/*
 * Shows the saved entries of one type in a popup and hands back the chosen one with the parts to
 * apply. A change of the current row refreshes preview and buttons, while a click on a check box
 * first rebuilds m_options and then the preview, which reads it. A double click or the apply
 * button emits selected() and accepts. Edits to the list go through m_model; saveTextItem() stands
 * apart and writes a new entry straight to a store.
 */
#include "editor/objectpanels/UserSetListPopup.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/UserSetDatabase.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/UserSetListModel.h"
#include "editor/objectpanels/UserSetListView.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QVariantMap objectOf(const QString& value)
{
    return JsonConverter::fromJsonString(value, nullptr).value(QStringLiteral("object")).toMap();
}

} // namespace

UserSetListPopup::UserSetListPopup(int type, const QStringList& optionWords, const QVariantMap& defaultProperties,
                                   QWidget* parent, UserSetDatabase* store)
    : CoPopup(parent, Qt::Popup)
    , m_defaultProperties(defaultProperties)
{
    QWidget* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);

    auto* left = new QVBoxLayout;
    m_model = new UserSetListModel(type, store, this);
    m_list = new UserSetListView(content);
    m_list->setModel(m_model);
    m_list->setMinimumSize(200, 240);
    left->addWidget(m_list);
    auto* options = new QHBoxLayout;
    // Builds a box just for the words asked for; the other pointers stay null, so later code has
    // to test them before use.
    auto addBox = [&](const QString& word, const QString& caption) -> QCheckBox* {
        if (!optionWords.contains(word))
            return nullptr;
        auto* box = new QCheckBox(caption, content);
        box->setChecked(true);
        connect(box, &QCheckBox::clicked, this, &UserSetListPopup::onTextCheckBoxClicked);
        options->addWidget(box);
        return box;
    };
    m_textBox = addBox(QStringLiteral("text"), tr("texttemplate/text"));
    m_styleBox = addBox(QStringLiteral("style"), tr("texttemplate/style"));
    m_positionBox = addBox(QStringLiteral("position"), tr("texttemplate/position"));
    left->addLayout(options);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    m_preview = new GraphicsView(content);
    m_preview->setMinimumSize(240, 160);
    // The item has no parent and belongs to the scene from addItem() on. It stays hidden until
    // updatePreview() has an entry to show.
    m_previewItem = new EditorObjectTextItem;
    m_previewItem->setVisible(false);
    m_preview->graphicsScene()->addItem(m_previewItem);
    right->addWidget(m_preview, 1);
    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& caption) {
        auto* button = new QPushButton(caption, content);
        connect(button, &QPushButton::clicked, this, &UserSetListPopup::onButtonClicked);
        buttons->addWidget(button);
        return button;
    };
    m_renameButton = addButton(tr("texttemplate/rename"));
    m_upButton = addButton(tr("texttemplate/moveup"));
    m_downButton = addButton(tr("texttemplate/movedown"));
    m_deleteButton = addButton(tr("delete"));
    m_closeButton = addButton(tr("close"));
    m_applyButton = addButton(tr("texttemplate/apply"));
    right->addLayout(buttons);
    layout->addLayout(right, 1);
    setContentWidget(content);

    connect(m_list, &QAbstractItemView::doubleClicked, this, &UserSetListPopup::onListDoubleClicked);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &UserSetListPopup::onListCurrentChanged);
    // setChecked() does not emit clicked(), so m_options is filled by hand, and before selectRow()
    // because the preview reads it.
    updateOptions();
    if (m_model->rowCount() > 0)
        selectRow(0);
    // With an empty list no current row changes and no signal arrives, so preview and buttons are
    // set here for that case too.
    updatePreview();
    updateButtons();
}

QCheckBox* UserSetListPopup::optionBox(const QString& word) const
{
    if (word == QLatin1String("text"))
        return m_textBox;
    if (word == QLatin1String("style"))
        return m_styleBox;
    if (word == QLatin1String("position"))
        return m_positionBox;
    return nullptr;
}

void UserSetListPopup::showEvent(QShowEvent* event)
{
    CoPopup::showEvent(event);
    updatePreview();
}

void UserSetListPopup::selectRow(int row)
{
    m_list->setCurrentIndex(m_model->index(row));
}

void UserSetListPopup::onListDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Sent before accept(), so receivers get the value while the popup is still open.
    emit selected(index.data(Qt::UserRole).toString(), m_options);
    accept();
}

void UserSetListPopup::onListCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    Q_UNUSED(current)
    Q_UNUSED(previous)
    updatePreview();
    updateButtons();
}

void UserSetListPopup::onTextCheckBoxClicked()
{
    updateOptions();
    updatePreview();
}

void UserSetListPopup::onButtonClicked()
{
    // One slot serves the six buttons and tells them apart by sender(); called directly, it has no
    // sender and matches none of them.
    QObject* button = sender();
    const QModelIndex index = m_list->currentIndex();
    const int row = index.row();
    if (button == m_renameButton) {
        if (index.isValid())
            renameCurrent(index);
    } else if (button == m_upButton || button == m_downButton) {
        if (!index.isValid())
            return;
        const int to = button == m_upButton ? row - 1 : row + 1;
        if (to < 0 || to >= m_model->rowCount())
            return;
        // The id is kept because the old row number no longer points at the entry once it has
        // moved; the loop finds where it ended up.
        const qint64 id = m_model->item(row).id;
        if (!m_model->moveItem(row, to))
            return;
        for (int r = 0; r < m_model->rowCount(); ++r) {
            if (m_model->item(r).id == id) {
                selectRow(r);
                break;
            }
        }
        updateButtons();
    } else if (button == m_deleteButton) {
        if (index.isValid() && m_model->removeItem(row)) {
            // The selection stays at the same row or goes to the new last one: deleting index 2 of
            // 3 rows leaves 2 rows, and min(2, 1) picks index 1.
            if (m_model->rowCount() > 0)
                selectRow(std::min(row, m_model->rowCount() - 1));
            updatePreview();
        }
        updateButtons();
    } else if (button == m_closeButton) {
        reject();
    } else if (button == m_applyButton) {
        if (!index.isValid())
            return;
        emit selected(index.data(Qt::UserRole).toString(), m_options);
        accept();
    }
}

void UserSetListPopup::renameCurrent(const QModelIndex& index)
{
    // Name and row are read first, so nothing depends on the index after the dialog has run its
    // own event loop.
    const QString current = index.data(Qt::DisplayRole).toString();
    const int row = index.row();
    // A Qt::Popup window grabs mouse and keyboard, so it makes way for the modal dialog.
    hide();
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("cmd/rename"));
    dialog.setLabelText(tr("file/newname"));
    dialog.setTextValue(current);
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setInputMethodHints(Qt::ImhNone);
    dialog.setMinimumWidth(320);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QString text = dialog.textValue();
    show();
    if (accepted && !text.isEmpty())
        m_model->renameItem(row, text);
}

// With all three boxes present, unticking style gives "text,position"; no ticked box gives an
// empty string. The order is fixed here, not by the clicks.
void UserSetListPopup::updateOptions()
{
    QStringList words;
    if (m_textBox && m_textBox->isChecked())
        words << QStringLiteral("text");
    if (m_styleBox && m_styleBox->isChecked())
        words << QStringLiteral("style");
    if (m_positionBox && m_positionBox->isChecked())
        words << QStringLiteral("position");
    m_options = words.join(QLatin1Char(','));
}

void UserSetListPopup::updateButtons()
{
    const QModelIndex index = m_list->currentIndex();
    const bool valid = index.isValid();
    // An invalid index has row -1, and -1 + 1 < rowCount() would hold for a filled list, so the
    // tests below need valid as well.
    const int row = index.row();
    for (QCheckBox* box : {m_textBox, m_styleBox, m_positionBox}) {
        if (box)
            box->setEnabled(valid);
    }
    m_renameButton->setEnabled(valid);
    m_upButton->setEnabled(valid && row > 0);
    m_downButton->setEnabled(valid && row + 1 < m_model->rowCount());
    m_deleteButton->setEnabled(valid);
    m_applyButton->setEnabled(valid);
}

// Combines entry and default by the ticked parts: text alone puts the entry's text on the default
// style, style alone puts the default text on the entry's style, both load the entry whole and
// neither shows the default. "position" has no effect here.
void UserSetListPopup::updatePreview()
{
    if (!m_previewItem)
        return;
    const QModelIndex index = m_list->currentIndex();
    if (!index.isValid()) {
        m_previewItem->setVisible(false);
        return;
    }
    const QVariantMap obj = objectOf(index.data(Qt::UserRole).toString());
    const QString options = m_options.toString();
    const QStringList words = options.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!words.contains(QStringLiteral("style"))) {
        m_previewItem->loadBaseProperties(m_defaultProperties, 2);
        if (words.contains(QStringLiteral("text")))
            m_previewItem->setText(obj.value(QStringLiteral("text")).toString());
    } else {
        m_previewItem->loadBaseProperties(obj, 2);
        if (!words.contains(QStringLiteral("text")))
            m_previewItem->setText(m_defaultProperties.value(QStringLiteral("text")).toString());
    }
    // Rotation and position from the loaded map are dropped, so the item sits upright at the
    // origin, on which the scene rect is centred.
    m_previewItem->setRotation(0);
    m_previewItem->setPos(0, 0);
    const QSizeF size = m_previewItem->boundingRect().size();
    if (size.width() > 0 && size.height() > 0) {
        m_preview->setSceneRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
        // The tighter direction decides, with a tenth left as margin: a 480 x 80 text in a 240 x
        // 160 viewport gives the ratios 0.5 and 2, so the zoom is 0.45. The size test above keeps
        // zero out of the divisions.
        const double zoom = 0.9 * std::min(m_preview->viewport()->width() / size.width(),
                                           m_preview->viewport()->height() / size.height());
        m_preview->setZoomRange(zoom, zoom);
        m_preview->setZoom(zoom);
    }
    m_previewItem->setVisible(true);
}

// Refuses a null item or a blank name before touching the store; the name is stored trimmed.
// Without a store argument the shared instance is used.
bool UserSetListPopup::saveTextItem(EditorObjectTextItem* item, const QString& name, const QSizeF& imageSize,
                                    UserSetDatabase* store)
{
    if (!item || name.trimmed().isEmpty())
        return false;
    QVariantMap value;
    value.insert(QStringLiteral("object"), item->saveBaseProperties(2));
    // Applied on a canvas of another size, the template scales from this one.
    if (imageSize.width() > 0 && imageSize.height() > 0)
        value.insert(QStringLiteral("imageSize"), imageSize);
    UserSetDatabase* target = store ? store : UserSetDatabase::instance();
    return target->insert(UserSetDatabase::TextTemplate, name.trimmed(),
                          JsonConverter::toJsonString(value, QJsonDocument::Compact, nullptr));
}
