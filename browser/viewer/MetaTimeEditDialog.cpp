/*
 * Corrects the capture times of one or more files and hands back a new time for each of them
 * without writing the files. exec starts a worker that reads the present times, and onLoadFinished
 * puts them into the model and sets the editors to the first one. After that each input goes
 * through onValueChanged, which has the model work out the corrected times and enables OK by its
 * answer. With one file a small panel is shown; with several the user either shifts the times or
 * sets them, if wanted with a fixed step. getResult reads the outcome from the model.
 */
#include "browser/viewer/MetaTimeEditDialog.h"

#include "browser/viewer/MetaDataLoadWorker.h"
#include "browser/viewer/MetaTimeEditItemModel.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/AppLog.h"
#include "common/widgets/CoWaitingWidget.h"
#include "image/Exif.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPair>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The same clock reading with no zone attached: stored capture times name no zone, so they
// are shifted and stepped as plain clock values whatever the machine's zone.
QDateTime clockTime(const QDateTime& time)
{
    // An invalid time stays invalid, which the loader needs to see when to fall back.
    if (!time.isValid())
        return QDateTime();
    // The digits are kept and not converted: 14:30 local time becomes 14:30 UTC. With no daylight
    // saving changes in UTC, adding 24 hours always lands on the same clock reading.
    return QDateTime(time.date(), time.time(), Qt::UTC);
}

// Reads each file's capture time, falling back to the file's modification time.
class CaptureTimeLoadWorker : public MetaDataLoadWorker {
    Q_OBJECT
public slots:
    void load(QList<QString> pathList)
    {
        loadEach(pathList, [](const QString& path) {
            QDateTime time = clockTime(IMG::Exif(path).dateTaken());
            if (!time.isValid())
                time = clockTime(QFileInfo(path).lastModified());
            // onLoadFinished takes the variant apart with exactly this QPair type; another type on
            // either side would give it an empty pair.
            return QVariant::fromValue(QPair<QString, QDateTime>(path, time));
        });
    }
};

} // namespace

MetaTimeEditDialog::MetaTimeEditDialog(QWidget* parent)
    : MetaDataLoadDialog(parent)
{
    setWindowTitle(tr("metadata/editcapturetime") + QStringLiteral(" (") + tr("metadata/metadata") + QStringLiteral(" \u25B8 ")
                   + tr("metadata/datetimeoriginal") + QStringLiteral(")"));
    setMinimumWidth(460);
    m_model = new MetaTimeEditItemModel(this);
    auto* layout = new QVBoxLayout(this);
    const bool testing = isTestingMode();

    m_singleFrame = new QFrame(this);
    auto* single = new QGridLayout(m_singleFrame);
    single->setContentsMargins(0, 0, 0, 0);
    single->setSpacing(12);
    single->setColumnStretch(2, 1);
    m_singleOriginal = makeTimeEdit(m_singleFrame);
    m_singleOriginal->setEnabled(false);
    m_singleCorrected = makeTimeEdit(m_singleFrame);
    single->addWidget(new QLabel(tr("date/originaltime"), m_singleFrame), 0, 0);
    single->addWidget(m_singleOriginal, 0, 1);
    single->addItem(new QSpacerItem(1, 1), 0, 2);
    single->addWidget(new QLabel(tr("date/correctedtime"), m_singleFrame), 1, 0);
    single->addWidget(m_singleCorrected, 1, 1);
    m_singleTiffCheck = new QCheckBox(QStringLiteral("Update TIFF/DateTime value too"), m_singleFrame);
    m_singleTiffCheck->setChecked(true);
    // Outside testing mode the box is hidden but stays checked, so exec then stores true for
    // m_includeDateTime. The same goes for the box in the panel for several files.
    m_singleTiffCheck->setVisible(testing);
    single->addWidget(m_singleTiffCheck, 2, 1, 1, 2);
    layout->addWidget(m_singleFrame);

    m_multiFrame = new QFrame(this);
    auto* multi = new QVBoxLayout(m_multiFrame);
    multi->setContentsMargins(0, 0, 0, 0);
    multi->setSpacing(0);
    m_shiftRadio = new QRadioButton(tr("date/shiftdate"), m_multiFrame);
    m_shiftRadio->setChecked(true);
    multi->addWidget(m_shiftRadio);

    m_shiftPanel = new QFrame(m_multiFrame);
    auto* shift = new QGridLayout(m_shiftPanel);
    shift->setContentsMargins(28, 4, 0, 12);
    shift->setSpacing(6);
    shift->setColumnStretch(2, 1);
    m_shiftOriginal = makeTimeEdit(m_shiftPanel);
    m_shiftOriginal->setEnabled(false);
    m_shiftCorrected = makeTimeEdit(m_shiftPanel);
    shift->addWidget(new QLabel(tr("date/originaltime"), m_shiftPanel), 0, 0);
    shift->addWidget(m_shiftOriginal, 0, 1);
    shift->addItem(new QSpacerItem(1, 1), 0, 2);
    shift->addWidget(new QLabel(tr("date/correctedtime"), m_shiftPanel), 1, 0);
    shift->addWidget(m_shiftCorrected, 1, 1);
    m_differenceLabel = new QLabel(QStringLiteral("..."), m_shiftPanel);
    shift->addWidget(m_differenceLabel, 0, 2, 2, 1, Qt::AlignVCenter);
    m_commentLabel = new QLabel(tr("date/shiftdatecomment").arg(0), m_shiftPanel);
    m_commentLabel->setProperty("_fontSize", QStringLiteral("small"));
    shift->addWidget(m_commentLabel, 2, 0, 1, 3);
    multi->addWidget(m_shiftPanel);

    m_setRadio = new QRadioButton(tr("date/setdate"), m_multiFrame);
    multi->addWidget(m_setRadio);
    // The two buttons exclude each other through this group. onValueChanged asks the buttons
    // themselves and does not use the ids.
    m_radioGroup = new QButtonGroup(this);
    m_radioGroup->setExclusive(true);
    m_radioGroup->addButton(m_shiftRadio, 0);
    m_radioGroup->addButton(m_setRadio, 1);

    m_setPanel = new QFrame(m_multiFrame);
    auto* set = new QVBoxLayout(m_setPanel);
    set->setContentsMargins(28, 4, 0, 12);
    set->setSpacing(6);
    m_setTime = makeTimeEdit(m_setPanel);
    set->addWidget(m_setTime, 0, Qt::AlignLeft);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->setSpacing(0);
    m_intervalCheck = new QCheckBox(m_setPanel);
    intervalRow->addWidget(m_intervalCheck);
    m_intervalFrame = new QFrame(m_setPanel);
    auto* interval = new QHBoxLayout(m_intervalFrame);
    interval->setContentsMargins(0, 0, 0, 0);
    interval->addWidget(new QLabel(tr("date/add1minutebetweeneachphoto.prefix"), m_intervalFrame));
    m_intervalSpin = new QSpinBox(m_intervalFrame);
    // The minimum of 1 means that a checked interval is never zero.
    m_intervalSpin->setRange(1, 100);
    m_intervalSpin->setValue(1);
    interval->addWidget(m_intervalSpin);
    m_unitCombo = new QComboBox(m_intervalFrame);
    // Each entry carries its length in seconds, which onValueChanged multiplies by the number in
    // the spin box.
    m_unitCombo->addItem(tr("date/intervalseconds"), 1);
    m_unitCombo->addItem(tr("date/intervalminutes"), 60);
    m_unitCombo->addItem(tr("date/intervalhours"), 3600);
    m_unitCombo->addItem(tr("date/intervaldays"), 86400);
    m_unitCombo->setCurrentIndex(0);
    interval->addWidget(m_unitCombo);
    interval->addWidget(new QLabel(tr("date/add1minutebetweeneachphoto.postfix"), m_intervalFrame));
    interval->addStretch();
    // Matches the unchecked box beside it; from here on the box's toggled signal switches the
    // frame.
    m_intervalFrame->setEnabled(false);
    intervalRow->addWidget(m_intervalFrame, 1);
    set->addLayout(intervalRow);
    multi->addWidget(m_setPanel);
    WheelEventEater::instance()->attachWidget(m_intervalSpin);
    WheelEventEater::instance()->attachComboBox(m_unitCombo);

    m_multiTiffCheck = new QCheckBox(QStringLiteral("Update TIFF/DateTime value too"), m_multiFrame);
    m_multiTiffCheck->setChecked(true);
    m_multiTiffCheck->setVisible(testing);
    multi->addWidget(m_multiTiffCheck);

    m_list = new QTreeView(m_multiFrame);
    m_list->setUniformRowHeights(true);
    m_list->setIndentation(0);
    m_list->setAlternatingRowColors(true);
    m_list->setMinimumSize(600, 100);
    // Stretching is off because fitColumns gives the spare width to the first column.
    m_list->header()->setStretchLastSection(false);
    m_list->setModel(m_model);
    multi->addWidget(m_list, 1);
    layout->addWidget(m_multiFrame);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &MetaTimeEditDialog::reject);
    layout->addWidget(m_buttonBox);
    addWaitingWidget();

    // Connected after all the setup, so that the starting values set above do not call
    // onValueChanged. The two editors for the original time stay disabled and need no connection.
    for (QDateTimeEdit* edit : {m_singleCorrected, m_shiftCorrected, m_setTime})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, &MetaTimeEditDialog::onValueChanged);
    connect(m_intervalSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &MetaTimeEditDialog::onValueChanged);
    connect(m_unitCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MetaTimeEditDialog::onValueChanged);
    connect(m_intervalCheck, &QCheckBox::toggled, m_intervalFrame, &QWidget::setEnabled);
    connect(m_intervalCheck, &QCheckBox::toggled, this, &MetaTimeEditDialog::onValueChanged);
    connect(m_radioGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &MetaTimeEditDialog::onValueChanged);
}

// Makes an editor that works in UTC like the times from clockTime, so what it shows and returns is
// the plain clock reading without a shift by the machine's zone.
QDateTimeEdit* MetaTimeEditDialog::makeTimeEdit(QWidget* parent)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return edit;
}

// Returns true when the user confirmed. The worker is connected before loadRequested goes out, and
// its queued answer arrives in the event loop of QDialog::exec. An empty list shows the panel for
// several files.
bool MetaTimeEditDialog::exec(const QList<QString>& files)
{
    const bool one = files.size() == 1;
    m_singleFrame->setVisible(one);
    m_multiFrame->setVisible(!one);

    startLoadWorker<CaptureTimeLoadWorker>(this, &MetaTimeEditDialog::loadRequested, &MetaTimeEditDialog::onProgressChanged, &MetaTimeEditDialog::onLoadFinished,
                         &MetaTimeEditDialog::workerFinished);

    waitingWidget()->showWaiting(true, 500);
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(files.size() < 2 ? tr("apply") : tr("applyall"));
    emit loadRequested(files);
    const int result = QDialog::exec();
    // Read from the panel that was shown and kept for getResult; this happens after a cancel as
    // well.
    m_includeDateTime = one ? m_singleTiffCheck->isChecked() : m_multiTiffCheck->isChecked();
    return result == QDialog::Accepted;
}

// files and dates are emptied and filled in step, so that dates[i] belongs to files[i]. parameters
// is not emptied: one key is set and the caller's other entries stay.
void MetaTimeEditDialog::getResult(QList<QString>& files, QVariantList& dates, QVariantMap& parameters) const
{
    files.clear();
    dates.clear();
    for (const MetaTimeEditItem* item : m_model->items()) {
        files.append(item->path);
        dates.append(QVariant::fromValue(item->corrected));
    }
    parameters.insert(QStringLiteral("includeDateTime"), QVariant(m_includeDateTime));
}

void MetaTimeEditDialog::resizeEvent(QResizeEvent* event)
{
    CoDialog::resizeEvent(event);
    fitColumns();
}

void MetaTimeEditDialog::onProgressChanged(int progress)
{
    waitingWidget()->setProgress(progress);
}

void MetaTimeEditDialog::onLoadFinished(QVariantList list)
{
    emit workerFinished();
    // Every editor starts from the first file's time. In shift mode that makes the original and
    // corrected times equal, so the shift starts at zero.
    const QDateTime first = list.isEmpty() ? QDateTime() : list.first().value<QPair<QString, QDateTime>>().second;
    for (QDateTimeEdit* edit : {m_singleOriginal, m_singleCorrected, m_shiftOriginal, m_shiftCorrected, m_setTime}) {
        // Without the blocker each corrected editor would call onValueChanged while the others and
        // the model still hold the previous values.
        const QSignalBlocker block(edit);
        edit->setDateTime(first);
    }
    m_model->clear();
    m_model->appendItems(list);
    m_commentLabel->setText(tr("date/shiftdatecomment").arg(m_model->rowCount()));
    // Called by hand because the signals were blocked; it also sets the difference text and
    // enables the panel of the chosen radio button.
    onValueChanged();
    fitColumns();
    // Comes after onValueChanged, which sets the button too. OK therefore stays off until the user
    // changes something.
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    waitingWidget()->hideWaiting();
}

// Splits a time span into days, hours, minutes and seconds and drops the milliseconds. For
// 93784000 ms, s is 93784: 1 day leaves 7384, which gives 2 hours, 3 minutes and 4 seconds. Parts
// that are zero are listed too.
QString MetaTimeEditDialog::differenceText(qint64 milliseconds)
{
    const qint64 s = milliseconds / 1000;
    const qint64 days = s / 86400;
    const qint64 r = s - days * 86400;
    const qint64 parts[4] = {days, r / 3600, (r % 3600) / 60, (r % 3600) % 60};
    const char* singular[4] = {"date/intervalday", "date/intervalhour", "date/intervalminute", "date/intervalsecond"};
    const char* plural[4] = {"date/intervaldays", "date/intervalhours", "date/intervalminutes", "date/intervalseconds"};
    QStringList texts;
    for (int i = 0; i < 4; ++i) {
        // C++ division rounds towards zero, so a negative span gives negative parts: -90 seconds
        // becomes -1 minute and -30 seconds. qAbs picks the singular for -1 as well; 0 takes the
        // plural.
        const QString unit = tr(qAbs(parts[i]) == 1 ? singular[i] : plural[i]);
        texts.append(tr("date/intervalfmt").arg(parts[i], 0, 10).arg(unit));
    }
    return texts.join(QStringLiteral(", "));
}

// Recomputes the corrected times after any input. The number of rows chooses the single panel,
// otherwise the checked radio button decides between shifting and setting. What applyTime returns
// becomes the state of OK.
void MetaTimeEditDialog::onValueChanged()
{
    bool changed = false;
    if (m_model->rowCount() == 1) {
        changed = m_model->applyTime(m_singleCorrected->dateTime(), false, 0);
    } else if (m_shiftRadio->isChecked()) {
        changed = m_model->applyTime(m_shiftCorrected->dateTime(), true, 0);
        // The shift is measured on the first file's time: 10:00:00 corrected to 11:30:00 shows 1
        // hour and 30 minutes.
        m_differenceLabel->setText(differenceText(m_shiftOriginal->dateTime().msecsTo(m_shiftCorrected->dateTime())));
        m_shiftPanel->setEnabled(true);
        m_setPanel->setEnabled(false);
        m_setTime->setEnabled(false);
    } else if (m_setRadio->isChecked()) {
        // The step between files in milliseconds: 5 with minutes gives 5 * 60 * 1000 = 300000. It
        // is computed as qint64 because 100 days are 8640000000 ms, too much for 32 bits.
        const qint64 interval = m_intervalCheck->isChecked()
                                    ? qint64(m_intervalSpin->value()) * m_unitCombo->currentData().toLongLong() * 1000
                                    : 0;
        changed = m_model->applyTime(m_setTime->dateTime(), false, interval);
        m_shiftPanel->setEnabled(false);
        m_setPanel->setEnabled(true);
        m_setTime->setEnabled(true);
    }
    m_list->viewport()->update();
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(changed);
}

// Sizes the columns after the first by their contents plus 11 pixels and gives the first what is
// left. With a 600 pixel header and 380 for the others it gets 220; when the others need more than
// the header has, it gets 0.
void MetaTimeEditDialog::fitColumns()
{
    // Resize events also come here, and without a list there is nothing to fit.
    if (!m_list)
        return;
    QHeaderView* header = m_list->header();
    int others = 0;
    for (int c = 1; c < m_model->columnCount(); ++c) {
        m_list->resizeColumnToContents(c);
        header->resizeSection(c, header->sectionSize(c) + 11);
        others += header->sectionSize(c);
    }
    header->resizeSection(0, qMax(0, header->width() - others));
}

#include "MetaTimeEditDialog.moc"
