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

namespace {

// Reads the fields of every file and merges them: field name to value text to
// {"count", "data"}. Lives on its own thread; keeps nothing between calls.
class MetaDataLoadWorker : public QObject {
    Q_OBJECT
public slots:
    void load(QList<QString> pathList, QList<QString> exifIdList)
    {
        QHash<QString, QVariantMap> merged;
        int last = 0;
        const int n = pathList.size();
        for (int i = 0; i < n; ++i) {
            const IMG::Exif exif(pathList.at(i));
            for (const QString& name : qAsConst(exifIdList)) {
                const int id = IMG::Exif::tagId(name);
                if (id < 0)
                    continue;
                QString text;
                QVariant data;
                if (id == 10) {
                    text = QStringLiteral("%1").arg(exif.value(id).toInt());
                } else if (id == 44) {
                    const QVariant v = exif.value(id);
                    const QPoint p = v.userType() == QMetaType::QPoint ? v.toPoint()
                                     : v.canConvert<QPoint>()          ? v.value<QPoint>()
                                                                       : QPoint(0, 0);
                    text = exif.displayText(id);
                    data = p;
                } else if (id == 49) {
                    const QVariant v = exif.value(id);
                    const IMG::ExifGpsTag tag = v.canConvert<IMG::ExifGpsTag>() ? v.value<IMG::ExifGpsTag>() : IMG::ExifGpsTag();
                    text = tag.toString();
                    data = QVariant::fromValue(tag);
                } else {
                    text = exif.displayText(id);
                }
                QVariantMap& field = merged[name];
                QVariantMap entry = field.value(text).toMap();
                entry.insert(QStringLiteral("count"), entry.value(QStringLiteral("count")).toInt() + 1);
                if (data.isValid())
                    entry.insert(QStringLiteral("data"), data);
                field.insert(text, entry);
            }
            const int progress = (i + 1) * 100 / n;
            if (progress != last) {
                last = progress;
                emit progressChanged(progress);
            }
        }
        QVariantMap result;
        for (auto it = merged.cbegin(); it != merged.cend(); ++it)
            result.insert(it.key(), it.value());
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

    const QPair<int, int> table[] = {{3, 1}, {40, 1}, {10, 3}, {11, 1}, {4, 2}, {8, 2}, {44, 4}, {49, 5}};
    for (const auto& row : table)
        m_fields.append({IMG::Exif::tagName(row.first), row.second});
    for (const auto& field : qAsConst(m_fields)) {
        const QString title = tr(QStringLiteral("metadata/%1").arg(field.first).toUtf8().constData());
        MetaDataEditBaseFrame* frame = nullptr;
        switch (field.second) {
        case 1: frame = new MetaDataEditLineFrame(title); break;
        case 2: frame = new MetaDataEditTextFrame(title); break;
        case 3: frame = new MetaDataEditRatingFrame(title); break;
        case 4: frame = new MetaDataEditDpiFrame(title); break;
        case 5: frame = new MetaDataEditGpsFrame(title); break;
        default: continue;
        }
        frame->setObjectName(field.first + QStringLiteral("Frame"));
        connect(frame, &MetaDataEditBaseFrame::changed, this, &MetaDataEditDialog::onUpdateApplyButton);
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

int MetaDataEditDialog::exec(const QList<QString>& files)
{
    m_countLabel->setText(tr("file/nfilesselectedfmt").arg(files.size()));
    m_countLabel->setVisible(files.size() != 1);
    for (MetaDataEditBaseFrame* frame : qAsConst(m_frames))
        frame->setSingleFile(files.size() == 1);
    resize(width(), minimumSizeHint().height());

    startLoadWorker<MetaDataLoadWorker>(this, &MetaDataEditDialog::loadRequested, &MetaDataEditDialog::onProgressChanged, &MetaDataEditDialog::onLoadFinished,
                         &MetaDataEditDialog::workerFinished);

    waitingWidget()->showWaiting(true, 500);
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(files.size() < 2 ? tr("apply") : tr("applyall"));
    QList<QString> names;
    for (const auto& field : qAsConst(m_fields))
        names.append(field.first);
    emit loadRequested(files, names);
    return QDialog::exec();
}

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
        frame->setValues(result.value(field.first).toMap());
        frame->applyMode();
        widest = qMax(widest, frame->titleLabel()->sizeHint().width());
    }
    for (MetaDataEditBaseFrame* frame : qAsConst(m_frames)) {
        frame->titleLabel()->setFixedWidth(widest);
        frame->editorTitleLabel()->setFixedWidth(widest);
    }
    m_countLabel->setStyleSheet(QStringLiteral("padding-left: %1px;").arg(widest + 8));
    waitingWidget()->hideWaiting();
    onUpdateApplyButton();
}

void MetaDataEditDialog::onUpdateApplyButton()
{
    bool modified = false;
    for (MetaDataEditBaseFrame* frame : qAsConst(m_frames))
        modified = modified || frame->isModified();
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(modified);
}

#include "MetaDataEditDialog.moc"
