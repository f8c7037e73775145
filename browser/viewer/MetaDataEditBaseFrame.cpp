/*
 * Provides the common frame of a metadata field: mode chooser, modified mark, status line and
 * value list. A mode change is stored, handed to the subclass through modeChanged() and then
 * announced by emitChanged(), which asks isModified() and updates the mark before it signals.
 * Subclasses supply the editor and the comparison with the loaded value, and have to call
 * emitChanged() when their editor changes.
 */
#include "browser/viewer/MetaDataEditBaseFrame.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

MetaDataEditBaseFrame::MetaDataEditBaseFrame(const QString& title, QWidget* parent)
    : QFrame(parent)
{
    // The same title exists twice: this one stands beside the chooser for several files, the other
    // beside the editor when the chooser is hidden for a single file.
    m_titleLabel = new QLabel(title, this);
    m_editorTitleLabel = new QLabel(title, this);
    m_modeComboBox = new QComboBox(this);
    m_modeComboBox->addItem(tr("cmd/leaveasis"));
    m_modeComboBox->addItem(tr("cmd/edit"));
    m_modeComboBox->addItem(tr("delete"));
    m_moreButton = new CoIconButton(this);
    m_moreButton->setText(QStringLiteral("..."));
    m_moreButton->setEnabled(false);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setProperty("_fontSize", QStringLiteral("x-small"));
    m_statusLabel->setWordWrap(true);
    m_statusLabel->hide();
    m_modifiedMark = new CoIconButton(QStringLiteral("common_metadata_modified"), this);
    m_modifiedMark->setCheckable(true);
    m_modifiedMark->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0px; margin: 0px;"));
    // Without focus the space key cannot toggle the mark, and the event filter holds back the
    // mouse, so its state follows emitChanged() alone.
    m_modifiedMark->setFocusPolicy(Qt::NoFocus);
    m_modifiedMark->installEventFilter(this);

    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setVerticalSpacing(4);
    m_grid->setColumnStretch(1, 1);
    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->addWidget(m_modeComboBox);
    modeRow->addWidget(m_moreButton);
    m_grid->addWidget(m_titleLabel, 0, 0);
    m_grid->addLayout(modeRow, 0, 1, 1, 2, Qt::AlignLeft);
    m_editorGrid = new QGridLayout;
    m_editorGrid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(m_editorTitleLabel, 1, 0);
    m_grid->addLayout(m_editorGrid, 1, 1);
    m_grid->addWidget(m_modifiedMark, 1, 2);
    m_grid->addWidget(m_statusLabel, 2, 1);

    // Connected only after the items are added: the first addItem() moves the index from -1 to 0
    // and would call the virtual modeChanged() before the subclass exists. The initial m_mode of 0
    // and the disabled button already match that index.
    connect(m_modeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MetaDataEditBaseFrame::onComboBoxChanged);
    connect(m_moreButton, &CoIconButton::clicked, this, &MetaDataEditBaseFrame::showMoreMenu);
}

void MetaDataEditBaseFrame::setSingleFile(bool single)
{
    m_titleLabel->setVisible(!single);
    m_modeComboBox->setVisible(!single);
    // m_hasMoreList is read only here, so a subclass must set it before this call for it to take
    // effect.
    m_moreButton->setVisible(!single && m_hasMoreList);
    m_editorTitleLabel->setVisible(single);
    // A single file always edits, as its chooser is hidden; several files start with leave as is.
    // The combo box signals only a real change of index, so applyMode() is there to run the
    // handler when the index stays the same.
    m_modeComboBox->setCurrentIndex(single ? 1 : 0);
}

bool MetaDataEditBaseFrame::isModified() const
{
    switch (m_mode) {
    case 1:
        // With several differing values the edit counts as a change even if the editor is
        // untouched, so editorDiffers() is asked only when m_multiple is false.
        return m_multiple || editorDiffers();
    case 2:
        return true;
    default:
        return false;
    }
}

void MetaDataEditBaseFrame::modeChanged(int) {}

void MetaDataEditBaseFrame::showMoreMenu() {}

void MetaDataEditBaseFrame::setStatusText(const QString& text)
{
    m_statusLabel->setText(text);
    m_statusLabel->setVisible(!text.isEmpty());
}

void MetaDataEditBaseFrame::applyMode()
{
    onComboBoxChanged(m_modeComboBox->currentIndex());
}

void MetaDataEditBaseFrame::emitChanged()
{
    // The mark and its tooltip are brought up to date before the signal, so a receiver already
    // sees the new state.
    const bool modified = isModified();
    m_modifiedMark->setChecked(modified);
    m_modifiedMark->setToolTip(modified ? tr("status/status") + QStringLiteral(": ") + tr("status/modified") : QString());
    emit changed();
}

void MetaDataEditBaseFrame::onComboBoxChanged(int index)
{
    // A combo box without a selection reports -1, which leaves the mode unchanged.
    if (index < 0 || index > 2)
        return;
    m_mode = index;
    m_moreButton->setEnabled(index == 1);
    // The subclass adapts its editor first, because emitChanged() may then compare that editor
    // with the loaded value.
    modeChanged(index);
    emitChanged();
}

bool MetaDataEditBaseFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The mark shows the state; the user cannot toggle it.
    if (watched == m_modifiedMark
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        event->accept();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void MetaDataEditBaseFrame::alignEditorRowTop()
{
    // removeWidget() only takes a widget out of the layout, so both can be added to their old
    // cells again with a new alignment.
    m_grid->removeWidget(m_editorTitleLabel);
    m_grid->removeWidget(m_modifiedMark);
    m_grid->addWidget(m_editorTitleLabel, 1, 0, Qt::AlignTop);
    m_grid->addWidget(m_modifiedMark, 1, 2, Qt::AlignTop);
}

QListView* MetaDataEditBaseFrame::openListPopup(QStandardItemModel* model, bool withButtons, bool wordWrap,
                                                bool currentFirst)
{
    // The popup may cover the button before it notices the mouse leaving; clearing the attribute
    // keeps it from staying painted as hovered.
    m_moreButton->setAttribute(Qt::WA_UnderMouse, false);
    m_moreButton->update();
    // An open list is closed before m_popup is overwritten, since hidePopup() could no longer
    // reach it afterwards.
    hidePopup();
    auto* popup = new CoPopup(window(), Qt::Popup | Qt::FramelessWindowHint);
    popup->setObjectName(QStringLiteral("metadataMoreList"));
    popup->setCloseButtonVisible(false);
    // The popup deletes itself after closing, and the QPointer in m_popup then turns null by
    // itself.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* content = new QWidget(popup);
    auto* layout = new QVBoxLayout(content);
    auto* list = new QListView(content);
    list->setFrameShape(QFrame::NoFrame);
    list->setFixedSize(320, 240);
    // Wrapped rows differ in height, so the uniform size shortcut is allowed only without
    // wrapping.
    list->setUniformItemSizes(!wordWrap);
    list->setWordWrap(wordWrap);
    list->setAlternatingRowColors(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The view does not take ownership: the caller keeps the model alive for as long as the popup
    // uses it.
    list->setModel(model);
    if (currentFirst && model->rowCount() > 0)
        list->setCurrentIndex(model->index(0, 0));
    layout->addWidget(list);
    if (model->rowCount() == 0) {
        auto* empty = new QLabel(tr("status/empty"), list);
        empty->setObjectName(QStringLiteral("emptyLabel"));
        empty->setAlignment(Qt::AlignCenter);
        // The label covers the whole list, so its size must follow the fixed size set above.
        empty->setGeometry(0, 0, 320, 240);
    }
    if (withButtons) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        const QPair<QString, QString> commands[] = {{QStringLiteral("add"), tr("add")},
                                                    {QStringLiteral("replace"), tr("cmd/replace")}};
        for (const auto& command : commands) {
            auto* button = new QPushButton(command.second, content);
            button->setObjectName(command.first + QStringLiteral("Button"));
            // One slot serves both buttons; it can tell them apart by _cmd and reach the list
            // through _listView.
            button->setProperty("_cmd", command.first);
            button->setProperty("_listView", QVariant::fromValue<QObject*>(list));
            button->setEnabled(model->rowCount() > 0);
            // The slot is looked up by name at run time in the actual class of the object, so a
            // subclass that asks for buttons has to declare onListButtonClicked() as a slot.
            connect(button, SIGNAL(clicked(bool)), this, SLOT(onListButtonClicked()));
            row->addWidget(button);
        }
        layout->addLayout(row);
    }
    popup->setContentWidget(content);
    popup->setAnchor(m_moreButton, Qt::AlignBottom | Qt::AlignLeft, Qt::AlignTop | Qt::AlignLeft, 0);
    m_popup = popup;
    popup->show();
    return list;
}

CoPopup* MetaDataEditBaseFrame::popup() const
{
    return m_popup.data();
}

void MetaDataEditBaseFrame::hidePopup()
{
    if (m_popup)
        m_popup->close();
}
