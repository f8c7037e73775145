/*
 * Edits a resolution with two linked choosers. setValues fills the popup's model and shows the
 * stored resolution, or 0 in both choosers when the files differ. User changes pass through
 * onDpiChanged, which keeps the pair consistent before reporting the change, and editorDiffers
 * compares the pair with what was shown after loading.
 */
#include "browser/viewer/MetaDataEditDpiFrame.h"

#include "common/widgets/DpiComboBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QStandardItemModel>

MetaDataEditDpiFrame::MetaDataEditDpiFrame(const QString& title, QWidget* parent)
    : MetaDataEditBaseFrame(title, parent)
{
    m_model = new QStandardItemModel(this);
    m_resolutionFrame = new QFrame(this);
    auto* grid = new QGridLayout(m_resolutionFrame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    grid->setHorizontalSpacing(10);
    auto smallLabel = [this](const QString& text) {
        auto* label = new QLabel(text, m_resolutionFrame);
        label->setProperty("_fontSize", QStringLiteral("x-small"));
        return label;
    };
    m_x = new DpiComboBox(false, m_resolutionFrame);
    m_y = new DpiComboBox(false, m_resolutionFrame);
    for (DpiComboBox* box : {m_x, m_y}) {
        box->setNoneEnabled(true);
        box->setMaxVisibleItems(25);
        box->setDpi(0);
        connect(box, &DpiComboBox::dpiChanged, this, &MetaDataEditDpiFrame::onDpiChanged);
    }
    grid->addWidget(smallLabel(tr("metadata/xresolution")), 0, 0);
    grid->addWidget(smallLabel(tr("metadata/yresolution")), 0, 2);
    grid->addWidget(m_x, 1, 0);
    grid->addWidget(smallLabel(tr("x")), 1, 1);
    grid->addWidget(m_y, 1, 2);
    editorGrid()->addWidget(m_resolutionFrame, 0, 0);
    alignEditorRowTop();
    m_resolutionFrame->setEnabled(false);
}

void MetaDataEditDpiFrame::setSingleFile(bool single)
{
    MetaDataEditBaseFrame::setSingleFile(single);
}

void MetaDataEditDpiFrame::setValues(const QVariantMap& values)
{
    m_model->clear();
    m_loaded = QPoint(0, 0);
    // The empty key counts here although it gets no row: "" together with one resolution is
    // already a multiple value.
    m_multiple = values.size() > 1;
    bool first = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        const QVariant data = it.value().toMap().value(QStringLiteral("data"));
        auto* item = new QStandardItem(it.key());
        item->setData(data, Qt::UserRole);
        item->setEditable(false);
        m_model->appendRow(item);
        if (first)
            m_loaded = data.canConvert<QPoint>() ? data.toPoint() : QPoint(0, 0);
        first = false;
    }
    // Without the blockers, filling the choosers could run onDpiChanged, which would copy the
    // horizontal value over the vertical one and report a change the user did not make.
    const QSignalBlocker blockX(m_x);
    const QSignalBlocker blockY(m_y);
    m_x->setDpi(m_multiple ? 0 : m_loaded.x());
    m_y->setDpi(m_multiple ? 0 : m_loaded.y());
    m_shown = QPoint(m_x->dpi(), m_y->dpi());
}

// A horizontal change is always mirrored, a vertical one only when 0 is involved. From 300 x 300,
// choosing 200 vertically gives 300 x 200, choosing 0 there clears both, and from 0 x 0 a vertical
// 150 gives 150 x 150.
void MetaDataEditDpiFrame::onDpiChanged(int dpi)
{
    if (sender() == m_x) {
        const QSignalBlocker block(m_y);
        m_y->setDpi(dpi);
    } else if (sender() == m_y && (dpi == 0 || m_x->dpi() == 0)) {
        const QSignalBlocker block(m_x);
        m_x->setDpi(dpi);
    }
    emitChanged();
}

void MetaDataEditDpiFrame::modeChanged(int mode)
{
    m_resolutionFrame->setEnabled(mode == 1);
}

bool MetaDataEditDpiFrame::editorDiffers() const
{
    return m_x->dpi() != m_shown.x() || m_y->dpi() != m_shown.y();
}

QVariant MetaDataEditDpiFrame::value() const
{
    return mode() == 1 ? QPoint(m_x->dpi(), m_y->dpi()) : QPoint(0, 0);
}

void MetaDataEditDpiFrame::showMoreMenu()
{
    QListView* list = openListPopup(m_model, false, false, true);
    connect(list, &QListView::clicked, this, &MetaDataEditDpiFrame::onListViewClicked);
}

void MetaDataEditDpiFrame::onListViewClicked(const QModelIndex& index)
{
    const QPoint p = index.data(Qt::UserRole).toPoint();
    // Horizontal goes first, because its change handler overwrites the vertical chooser. For 300 x
    // 200 the second call then restores 200; in reverse order the result would be 300 x 300.
    m_x->setDpi(p.x());
    m_y->setDpi(p.y());
    emitChanged();
    hidePopup();
}
