/*
 * Keeps the different texts that a metadata field has in the chosen files, and lets the user edit,
 * replace or extend them. setValues stores the texts and fills the editor; modeChanged and
 * editorDiffers then work from what it stored. Popup picks come back through onListDoubleClicked
 * or onListButtonClicked and go into the editor by way of the subclass's setEditorText.
 */
#include "browser/viewer/MetaDataEditStringFrame.h"

#include <QListView>
#include <QRegularExpression>
#include <QStandardItemModel>

MetaDataEditStringFrame::MetaDataEditStringFrame(const QString& title, QWidget* parent)
    : MetaDataEditBaseFrame(title, parent)
{
    m_model = new QStandardItemModel(this);
}

// The map's keys are the texts; its values are not read. QVariantMap sorts by key, so m_loaded
// becomes the smallest non-empty text. An empty key gets no row but still counts for m_multiple.
void MetaDataEditStringFrame::setValues(const QVariantMap& values)
{
    m_model->clear();
    m_loaded.clear();
    m_multiple = values.size() > 1;
    bool first = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        // Line breaks become blanks so that a row stays on one line: "a\nb" is listed as "a b".
        // The untouched text goes under Qt::UserRole, which is what the pick slots read.
        auto* item = new QStandardItem(QString(it.key()).replace(QRegularExpression(QStringLiteral("[\\r\\n]")), QStringLiteral(" ")));
        item->setData(it.key(), Qt::UserRole);
        item->setEditable(false);
        m_model->appendRow(item);
        if (first)
            m_loaded = it.key();
        first = false;
    }
    setEditorText(m_multiple ? QString() : m_loaded);
}

void MetaDataEditStringFrame::modeChanged(int mode)
{
    editorWidget()->setVisible(mode == 1);
    readOnlyWidget()->setVisible(mode != 1);
    if (mode == 1)
        return;
    if (mode == 2)
        setReadOnlyText(QStringLiteral("(") + tr("status/deleted") + QStringLiteral(")"));
    else if (m_multiple)
        setReadOnlyText(QStringLiteral("(") + tr("metadata/multiplevalues") + QStringLiteral(")"));
    else if (!m_loaded.isEmpty())
        setReadOnlyText(m_loaded);
    else
        setReadOnlyText(QStringLiteral("(") + tr("status/empty") + QStringLiteral(")"));
}

bool MetaDataEditStringFrame::editorDiffers() const
{
    return editorText().trimmed() != m_loaded;
}

QVariant MetaDataEditStringFrame::value() const
{
    return mode() == 1 ? editorText().trimmed() : QString();
}

void MetaDataEditStringFrame::showMoreMenu()
{
    QListView* list = openListPopup(m_model, true, false, true);
    connect(list, &QListView::doubleClicked, this, &MetaDataEditStringFrame::onListDoubleClicked);
}

void MetaDataEditStringFrame::onListDoubleClicked(const QModelIndex& index)
{
    setEditorText(index.data(Qt::UserRole).toString());
    hidePopup();
}

void MetaDataEditStringFrame::onListButtonClicked()
{
    QObject* button = sender();
    if (!button)
        return;
    auto* list = qobject_cast<QListView*>(button->property("_listView").value<QObject*>());
    if (!list)
        return;
    const QString picked = list->currentIndex().data(Qt::UserRole).toString();
    QString result = picked;
    // "add" joins the pick to the present text; with an empty editor the pick goes in alone,
    // without a separator.
    if (button->property("_cmd").toString() == QLatin1String("add")) {
        const QString text = editorText().trimmed();
        if (!text.isEmpty())
            result = joinPicked(text, picked);
    }
    setEditorText(result);
    hidePopup();
}
