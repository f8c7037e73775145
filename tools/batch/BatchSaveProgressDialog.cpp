/*
 * Forms the writing end of a save run. saveFile() keeps one image with its settings in the pending
 * fields and tries to write it; the outcome leaves as success() or skip(). When a question has to
 * be asked, no signal is sent: the answer buttons appear, and a click either skips the file or
 * repeats the kept write. start() belongs before each run, because the answers given for "all" and
 * the file count last from file to file.
 */
#include "tools/batch/BatchSaveProgressDialog.h"

#include "common/fs/FileOperations.h"
#include "image/encode/ImageEncoder.h"
#include "tools/batch/BatchWorker.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

BatchSaveProgressDialog::BatchSaveProgressDialog(QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BatchSaveProgressDialog"));
    resize(628, 250);
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* label = new QLabel(tr("filecopy/source"), this);
    label->setObjectName(QStringLiteral("label"));
    auto* label2 = new QLabel(tr("filecopy/destination"), this);
    label2->setObjectName(QStringLiteral("label_2"));
    m_srcLabel = new QLabel(tr("filename"), this);
    m_srcLabel->setObjectName(QStringLiteral("srcFilenameLabel"));
    m_dstLabel = new QLabel(tr("filename"), this);
    m_dstLabel->setObjectName(QStringLiteral("dstFilenameLabel"));
    // The ignored width hint keeps a long file name from widening the dialog.
    for (QLabel* l : {m_srcLabel, m_dstLabel})
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_srcLabel, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(m_dstLabel, 1, 1);
    grid->setColumnStretch(1, 1);
    vertical->addLayout(grid);
    m_fileBar = new QProgressBar(this);
    m_fileBar->setObjectName(QStringLiteral("fileProgressBar"));
    m_runBar = new QProgressBar(this);
    m_runBar->setObjectName(QStringLiteral("progressBar"));
    vertical->addWidget(m_fileBar);
    vertical->addWidget(m_runBar);
    m_errorLabel = new QLabel(tr("error"), this);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    vertical->addWidget(m_errorLabel);
    vertical->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto makeButton = [this](const char* name, const char* key) {
        auto* b = new QPushButton(tr(key), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_skip = makeButton("skipButton", "filecopy/skip");
    m_skipAll = makeButton("skipAllButton", "filecopy/skipall");
    m_overwrite = makeButton("overwriteButton", "filecopy/overwrite");
    m_overwriteAll = makeButton("overwriteAllButton", "filecopy/overwriteall");
    for (QPushButton* b : {m_skip, m_skipAll, m_overwrite, m_overwriteAll}) {
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, &BatchSaveProgressDialog::onButtonClicked);
    }
    vertical->addLayout(row);
    auto* row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_cancel = makeButton("cancelButton", "cancel");
    row2->addWidget(m_cancel, 0, Qt::AlignRight);
    vertical->addLayout(row2);
    connect(m_cancel, &QPushButton::clicked, this, &BatchSaveProgressDialog::onCanceled);
    setWindowTitle(tr("status/processing"));
    setModal(true);
    // Hidden buttons take no room in a layout, so this must come before the minimum size is read
    // from sizeHint().
    resetButtons();
    setMinimumSize(sizeHint());
}

// Drops the "skip all" and "overwrite all" answers of an earlier run, so each run asks afresh.
void BatchSaveProgressDialog::start(int fileCount)
{
    m_fileCount = fileCount;
    m_skipAllCodes.clear();
    m_overwriteMode = QStringLiteral("ask");
    m_fileBar->setValue(0);
    m_runBar->setValue(0);
    resetButtons();
}

void BatchSaveProgressDialog::setFileNames(const QString& sourceName, const QString& destinationName)
{
    m_srcLabel->setText(sourceName);
    m_dstLabel->setText(destinationName);
}

void BatchSaveProgressDialog::setProgress(int fileIndex, int percent)
{
    m_fileBar->setValue(percent);
    // The check avoids a division by zero. With 4 files, index 1 at 50 percent gives (50 + 100) /
    // 4 = 37.
    if (m_fileCount > 0)
        m_runBar->setValue((percent + fileIndex * 100) / m_fileCount);
}

// Everything is kept in fields because the write may have to wait for a click, long after this
// call has returned.
void BatchSaveProgressDialog::saveFile(int fileIndex, const IMG::Image& image, const QString& path,
                                       const QString& format, int quality, bool keepFileTime, qint64 creationTime,
                                       qint64 lastWriteTime)
{
    m_pendingIndex = fileIndex;
    m_pendingImage = image;
    m_pendingPath = path;
    m_pendingFormat = format;
    m_pendingQuality = quality;
    m_pendingKeepTime = keepFileTime;
    m_pendingCreation = creationTime;
    m_pendingLastWrite = lastWriteTime;
    m_fileBar->setValue(100);
    // The file counts as finished on both bars before it is written: index 1 of 4 gives 2 * 100 /
    // 4 = 50.
    if (m_fileCount > 0)
        m_runBar->setValue((fileIndex + 1) * 100 / m_fileCount);
    writePending(m_overwriteMode);
}

// The mode matters only when the destination exists: "skip" and "overwrite" act at once, and any
// other value, such as "ask", raises error 2 and waits for a click. A new path is written whatever
// the mode.
void BatchSaveProgressDialog::writePending(const QString& mode)
{
    if (QFileInfo::exists(m_pendingPath)) {
        if (mode == QLatin1String("skip")) {
            emit skip();
            return;
        }
        if (mode != QLatin1String("overwrite")) {
            reportError(2, QVariant());
            return;
        }
    }
    // The writer encodes into a temporary file beside the destination and renames it over the
    // path only once every byte is written, new files and replaced ones alike: a failed write
    // never leaves a half file or destroys the old one.
    QString why;
    if (!IMG::writeImageFile(m_pendingImage, m_pendingPath, m_pendingFormat, m_pendingQuality, &why)) {
        reportError(6, why);
        return;
    }
    // The times are set last, since writing the file would give it new ones.
    if (m_pendingKeepTime)
        FS::setFileTime(m_pendingPath, m_pendingCreation, m_pendingLastWrite);
    emit success();
}

// Shows the problem and waits, unless this code was already answered with "skip all"; then skip()
// goes out at once and the buttons stay as they are.
void BatchSaveProgressDialog::reportError(int code, const QVariant& argument)
{
    if (m_skipAllCodes.contains(code)) {
        emit skip();
        return;
    }
    // Kept for onButtonClicked(), which needs to know which problem the click answers.
    m_errorCode = code;
    QString text;
    switch (code) {
    case 1: text = tr("error/nosource"); break;
    case 2: text = tr("error/destinationexists"); break;
    case 3: text = tr("error/invaliddestinationpath"); break;
    case 4: text = tr("error/mkdir"); break;
    case 5: text = BatchWorker::withReason(tr("error/read"), argument.toString()); break;
    case 6: text = BatchWorker::withReason(tr("error/write"), argument.toString()); break;
    case 7: text = tr("error/unsupportedformat") + QStringLiteral(" (") + argument.toString() + QStringLiteral(")"); break;
    default: break;
    }
    // The reason may quote a file's own text.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setText(text);
    m_skip->show();
    m_skipAll->show();
    // Overwriting answers just one problem, an existing destination; the other codes leave only
    // the two skip buttons and cancel.
    m_overwrite->setVisible(code == 2);
    m_overwriteAll->setVisible(code == 2);
    m_skipAll->setFocus();
}

// Returns to the state without a question. The cancel button is enabled again here, after
// onCanceled() may have disabled it.
void BatchSaveProgressDialog::resetButtons()
{
    m_errorLabel->clear();
    for (QPushButton* b : {m_skip, m_skipAll, m_overwrite, m_overwriteAll})
        b->hide();
    m_cancel->setEnabled(true);
    m_cancel->setFocus();
}

void BatchSaveProgressDialog::onButtonClicked()
{
    QObject* s = sender();
    // The code is copied and the buttons are reset before anything is emitted or written. Both can
    // lead straight to a new error, and a reset afterwards would hide its buttons.
    const int code = m_errorCode;
    resetButtons();
    if (s == m_skip) {
        emit skip();
    } else if (s == m_skipAll) {
        // An existing destination is remembered through the mode, so writePending() skips later
        // ones itself. Other codes go into the list that reportError() checks.
        if (code == 2)
            m_overwriteMode = QStringLiteral("skip");
        else if (!m_skipAllCodes.contains(code))
            m_skipAllCodes.append(code);
        emit skip();
    } else if (s == m_overwrite) {
        // The mode is passed for this file alone; m_overwriteMode stays as it was, so the next
        // existing destination asks again.
        writePending(QStringLiteral("overwrite"));
    } else if (s == m_overwriteAll) {
        m_overwriteMode = QStringLiteral("overwrite");
        writePending(m_overwriteMode);
    }
}

void BatchSaveProgressDialog::onCanceled()
{
    // Disabled so that a second click cannot send stop() again.
    m_cancel->setEnabled(false);
    emit stop();
}

// Escape arrives here. The base reject() is not called, so the dialog stays open and only asks the
// run to stop.
void BatchSaveProgressDialog::reject()
{
    emit stop();
}

void BatchSaveProgressDialog::closeEvent(QCloseEvent* event)
{
    // While visible, the window refuses to close and sends stop() instead; once hidden, it may
    // close.
    if (isVisible()) {
        event->ignore();
        emit stop();
        return;
    }
    event->accept();
}
