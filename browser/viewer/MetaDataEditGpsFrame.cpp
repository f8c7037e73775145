/*
 * Edits a GPS location that comes from the files, the popup list or the clipboard. Three tags
 * carry the state: m_loaded is the first stored location, m_current is what the editor holds, and
 * m_lastTaken remembers a place for the map when m_current is empty. Changes to m_current are
 * followed by updateLocationButton and emitChanged, so that the button text and the dialog stay in
 * step. A timer keeps the paste button in line with the clipboard.
 */
#include "browser/viewer/MetaDataEditGpsFrame.h"

#include "browser/viewer/GpsTextParser.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/HelpPage.h"
#include "image/map/MapDialog.h"

#include <QGridLayout>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

namespace {
// Where the map opens when the field has no location to show.
const double kDefaultLatitude = 47.639324;
const double kDefaultLongitude = -122.12838;
} // namespace

MetaDataEditGpsFrame::MetaDataEditGpsFrame(const QString& title, QWidget* parent)
    : MetaDataEditBaseFrame(title, parent)
{
    m_model = new QStandardItemModel(this);
    m_locationButton = new CoIconButton(this);
    m_locationButton->setObjectName(QStringLiteral("locationButton"));
    m_statusButton = new CoIconButton(this);
    m_statusButton->setEnabled(false);
    m_deleteButton = new QPushButton(tr("delete"), this);
    m_pasteButton = new QPushButton(tr("filecopy/paste"), this);
    m_helpButton = new QPushButton(QStringLiteral("?"), this);
    QGridLayout* grid = editorGrid();
    grid->setHorizontalSpacing(4);
    grid->setColumnStretch(0, 1);
    // Both buttons occupy the same grid cell. modeChanged shows one and hides the other, the
    // location button for editing and the disabled status button otherwise.
    grid->addWidget(m_locationButton, 0, 0);
    grid->addWidget(m_statusButton, 0, 0);
    grid->addWidget(m_deleteButton, 0, 1);
    grid->addWidget(m_pasteButton, 0, 2);
    grid->addWidget(m_helpButton, 0, 3);
    m_locationButton->hide();
    // The casts give the braced list a single element type, which the range-based loop needs to
    // deduce it.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_locationButton), static_cast<QAbstractButton*>(m_deleteButton),
                                    static_cast<QAbstractButton*>(m_pasteButton), static_cast<QAbstractButton*>(m_helpButton)})
        connect(button, &QAbstractButton::clicked, this, &MetaDataEditGpsFrame::onButtonClicked);
    // Sets the state at once, since the timer's first check comes only after 500 ms.
    m_pasteButton->setEnabled(parseGpsText().valid);
    m_clipboardTimer = new QTimer(this);
    m_clipboardTimer->setInterval(500);
    connect(m_clipboardTimer, &QTimer::timeout, this, &MetaDataEditGpsFrame::onClipboardTimeout);
    m_clipboardTimer->start();
    updateLocationButton();
}

void MetaDataEditGpsFrame::setSingleFile(bool single)
{
    MetaDataEditBaseFrame::setSingleFile(single);
    m_deleteButton->setVisible(single);
}

void MetaDataEditGpsFrame::setValues(const QVariantMap& values)
{
    m_model->clear();
    m_loaded = IMG::ExifGpsTag();
    // Counts the empty key as well, so one location plus files without any is treated as multiple
    // values.
    m_multiple = values.size() > 1;
    bool first = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        const IMG::ExifGpsTag tag = it.value().toMap().value(QStringLiteral("data")).value<IMG::ExifGpsTag>();
        auto* item = new QStandardItem(it.key());
        item->setData(QVariant::fromValue(tag), Qt::UserRole);
        item->setEditable(false);
        m_model->appendRow(item);
        if (first)
            m_loaded = tag;
        first = false;
    }
    // With several values the editor starts empty, but m_lastTaken still holds the first stored
    // location, so the map opens there and not at the default.
    m_lastTaken = m_loaded;
    m_current = m_multiple ? IMG::ExifGpsTag() : m_loaded;
    updateLocationButton();
}

// Must be called after each change of m_current; the button does not follow it by itself. An empty
// location text is replaced by the map caption, so the button is never blank.
void MetaDataEditGpsFrame::updateLocationButton()
{
    const QString text = m_current.toString();
    m_locationButton->setText(text.isEmpty() ? tr("map/map") + QStringLiteral("...") : text);
}

void MetaDataEditGpsFrame::modeChanged(int mode)
{
    const bool edit = mode == 1;
    m_locationButton->setVisible(edit);
    m_pasteButton->setVisible(edit);
    m_helpButton->setVisible(edit);
    m_statusButton->setVisible(!edit);
    if (edit)
        return;
    // The order of the tests decides: deletion hides whatever was loaded, and multiple values come
    // before m_loaded, which would show only the first of them.
    if (mode == 2)
        m_statusButton->setText(QStringLiteral("(") + tr("status/deleted") + QStringLiteral(")"));
    else if (m_multiple)
        m_statusButton->setText(QStringLiteral("(") + tr("metadata/multiplevalues") + QStringLiteral(")"));
    else if (m_loaded.valid)
        m_statusButton->setText(m_loaded.toString());
    else
        m_statusButton->setText(QStringLiteral("(") + tr("status/empty") + QStringLiteral(")"));
}

// The point carries latitude in x and longitude in y, the order in which onButtonClicked hands
// them to showLocation.
QPointF MetaDataEditGpsFrame::mapLocation() const
{
    if (m_current.valid)
        return QPointF(m_current.latitude, m_current.longitude);
    if (m_lastTaken.valid)
        return QPointF(m_lastTaken.latitude, m_lastTaken.longitude);
    return QPointF(kDefaultLatitude, kDefaultLongitude);
}

void MetaDataEditGpsFrame::onButtonClicked()
{
    QObject* button = sender();
    if (button == m_locationButton) {
        const QPointF where = mapLocation();
        auto* dialog = new MapDialog(window());
        dialog->showLocation(where.x(), where.y());
        dialog->deleteLater();
    } else if (button == m_deleteButton) {
        // m_lastTaken is left alone, so after a deletion the map still opens at the remembered
        // place.
        m_current = IMG::ExifGpsTag();
        updateLocationButton();
        emitChanged();
    } else if (button == m_pasteButton) {
        // Parsed again, because the clipboard can have changed since the last timer check. Invalid
        // text leaves the current location untouched.
        const IMG::ExifGpsTag tag = parseGpsText();
        if (!tag.valid)
            return;
        m_current = tag;
        m_lastTaken = tag;
        updateLocationButton();
        emitChanged();
    } else if (button == m_helpButton) {
        openHelpPage(QStringLiteral("viewer_setgpslocation"));
    }
}

void MetaDataEditGpsFrame::onClipboardTimeout()
{
    m_pasteButton->setEnabled(parseGpsText().valid);
}

void MetaDataEditGpsFrame::onListViewClicked(const QModelIndex& index)
{
    m_current = index.data(Qt::UserRole).value<IMG::ExifGpsTag>();
    updateLocationButton();
    emitChanged();
    hidePopup();
}

// Validity is compared first, so two empty locations are equal whatever their coordinates hold.
// Coordinates are compared exactly, which works for an unedited field because m_current is a plain
// copy of m_loaded.
bool MetaDataEditGpsFrame::editorDiffers() const
{
    if (m_current.valid != m_loaded.valid)
        return true;
    return m_current.valid && (m_current.latitude != m_loaded.latitude || m_current.longitude != m_loaded.longitude);
}

// Outside the edit mode the result is an empty tag, even if m_current still holds a location.
QVariant MetaDataEditGpsFrame::value() const
{
    return QVariant::fromValue(mode() == 1 ? m_current : IMG::ExifGpsTag());
}

void MetaDataEditGpsFrame::showMoreMenu()
{
    QListView* list = openListPopup(m_model, false, true, false);
    connect(list, &QListView::clicked, this, &MetaDataEditGpsFrame::onListViewClicked);
}
