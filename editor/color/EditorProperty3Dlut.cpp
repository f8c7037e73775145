/*
 * Runs a page that recolours the photo through a colour table dropped on it, and exports the table
 * an edited chart describes. A dropped table file goes straight into a new run, while a picture is
 * decoded by the loader first and its loaded signal starts the run. Each run hands a property
 * built from the controls to the shared processor together with the page's worker. The finished
 * image lands in m_result, which feeds preview, apply and save. The wanted path and the decoded
 * picture's path are kept apart, and the picture counts only while the two agree.
 */
#include "editor/color/EditorProperty3Dlut.h"

#include "image/ImageFormat.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoToastHolder.h"
#include "editor/workers/Filter3DlutWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/Lut3D.h"
#include "image/Image.h"
#include "editor/area/EditorArea.h"
#include "editor/pageparts/PagePictureLoader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace {

const char* const DropText = "Drop here.";
// onSave3dlut tells the two entries apart by how the chosen one starts, so the second must go on
// beginning with "3dl".
const char* const SaveFilter = "Cube (*.cube);;3dl (*.3dl)";

bool isImageFile(const QString& path)
{
    return !IMG::formatOfFile(path).isEmpty();
}

// The name with the extension added unless it already ends with it, in any case.
QString withExtension(const QString& path, const QString& extension)
{
    // With ".cube", "a.CUBE" stays as it is and "a.txt" becomes "a.txt.cube".
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

} // namespace

EditorProperty3Dlut::EditorProperty3Dlut(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new Filter3DlutWorker)
{
    setActionName(QStringLiteral("3Dlut"));
    QWidget* content = contentFrame();

    m_hald = new QCheckBox(QStringLiteral("hald"), content);
    contentLayout()->addWidget(m_hald);
    connect(m_hald, &QCheckBox::clicked, this, &EditorProperty3Dlut::onValueChanged);

    m_scale = new QComboBox(content);
    // The text of an entry is read back as the "haldsize" number, so it has to stay a plain
    // integer.
    for (int k = 1; k <= 8; ++k)
        m_scale->addItem(QString::number(k));
    WheelEventEater::instance()->attachComboBox(m_scale);
    contentLayout()->addWidget(m_scale);
    // Connected after the entries are in: adding the first one moves the current index from -1 to
    // 0, which would already start a run here.
    connect(m_scale, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EditorProperty3Dlut::onValueChanged);

    m_drop = new CoIconButton(content);
    m_drop->setText(QString::fromLatin1(DropText));
    contentLayout()->addWidget(m_drop);
    connect(m_drop, &QAbstractButton::clicked, this, &EditorProperty3Dlut::onValueChanged);

    m_save = new QPushButton(tr("save"), content);
    contentLayout()->addWidget(m_save);
    connect(m_save, &QAbstractButton::clicked, this, &EditorProperty3Dlut::onSave3dlut);

    addCompareButton(2);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorProperty3Dlut::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorProperty3Dlut::onButtonClicked);
    }

    setAcceptDrops(true);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
    updateEnabledStates();
    m_loader = new PagePictureLoader(this);
    connect(m_loader, &PagePictureLoader::busyChanged, this, &EditorPropertyWidget::setWaiting);
    connect(m_loader, &PagePictureLoader::loaded, this, [this](const QString& path, const QImage& picture) {
        // The path may have changed or been cleared while the picture was being read; a late
        // answer for the old path must not replace the current table.
        if (path != m_lutPath)
            return;
        m_lutPicture = picture;
        m_lutPicturePath = path;
        processImage(sourceImage(), buildActionProperty(false));
    });
}

EditorProperty3Dlut::~EditorProperty3Dlut()
{
    // A picture still being read lets go of the overlay it holds.
    m_loader->cancel();
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

bool EditorProperty3Dlut::isLutFile(const QString& path)
{
    static const QStringList extensions{"cube", "3dl", "dat", "m3d", "mga", "look", "csp"};
    return extensions.contains(IMG::fileExtension(path).toLower());
}

void EditorProperty3Dlut::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorProperty3Dlut::deactivate()
{
    m_loader->cancel();
    // Lets go of the full-size image; previewResultImage then returns a null image until another
    // run finishes.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// The path is sent in each case, but the decoded picture goes along only if it belongs to that
// path and passes as a HALD image or LUT chart. An ordinary photo dropped as a table therefore
// sends its path without "lutimage".
ActionProperty EditorProperty3Dlut::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("3Dlut"), QVariantMap());
    property.setText(tr("filter/3dlut"));
    if (!m_lutPath.isEmpty() && m_lutPicturePath == m_lutPath) {
        const QImage& table = m_lutPicture;
        if (isHaldImage(table) || isLutChart(table))
            property[QStringLiteral("lutimage")] = table;
    }
    property[QStringLiteral("lutpath")] = m_lutPath;
    property[QStringLiteral("hald")] = m_hald->isChecked();
    property[QStringLiteral("haldsize")] = m_scale->currentText().toInt();
    return property;
}

// Puts the controls back to hald off and scale 1 without reading a saved action; a table dropped
// earlier keeps its path. The signals are blocked because the index change would start a run of
// its own before the one at the end.
void EditorProperty3Dlut::loadActionProperty()
{
    m_hald->blockSignals(true);
    m_scale->blockSignals(true);
    m_hald->setChecked(false);
    m_scale->setCurrentIndex(m_scale->findText(QStringLiteral("1")));
    m_scale->blockSignals(false);
    m_hald->blockSignals(false);
    updateEnabledStates();
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorProperty3Dlut::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorProperty3Dlut::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
    // Comes after the result is stored, since the save button's state is worked out from m_result.
    updateEnabledStates();
}

void EditorProperty3Dlut::updateEnabledStates()
{
    m_scale->setEnabled(m_hald->isChecked());
    // onSave3dlut relies on this: it takes whatever is not a LUT chart for a HALD image, so the
    // button must stay off for other pictures.
    m_save->setEnabled(isHaldImage(m_result) || isLutChart(m_result));
}

// One slot for three controls, told apart by the sender. The hald box and the drop button let go
// of the dropped table, while a new scale keeps it; all three end in a new run.
void EditorProperty3Dlut::onValueChanged()
{
    const QObject* from = sender();
    if (from == m_hald) {
        m_lutPath.clear();
        updateEnabledStates();
    } else if (from == m_drop) {
        m_drop->setText(QString::fromLatin1(DropText));
        m_lutPath.clear();
    }
    if (m_lutPath.isEmpty())
        m_loader->cancel();
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorProperty3Dlut::onButtonClicked()
{
    // A result still on its way would be passed over for the one before it.
    if (isProcessing())
        return;
    closeOrApply(sender(), m_result);
}

void EditorProperty3Dlut::onSave3dlut()
{
    Lut3D lut;
    if (isLutChart(m_result))
        lut.fromLutChart(m_result);
    else
        lut.fromHaldImage(m_result);
    if (m_saveFolder.isEmpty())
        m_saveFolder = QDir::homePath();
    const QString filters = QString::fromLatin1(SaveFilter);
    // Starts as the whole filter string, which begins with "Cube", so a dialog that leaves it
    // untouched leads to a .cube file.
    QString selected = filters;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("test.cube"), m_saveFolder, filters, &selected);
    if (path.isEmpty())
        return;
    // Remembered before the write, so the next dialog opens in this folder even when saving fails.
    m_saveFolder = QFileInfo(path).absolutePath();
    bool saved;
    QString why;
    if (selected.startsWith(QLatin1String("3dl"))) {
        path = withExtension(path, QStringLiteral(".3dl"));
        saved = lut.save3dl(path, 17, &why);
    } else {
        path = withExtension(path, QStringLiteral(".cube"));
        saved = lut.saveCube(path, 32, &why);
    }
    CoToastHolder::postMessage(CoToastHolder::anchorPoint(this),
                               saved ? tr("msg/saved")
                                     : why.isEmpty() ? tr("msg/failedtosave") : tr("msg/failedtosave") + QLatin1Char(' ') + why);
}

// Judges the first URL alone, as a hint during the drag; dropEvent walks the list itself. For an
// empty list value(0) gives an empty URL, which is not a local file, so the drag is ignored.
void EditorProperty3Dlut::acceptDrag(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    const QUrl first = urls.value(0);
    const QString path = first.isLocalFile() ? first.toLocalFile() : QString();
    if (!path.isEmpty() && (isLutFile(path) || isImageFile(path))) {
        // Copy is forced so that the program the file is dragged from does not take the drop for a
        // move and remove its file.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void EditorProperty3Dlut::dragEnterEvent(QDragEnterEvent* event)
{
    acceptDrag(event);
}

void EditorProperty3Dlut::dragMoveEvent(QDragMoveEvent* event)
{
    acceptDrag(event);
}

// Picks one file from the list, skipping URLs that are not local. A table file wins at once; a
// picture is held while the next local file is looked at, so picture then table gives the table,
// and picture then picture gives the first. A file that is neither, met first, ends the search and
// the drop is ignored.
void EditorProperty3Dlut::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    QString taken;
    bool imageTaken = false;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        if (imageTaken) {
            // A table file right after the picture is the one meant.
            if (isLutFile(path))
                taken = path;
            break;
        }
        if (isLutFile(path)) {
            taken = path;
            break;
        }
        if (!isImageFile(path))
            break;
        taken = path;
        imageTaken = true;
    }
    if (taken.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Set before the load starts, because the loaded handler accepts only a picture whose path
    // equals this one.
    m_lutPath = taken;
    m_drop->setText(QFileInfo(taken).fileName());
    m_loader->cancel();
    if (isImageFile(taken)) {
        // Decoded off the GUI thread, behind the page's busy overlay; the preview follows.
        m_lutPicture = QImage();
        // Matters when the same file is dropped again: its old table would still match the path
        // and go out with any run started before the new decoding ends.
        m_lutPicturePath.clear();
        m_loader->load(taken);
        return;
    }
    processImage(sourceImage(), buildActionProperty(false));
}
