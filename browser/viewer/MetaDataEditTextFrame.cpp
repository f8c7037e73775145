#include "browser/viewer/MetaDataEditTextFrame.h"

#include <QGridLayout>
#include <QListView>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTextEdit>

MetaDataEditTextFrame::MetaDataEditTextFrame(const QString& title, QWidget* parent)
    : MetaDataEditBaseFrame(title, parent)
{
    m_model = new QStandardItemModel(this);
    for (QTextEdit** edit : {&m_edit, &m_readOnly}) {
        *edit = new QTextEdit(this);
        (*edit)->setAcceptRichText(false);
        (*edit)->setMinimumHeight(80);
        editorGrid()->addWidget(*edit, 0, 0);
    }
    m_readOnly->setEnabled(false);
    m_edit->hide();
    alignEditorRowTop();
    connect(m_edit, &QTextEdit::textChanged, this, &MetaDataEditBaseFrame::emitChanged);
}

void MetaDataEditTextFrame::setValues(const QVariantMap& values)
{
    m_model->clear();
    m_loaded.clear();
    m_multiple = values.size() > 1;
    bool first = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        auto* item = new QStandardItem(QString(it.key()).replace(QRegularExpression(QStringLiteral("[\\r\\n]")), QStringLiteral(" ")));
        item->setData(it.key(), Qt::UserRole);
        item->setEditable(false);
        m_model->appendRow(item);
        if (first)
            m_loaded = it.key();
        first = false;
    }
    m_edit->setPlainText(m_multiple ? QString() : m_loaded);
}

void MetaDataEditTextFrame::modeChanged(int mode)
{
    m_edit->setVisible(mode == 1);
    m_readOnly->setVisible(mode != 1);
    if (mode == 1)
        return;
    if (mode == 2)
        m_readOnly->setPlainText(QStringLiteral("(") + tr("status/deleted") + QStringLiteral(")"));
    else if (m_multiple)
        m_readOnly->setPlainText(QStringLiteral("(") + tr("metadata/multiplevalues") + QStringLiteral(")"));
    else if (!m_loaded.isEmpty())
        m_readOnly->setPlainText(m_loaded);
    else
        m_readOnly->setPlainText(QStringLiteral("(") + tr("status/empty") + QStringLiteral(")"));
}

bool MetaDataEditTextFrame::isModified() const
{
    switch (mode()) {
    case 1:
        return m_multiple || m_edit->toPlainText().trimmed() != m_loaded;
    case 2:
        return true;
    default:
        return false;
    }
}

QVariant MetaDataEditTextFrame::value() const
{
    return mode() == 1 ? m_edit->toPlainText().trimmed() : QString();
}

void MetaDataEditTextFrame::showMoreMenu()
{
    QListView* list = openListPopup(m_model, true, false, true);
    connect(list, &QListView::doubleClicked, this, &MetaDataEditTextFrame::onListDoubleClicked);
}

void MetaDataEditTextFrame::onListDoubleClicked(const QModelIndex& index)
{
    m_edit->setPlainText(index.data(Qt::UserRole).toString());
    hidePopup();
}

void MetaDataEditTextFrame::onListButtonClicked()
{
    QObject* button = sender();
    if (!button)
        return;
    auto* list = qobject_cast<QListView*>(button->property("_listView").value<QObject*>());
    if (!list)
        return;
    const QString picked = list->currentIndex().data(Qt::UserRole).toString();
    QString result = picked;
    if (button->property("_cmd").toString() == QLatin1String("add")) {
        const QString text = m_edit->toPlainText().trimmed();
        if (!text.isEmpty())
            result = text + QLatin1Char('\n') + picked;
    }
    m_edit->setPlainText(result);
    hidePopup();
}
