#include "browser/viewer/MetaDataEditLineFrame.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QStandardItemModel>

MetaDataEditLineFrame::MetaDataEditLineFrame(const QString& title, QWidget* parent)
    : MetaDataEditBaseFrame(title, parent)
{
    m_model = new QStandardItemModel(this);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(tr("cmd/leaveblanktoclear"));
    m_readOnly = new QLineEdit(this);
    m_readOnly->setEnabled(false);
    editorGrid()->addWidget(m_edit, 0, 0);
    editorGrid()->addWidget(m_readOnly, 0, 0);
    m_edit->hide();
    connect(m_edit, &QLineEdit::textChanged, this, &MetaDataEditBaseFrame::emitChanged);
}

void MetaDataEditLineFrame::setValues(const QVariantMap& values)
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
    m_edit->setText(m_multiple ? QString() : m_loaded);
}

void MetaDataEditLineFrame::modeChanged(int mode)
{
    m_edit->setVisible(mode == 1);
    m_readOnly->setVisible(mode != 1);
    if (mode == 1)
        return;
    if (mode == 2)
        m_readOnly->setText(QStringLiteral("(") + tr("status/deleted") + QStringLiteral(")"));
    else if (m_multiple)
        m_readOnly->setText(QStringLiteral("(") + tr("metadata/multiplevalues") + QStringLiteral(")"));
    else if (!m_loaded.isEmpty())
        m_readOnly->setText(m_loaded);
    else
        m_readOnly->setText(QStringLiteral("(") + tr("status/empty") + QStringLiteral(")"));
}

bool MetaDataEditLineFrame::isModified() const
{
    switch (mode()) {
    case 1:
        return m_multiple || m_edit->text().trimmed() != m_loaded;
    case 2:
        return true;
    default:
        return false;
    }
}

QVariant MetaDataEditLineFrame::value() const
{
    return mode() == 1 ? m_edit->text().trimmed() : QString();
}

void MetaDataEditLineFrame::showMoreMenu()
{
    QListView* list = openListPopup(m_model, true, false, true);
    connect(list, &QListView::doubleClicked, this, &MetaDataEditLineFrame::onListDoubleClicked);
}

void MetaDataEditLineFrame::onListDoubleClicked(const QModelIndex& index)
{
    m_edit->setText(index.data(Qt::UserRole).toString());
    hidePopup();
}

void MetaDataEditLineFrame::onListButtonClicked()
{
    QObject* button = sender();
    if (!button)
        return;
    auto* list = qobject_cast<QListView*>(button->property("_listView").value<QObject*>());
    if (!list)
        return;
    const QString picked = list->currentIndex().data(Qt::UserRole).toString();
    QString result;
    if (button->property("_cmd").toString() == QLatin1String("add")) {
        const QString text = m_edit->text().trimmed();
        if (text.isEmpty())
            result = picked;
        else if (text.endsWith(QLatin1Char(',')))
            result = text + QLatin1Char(' ') + picked;
        else
            result = text + QStringLiteral(", ") + picked;
    } else {
        result = picked;
    }
    m_edit->setText(result);
    hidePopup();
}
