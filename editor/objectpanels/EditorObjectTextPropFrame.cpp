#include "editor/objectpanels/EditorObjectTextPropFrame.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "editor/json/JsonConverter.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QInputDialog>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>
#include <QVBoxLayout>

EditorObjectTextPropFrame::EditorObjectTextPropFrame(const QString& groupName, void* hostContext, QWidget* parent,
                                                     bool multi)
    : QFrame(parent)
    , m_groupName(groupName)
    , m_multi(multi)
{
    Q_UNUSED(hostContext)
    setObjectName(QStringLiteral("editorObjectProperty"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    m_edit = new QPlainTextEdit(this);
    m_edit->setFixedHeight(72);
    m_edit->setEnabled(!multi);
    layout->addWidget(m_edit);
    m_tagButton = new CoIconButton(this);
    m_tagButton->setText(tr("metadata/metadata"));
    m_tagButton->setVisible(!multi);
    layout->addWidget(m_tagButton);
    m_sizeBox = new QSpinBox(this);
    m_sizeBox->setRange(1, 2000);
    layout->addWidget(m_sizeBox);
    connect(m_sizeBox, qOverload<int>(&QSpinBox::valueChanged), this, &EditorObjectTextPropFrame::onSpinBoxValueChanged);
    if (!multi) {
        m_angleBox = new QSpinBox(this);
        m_angleBox->setRange(-180, 180);
        layout->addWidget(m_angleBox);
        connect(m_angleBox, qOverload<int>(&QSpinBox::valueChanged), this,
                [this](int value) { emit requestChangeAngle(value); });
    }
    connect(m_edit, &QPlainTextEdit::textChanged, this, &EditorObjectTextPropFrame::onTextEdited);
    if (!m_groupName.isEmpty())
        m_lastState = JsonConverter::fromJsonString(CoConfigStore::stringValue(lastStateKey(m_groupName)), nullptr);
}

EditorObjectTextPropFrame::~EditorObjectTextPropFrame()
{
    if (!m_multi && m_showedObject)
        saveLastState();
}

QVariantMap EditorObjectTextPropFrame::styleState(EditorObjectTextItem* item)
{
    QVariantMap state = item->saveBaseProperties(1);
    for (const char* key : {"text", "letterSpacing", "lineSpacing", "keepAspectRatio", "useBackground"})
        state.remove(QString::fromLatin1(key));
    return state;
}

QString EditorObjectTextPropFrame::lastStateKey(const QString& groupName)
{
    return groupName + QStringLiteral("/Object.LastState.Text");
}

EditorObjectTextItem* EditorObjectTextPropFrame::addTextObject(EditorObjectControlItem* control)
{
    if (!control)
        return nullptr;
    auto* item = new EditorObjectTextItem;
    if (!m_lastState.isEmpty())
        item->loadBaseProperties(m_lastState, 1);
    item->setRefSize(control->imageRect().size());
    item->setText(QStringLiteral("Text"));
    QRectF visible = control->view() ? control->view()->visualRect() : QRectF();
    if (visible.isEmpty())
        visible = control->imageRect();
    item->setFontSize(qMax(1.0, visible.height() / 5.0));
    const QSizeF size(qMax(1.0, item->textWidth()), qMax(1.0, item->textHeight()));
    item->setRect(QRectF(QPointF(-size.width() / 2.0, -size.height() / 2.0), size));
    item->setPos(visible.center());
    control->addObject(item);
    return item;
}

void EditorObjectTextPropFrame::setItems(const QList<EditorObjectItem*>& items)
{
    m_items.clear();
    for (EditorObjectItem* item : items)
        m_items.append(item);
    updateState();
    const QSignalBlocker block(m_edit);
    EditorObjectTextItem* text = firstText();
    m_edit->setPlainText(text ? text->text() : QString());
    if (text) {
        const QSignalBlocker sizeBlock(m_sizeBox);
        m_sizeBox->setValue(int(std::lround(text->fontSize())));
        m_showedObject = true;
        onAngleChanged(text->rotation());
    }
}

QList<EditorObjectItem*> EditorObjectTextPropFrame::items() const
{
    QList<EditorObjectItem*> list;
    for (const QPointer<EditorObjectItem>& item : m_items)
        if (item)
            list.append(item);
    return list;
}

EditorObjectTextItem* EditorObjectTextPropFrame::firstText() const
{
    const QList<EditorObjectTextItem*> texts = liveTexts();
    return texts.isEmpty() ? nullptr : texts.first();
}

QList<EditorObjectTextItem*> EditorObjectTextPropFrame::liveTexts() const
{
    QList<EditorObjectTextItem*> texts;
    for (const QPointer<EditorObjectItem>& item : m_items)
        if (item && item->type() == EditorObjectTextItem::Type && item->parentItem())
            texts.append(static_cast<EditorObjectTextItem*>(item.data()));
    return texts;
}

void EditorObjectTextPropFrame::insertText(const QString& text)
{
    if (text.isEmpty())
        return;
    m_edit->insertPlainText(text);
}

void EditorObjectTextPropFrame::saveLastState()
{
    if (m_groupName.isEmpty() || m_lastState.isEmpty())
        return;
    CoConfigStore::setValue(lastStateKey(m_groupName), JsonConverter::toJsonString(m_lastState, QJsonDocument::Compact,
                                                                                   nullptr));
}

void EditorObjectTextPropFrame::setTagButtonVisible(bool visible)
{
    m_tagButton->setVisible(visible);
}

void EditorObjectTextPropFrame::updateState()
{
    if (EditorObjectTextItem* text = firstText())
        m_lastState = styleState(text);
}

void EditorObjectTextPropFrame::onAngleChanged(qreal angle)
{
    m_angle = angle;
    if (!m_angleBox)
        return;
    const QSignalBlocker block(m_angleBox);
    m_angleBox->setValue(int(std::trunc(EditorObjectItem::normalizeAngle(angle))));
}

void EditorObjectTextPropFrame::showSymbolDialog()
{
    bool ok = false;
    const QString symbol = QInputDialog::getText(this, tr("object/symbols"), QString(), QLineEdit::Normal, QString(), &ok);
    if (ok)
        insertText(symbol);
}

void EditorObjectTextPropFrame::onTextEdited()
{
    EditorObjectTextItem* text = firstText();
    if (m_multi || !text)
        return;
    text->setText(m_edit->toPlainText());
    updateState();
    emit requestCommitStateChange();
}

void EditorObjectTextPropFrame::onSpinBoxValueChanged(int value)
{
    const QList<EditorObjectTextItem*> texts = liveTexts();
    if (texts.isEmpty())
        return;
    for (EditorObjectTextItem* text : texts)
        text->setFontSize(value);
    updateState();
    emit requestCommitStateChange();
}
