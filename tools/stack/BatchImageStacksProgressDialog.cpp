/*
 * Runs a stack merge from start() to a saved or edited result. start() hands the frames and
 * parameters to the processor together with the worker, then blocks in exec() while the overlay
 * shows progress. onProcessFinished either rejects the dialog or stores the result, fills the list
 * and selects the result row; onSelectionChanged then switches the preview between frames and
 * result. setParameters has to come before start(), since the run, the preview and the file names
 * all read the parameters. Closing during a run only asks for a cancel, and the dialog ends once
 * the processor reports back.
 */
#include "tools/stack/BatchImageStacksProgressDialog.h"

#include "image/Exif.h"

#include "browser/explorer/ShowInFinderDialog.h"
#include "browser/viewer/ClipboardServices.h"
#include "common/dialogs/ImageQualityDialog.h"
#include "common/dialogs/SaveImageFileDialog.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/filter/FilterProcessor.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "image/encode/ImageEncoder.h"
#include "tools/stack/BatchImageStacksListModel.h"
#include "tools/stack/BatchImageStacksPreviewFrame.h"
#include "tools/stack/FilterImageStacksWorker.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// These keys address stored settings, so a changed text no longer finds the value saved under the
// old one.
const char* kSaveFormatKey = "ImageStacks/SaveFormat";
const char* kSavePathKey = "ImageStacks/SavePath";
} // namespace

BatchImageStacksProgressDialog::BatchImageStacksProgressDialog(const QString& text, const QString& mode,
                                                               QWidget* parent)
    : CoDialog(parent), m_text(text), m_mode(mode)
{
    setObjectName(QStringLiteral("imageStacksProgressDialog"));
    if (mode == QLatin1String("focus"))
        setWindowTitle(tr("bracketing/focusstacking"));
    else if (mode == QLatin1String("hdr"))
        setWindowTitle(tr("bracketing/mergetohdr"));
    else
        setWindowTitle(tr("bracketing/photomerge"));

    auto* grid = new QGridLayout(this);
    grid->setSpacing(12);

    auto* previewHolder = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(previewHolder);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new BatchImageStacksPreviewFrame(previewHolder);
    m_preview->setMinimumSize(640, 480);
    previewLayout->addWidget(m_preview, 1);
    grid->addWidget(previewHolder, 0, 0);

    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    m_model = new BatchImageStacksListModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("frameList"));
    // setModel gives the view its columns and its selection model, so hiding column 0 and
    // connecting selectionChanged must come after it.
    m_list->setModel(m_model);
    m_list->setIndentation(0);
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setFixedWidth(170);
    m_list->setMinimumHeight(100);
    m_list->setHeaderHidden(true);
    m_list->setColumnHidden(0, true);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BatchImageStacksProgressDialog::onSelectionChanged);
    side->addWidget(m_list, 1);
    m_edit = new QPushButton(tr("screencapture/edit"), this);
    m_edit->setObjectName(QStringLiteral("edit"));
    connect(m_edit, &QPushButton::clicked, this, &BatchImageStacksProgressDialog::onEdit);
    side->addWidget(m_edit);
    m_save = new QPushButton(tr("save"), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &BatchImageStacksProgressDialog::onAccepted);
    side->addWidget(m_save);
    grid->addLayout(side, 0, 1);
    grid->setColumnStretch(0, 1);

    // The overlay is a child outside the layout: created after the other widgets, it stacks above
    // them, and resizeEvent has to keep it at the dialog's size.
    m_waiting = new CoWaitingWidget(this);
    m_waiting->setObjectName(QStringLiteral("stackWaiting"));
    m_waiting->setCancelable(true);
    m_waiting->resize(size());
    connect(m_waiting, &CoWaitingWidget::visibilityChanged, this,
            &BatchImageStacksProgressDialog::onWaitingVisibilityChanged);
    connect(m_waiting, &CoWaitingWidget::cancelRequested, this, &BatchImageStacksProgressDialog::onCancelRequest);

    m_processor = new FilterProcessor(this);
    connect(m_processor, &FilterProcessor::progressChanged, this, &BatchImageStacksProgressDialog::onProgressChanged);
    connect(m_processor, &FilterProcessor::processFinished, this, &BatchImageStacksProgressDialog::onProcessFinished);
    m_worker = new FilterImageStacksWorker;
    // The layout's minimum still applies, so zero means the smallest size that holds the contents.
    resize(0, 0);
}

BatchImageStacksProgressDialog::~BatchImageStacksProgressDialog()
{
    // The worker may still be in use on the controller thread.
    m_processor->cancelAndDrain(this, m_inFlight);
    // The worker has no parent and is deleted by hand, only after the drain, which learns from
    // m_inFlight how many runs have not reported yet.
    delete m_worker;
}

// Works on a copy, so m_parameters stays free of the frame list. The inserts replace entries of
// the same name; usehdr is true for mode "hdr" alone, so "focus" and any other mode run with
// false.
ActionProperty BatchImageStacksProgressDialog::buildActionProperty() const
{
    QVariantMap parameters = m_parameters;
    parameters.insert(QStringLiteral("imageList"), QVariant::fromValue(m_sourceFrames.toList()));
    parameters.insert(QStringLiteral("usehdr"), m_mode == QLatin1String("hdr"));
    return ActionProperty(QStringLiteral("imagestacks"), parameters);
}

int BatchImageStacksProgressDialog::start(const QList<QImage>& frames)
{
    m_cancelRequested = false;
    m_sourceFrames = frames.toVector();
    const ActionProperty property = buildActionProperty();
    showWaiting(true);
    // Counted before process() so that the decrement in onProcessFinished has its match however
    // early the run ends.
    ++m_inFlight;
    m_processor->process(m_worker, m_sourceFrames.isEmpty() ? QImage() : m_sourceFrames.first(), property, 1, 0, 90);
    return exec();
}

void BatchImageStacksProgressDialog::onWaitingVisibilityChanged(bool)
{
}

void BatchImageStacksProgressDialog::onCancelRequest()
{
    cancelRun();
}

void BatchImageStacksProgressDialog::cancelRun()
{
    // The controller drops a cancel that comes before the run has started there; the flag
    // makes such a run end as canceled all the same.
    m_cancelRequested = true;
    m_processor->cancel();
}

void BatchImageStacksProgressDialog::onProgressChanged(int progress)
{
    m_waiting->setProgress(progress);
}

// Takes the report that ends a run. Result 1 or a pending cancel request ends the dialog as
// rejected, even when an image did arrive; any other result is shown.
void BatchImageStacksProgressDialog::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    --m_inFlight;
    if (filterResult == 1 || m_cancelRequested) {
        // The overlay must be down before reject(): that call goes through done(), which while
        // waiting would ask for another cancel and leave the dialog open.
        hideWaiting();
        m_alignedFrames.clear();
        reject();
        return;
    }
    if (actionProperty.name() == QLatin1String("imagestacks")) {
        QVector<QImage> frames = m_worker->resultList();
        if (actionProperty.value(QStringLiteral("usehdr")).toBool())
            m_mergedImage = image;
        else
            m_focusResult = image;
        // The last entry gets no numbered name: a worker list of four images gives three numbered
        // frames, followed by the result's own name.
        if (!frames.isEmpty())
            frames.removeLast();
        if (m_parameters.value(QStringLiteral("usealign")).toBool() && m_alignedFrames.isEmpty())
            m_alignedFrames = frames;

        {
            // Clearing and refilling would otherwise call onSelectionChanged on a half-built list.
            // The blockers end with this scope, so the selection made below does reach it.
            const QSignalBlocker blocker(m_list);
            const QSignalBlocker selectionBlocker(m_list->selectionModel());
            m_model->clear();
            QStringList names;
            for (int i = 0; i < frames.size(); ++i)
                names.append(tr("file/sourcefiles") + QLatin1Char(' ') + QString::number(i + 1));
            names.append(tr("label/result"));
            m_model->insertFiles(names, -1, nullptr, nullptr);
        }
        // Rows count from zero: with three source frames and a worker list of four images, rows 0
        // to 2 are frames and row 3 is the result.
        const QModelIndex result = m_model->index(m_sourceFrames.size(), 1);
        m_list->setCurrentIndex(result);
        m_list->scrollTo(result);
    }
    // Set here as well, because onSelectionChanged shows a result image only in modes "focus" and
    // "hdr".
    m_preview->setImage(image);
    m_save->setEnabled(true);
    m_edit->setEnabled(true);
    hideWaiting();
}

// Rows below the source count are frames, the next one is the result. Save and edit work on
// resultImage(), not on the chosen row, so both are off while a frame is shown.
void BatchImageStacksProgressDialog::onSelectionChanged()
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows(1);
    if (rows.isEmpty())
        return;
    const int r = rows.first().row();
    if (r < m_sourceFrames.size()) {
        const bool aligned = m_parameters.value(QStringLiteral("usealign")).toBool();
        const QVector<QImage>& frames = aligned ? m_alignedFrames : m_sourceFrames;
        // The aligned list can be shorter than the source list, and is empty if no aligned frames
        // were stored; such a row shows an empty image instead of reading past the end.
        m_preview->setImage(r < frames.size() ? frames.at(r) : QImage());
        m_save->setEnabled(false);
        m_edit->setEnabled(false);
        return;
    }
    if (m_mode == QLatin1String("focus"))
        m_preview->setImage(m_focusResult);
    else if (m_mode == QLatin1String("hdr"))
        m_preview->setImage(m_mergedImage);
    else
        return;
    m_save->setEnabled(true);
    m_edit->setEnabled(true);
}

QImage BatchImageStacksProgressDialog::resultImage() const
{
    return m_mode == QLatin1String("hdr") ? m_mergedImage : m_focusResult;
}

QString BatchImageStacksProgressDialog::resultBaseName() const
{
    // completeBaseName drops just the last suffix: "a.b.jpg" becomes "a.b-hdr" or "a.b-focus".
    const QFileInfo info(m_parameters.value(QStringLiteral("path")).toString());
    return info.completeBaseName() +
           (m_mode == QLatin1String("hdr") ? QStringLiteral("-hdr") : QStringLiteral("-focus"));
}

QString BatchImageStacksProgressDialog::saveFormat()
{
    const QString format = CoConfigStore::stringValue(QLatin1String(kSaveFormatKey), QStringLiteral("jpeg"));
    return IMG::canWriteFormat(format) ? format : QStringLiteral("jpeg");
}

// Works in a fixed order: choose path and format, test whether the format can hold the picture,
// ask for the quality, write. Backing out or failing at any of these returns with the dialog still
// open; a successful write accepts it.
void BatchImageStacksProgressDialog::onAccepted()
{
    const QFileInfo first(m_parameters.value(QStringLiteral("path")).toString());
    const QString folder = first.absolutePath();
    const QString name = resultBaseName() + QLatin1Char('.') + IMG::formatExtension(saveFormat());

    QString path;
    QString format;
    if (!getSaveImageFileName(this, QString(), folder, name, QString(), path, format))
        return;
    // Stored before the write, so a writable format is offered again next time even if this save
    // fails or is dropped at the quality dialog.
    CoConfigStore::setValue(QLatin1String(kSavePathKey), QFileInfo(path).absolutePath());
    CoConfigStore::setValue(QLatin1String(kSaveFormatKey), format);

    const QImage picture = resultImage();
    // A format that cannot hold the picture is told before its options are asked.
    QString error = IMG::encodingRefusal(IMG::Image(picture), format);
    if (!error.isEmpty()) {
        QMessageBox box(QMessageBox::NoIcon, QString(), tr("msg/failedtosave") + QLatin1Char(' ') + error,
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("saveFailed"));
        box.exec();
        return;
    }
    const int quality = showImageQualityOptionDialog(picture, format, QStringLiteral("ImageStacks"), this);
    if (quality == -1)
        return;
    // The writer goes through a temporary file and a rename: a failed save leaves an older
    // file whole.
    // The merge carries the first frame's metadata, as the editor's saves do: the writer resets
    // the orientation (the pixels are upright) and sets the size tags to the result's.
    IMG::Image value(picture);
    // If the first frame's file is no longer there, the result is saved without its metadata.
    if (first.isFile())
        value.setExif(IMG::Exif(first.absoluteFilePath()));
    if (IMG::writeImageFile(value, path, format, quality, &error)) {
        auto* notice = new ShowInFinderDialog(path, window());
        notice->exec();
        notice->deleteLater();
        accept();
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), tr("msg/failedtosave") + QLatin1Char(' ') + error,
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("saveFailed"));
    box.exec();
}

void BatchImageStacksProgressDialog::onEdit()
{
    const QString name = resultBaseName() + QLatin1Char('.') + IMG::formatExtension(saveFormat());
    // The mime data lives on the stack and is passed by reference, so receivers must take what
    // they need before the emit returns.
    QMimeData mime;
    setMimeImageData(&mime, resultImage(), name);
    emit tabRequested(QStringLiteral("editor"), mime, QStringLiteral("open"));
    close();
}

void BatchImageStacksProgressDialog::showWaiting(bool useProgress)
{
    m_waiting->showWaiting(useProgress, 500);
}

void BatchImageStacksProgressDialog::hideWaiting()
{
    m_waiting->hideWaiting();
}

// accept() and reject() both come through here. During a run the request becomes a cancel and the
// dialog stays, which keeps exec() in start() running until onProcessFinished hides the overlay
// and ends it.
void BatchImageStacksProgressDialog::done(int result)
{
    if (m_waiting->isWaiting()) {
        cancelRun();
        return;
    }
    QDialog::done(result);
}

void BatchImageStacksProgressDialog::resizeEvent(QResizeEvent* event)
{
    CoDialog::resizeEvent(event);
    m_waiting->resize(event->size());
}

bool BatchImageStacksProgressDialog::eventFilter(QObject* watched, QEvent* event)
{
    return CoDialog::eventFilter(watched, event);
}
