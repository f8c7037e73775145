/*
 * Builds one editor frame per metadata field and fills the frames with values that a worker object
 * reads from the selected files. exec() starts the worker, emits loadRequested and then runs the
 * modal loop. The worker answers with progress and one merged map, which onLoadFinished spreads
 * over the frames by field name. From then on each frame's changed signal re-evaluates the OK
 * button, and the caller collects the result with changedValues(). m_fields keeps the display
 * order and m_frames finds a frame by name, so both use the tag name as key.
 */
#include "browser/viewer/MetaDataEditDialog.h"

#include "browser/viewer/MetaDataEditDpiFrame.h"
#include "browser/viewer/MetaDataEditGpsFrame.h"
#include "browser/viewer/MetaDataEditLineFrame.h"
#include "browser/viewer/MetaDataEditRatingFrame.h"
#include "browser/viewer/MetaDataEditTextFrame.h"
#include "common/widgets/CoWaitingWidget.h"
#include "image/Exif.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <vector>

namespace {

// Reads the fields of every file and merges them: field name to value text to
// {"count", "data"}. Lives on its own thread; keeps nothing between calls.
class MetaDataLoadWorker : public QObject {
    Q_OBJECT
public slots:
    // Opens each file once and tallies all fields from it, rather than going through the files
    // once per field. loadFinished is emitted exactly once, also for an empty path list, where the
    // result is an empty map.
    void load(QList<QString> pathList, QList<QString> exifIdList)
    {
        // One value text of a field: how many files hold it, and its data from the last of them.
        struct Seen {
            int count = 0;
            // Stays invalid for fields that are fully described by their text; only the resolution
            // and GPS branches below set it.
            QVariant data;
        };
        struct Field {
            QString name;
            int id;
            QHash<QString, Seen> values;
        };
        // Ids are looked up once; the counts go into plain tallies, made into maps at the end.
        std::vector<Field> fields;
        fields.reserve(size_t(exifIdList.size()));
        for (const QString& name : qAsConst(exifIdList)) {
            // A name without a tag has a negative id and is dropped here, so it has no key in the
            // result.
            const int id = IMG::Exif::tagId(name);
            if (id >= 0)
                fields.push_back({name, id, {}});
        }
        // Integer division gives whole percents, and only a changed percent is signalled. Three
        // files report 33, 66 and 100; with 1000 files the first nine give 0, which equals the
        // start value, so the first signal comes with the tenth.
        int last = 0;
        const int n = pathList.size();
        for (int i = 0; i < n; ++i) {
            const IMG::Exif exif(pathList.at(i));
            for (Field& field : fields) {
                const int id = field.id;
                QString text;
                QVariant data;
                if (id == 10) {
                    // Going through toInt turns a missing or non-numeric value into "0", so files
                    // without a value and files that store 0 fall into the same entry.
                    text = QString::number(exif.value(id).toInt());
                } else if (id == 44) {
                    const IMG::ExifEntry e = exif.entry(id);
                    const QVariant& v = e.value;
                    // A value that is no point and cannot become one yields (0, 0). The data is
                    // therefore a valid QVariant for each file, and the resolution frame can read
                    // it as a QPoint.
                    const QPoint p = v.userType() == QMetaType::QPoint ? v.toPoint()
                                     : v.canConvert<QPoint>()          ? v.value<QPoint>()
                                                                       : QPoint(0, 0);
                    text = e.text;
                    data = p;
                } else if (id == 49) {
                    const QVariant v = exif.value(id);
                    const IMG::ExifGpsTag tag = v.canConvert<IMG::ExifGpsTag>() ? v.value<IMG::ExifGpsTag>() : IMG::ExifGpsTag();
                    text = tag.toString();
                    data = QVariant::fromValue(tag);
                } else {
                    text = exif.displayText(id);
                }
                // operator[] creates the entry with count 0 on first sight. An empty text gets an
                // entry too: two files with "A" and one without a value give the keys "A" and "",
                // and the frames take two keys as multiple values.
                Seen& seen = field.values[text];
                ++seen.count;
                if (data.isValid())
                    seen.data = data;
            }
            const int progress = (i + 1) * 100 / n;
            if (progress != last) {
                last = progress;
                emit progressChanged(progress);
            }
        }
        QVariantMap result;
        for (const Field& field : fields) {
            // No tallies exist when no file was read. The field is then left out, and the dialog's
            // lookup falls back to an empty map.
            if (field.values.isEmpty())
                continue;
            // QVariantMap sorts by key, which replaces the arbitrary order of the QHash. The
            // frames rely on this for a stable popup list and a stable first value.
            QVariantMap values;
            for (auto it = field.values.cbegin(); it != field.values.cend(); ++it) {
                QVariantMap entry;
                entry.insert(QStringLiteral("count"), it->count);
                if (it->data.isValid())
                    entry.insert(QStringLiteral("data"), it->data);
                values.insert(it.key(), entry);
            }
            result.insert(field.name, values);
        }
        emit loadFinished(result);
    }

signals:
    void progressChanged(int progress);
    void loadFinished(QVariantMap result);
};

} // namespace

MetaDataEditDialog::MetaDataEditDialog(QWidget* parent)
    : MetaDataLoadDialog(parent)
{
    setWindowTitle(tr("metadata/edit"));
    setMinimumWidth(600);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    m_countLabel = new QLabel(this);
    layout->addWidget(m_countLabel);

    // Each pair is a tag id and the editor kind that the switch below turns into a frame. The row
    // order is also the order of the frames from top to bottom.
    const QPair<int, int> table[] = {{3, 1}, {40, 1}, {10, 3}, {11, 1}, {4, 2}, {8, 2}, {44, 4}, {49, 5}};
    for (const auto& row : table)
        m_fields.append({IMG::Exif::tagName(row.first), row.second});
    for (const auto& field : qAsConst(m_fields)) {
        // The translation key is put together at run time. The temporary byte array lives until
        // the end of the full statement, so the pointer stays valid during the tr() call.
        const QString title = tr(QStringLiteral("metadata/%1").arg(field.first).toUtf8().constData());
        MetaDataEditBaseFrame* frame = nullptr;
        switch (field.second) {
        case 1: frame = new MetaDataEditLineFrame(title); break;
        case 2: frame = new MetaDataEditTextFrame(title); break;
        case 3: frame = new MetaDataEditRatingFrame(title); break;
        case 4: frame = new MetaDataEditDpiFrame(title); break;
        case 5: frame = new MetaDataEditGpsFrame(title); break;
        // This continues the loop, not the switch: a field of an unknown kind stays in m_fields
        // but gets no frame. That is why lookups in m_frames are checked for null.
        default: continue;
        }
        frame->setObjectName(field.first + QStringLiteral("Frame"));
        connect(frame, &MetaDataEditBaseFrame::changed, this, &MetaDataEditDialog::onUpdateApplyButton);
        // The frames are created without a parent; adding them to the dialog's layout makes the
        // dialog their parent and owner.
        layout->addWidget(frame);
        m_frames.insert(field.first, frame);
    }
    if (MetaDataEditBaseFrame* keywords = m_frames.value(IMG::Exif::tagName(11)))
        keywords->setStatusText(tr("metadata/multiplevaluescomment"));

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(4, 4, 22, 4);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &MetaDataEditDialog::reject);
    buttonRow->addWidget(m_buttonBox);
    layout->addLayout(buttonRow);
    addWaitingWidget();
}

// Blocks until the dialog is closed and returns QDialog's result code. The modal loop started at
// the end also delivers the worker's signals.
int MetaDataEditDialog::exec(const QList<QString>& files)
{
    // The files are read while the dialog lays itself out; the result arrives through the
    // event loop, after the waiting widget is up.
    startLoadWorker<MetaDataLoadWorker>(this, &MetaDataEditDialog::loadRequested, &MetaDataEditDialog::onProgressChanged, &MetaDataEditDialog::onLoadFinished,
                         &MetaDataEditDialog::workerFinished);
    QList<QString> names;
    for (const auto& field : qAsConst(m_fields))
        names.append(field.first);
    // Must come after startLoadWorker, because a signal emitted before its receiver is connected
    // is lost.
    emit loadRequested(files, names);

    m_countLabel->setText(tr("file/nfilesselectedfmt").arg(files.size()));
    m_countLabel->setVisible(files.size() != 1);
    for (MetaDataEditBaseFrame* frame : qAsConst(m_frames))
        frame->setSingleFile(files.size() == 1);
    // Done after the count label and the frames were switched between one and many files, since
    // hidden widgets change the minimum height. The width is kept.
    resize(width(), minimumSizeHint().height());

    waitingWidget()->showWaiting(true, 500);
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(files.size() < 2 ? tr("apply") : tr("applyall"));
    return QDialog::exec();
}

// A field that was not modified is absent from the map, while a cleared one is present with an
// empty value, such as rating 0 or resolution (0, 0).
QVariantMap MetaDataEditDialog::changedValues() const
{
    QVariantMap values;
    for (const auto& field : m_fields) {
        MetaDataEditBaseFrame* frame = m_frames.value(field.first);
        if (frame && frame->isModified())
            values.insert(field.first, frame->value());
    }
    return values;
}

void MetaDataEditDialog::onProgressChanged(int progress)
{
    waitingWidget()->setProgress(progress);
}

void MetaDataEditDialog::onLoadFinished(QVariantMap result)
{
    emit workerFinished();
    int widest = 0;
    for (const auto& field : qAsConst(m_fields)) {
        MetaDataEditBaseFrame* frame = m_frames.value(field.first);
        if (!frame)
            continue;
        // setValues comes first because the frames' mode handling reads what it stores; the GPS
        // status text, for example, depends on the loaded location.
        frame->setValues(result.value(field.first).toMap());
        frame->applyMode();
        widest = qMax(widest, frame->titleLabel()->sizeHint().width());
    }
    // A second pass is needed because the widest title is known only after all frames were
    // measured. Titles of 60, 95 and 80 pixels all become 95, and the count label is then indented
    // by 103.
    for (MetaDataEditBaseFrame* frame : qAsConst(m_frames)) {
        frame->titleLabel()->setFixedWidth(widest);
        frame->editorTitleLabel()->setFixedWidth(widest);
    }
    m_countLabel->setStyleSheet(QStringLiteral("padding-left: %1px;").arg(widest + 8));
    waitingWidget()->hideWaiting();
    // Runs after the last frame is filled, so the button reflects the complete set of loaded
    // values.
    onUpdateApplyButton();
}

// Enables OK as soon as one frame is modified and disables it again when the user has undone all
// changes.
void MetaDataEditDialog::onUpdateApplyButton()
{
    bool modified = false;
    for (MetaDataEditBaseFrame* frame : qAsConst(m_frames))
        modified = modified || frame->isModified();
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(modified);
}

#include "MetaDataEditDialog.moc"
