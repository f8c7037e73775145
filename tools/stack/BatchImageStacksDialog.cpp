/*
 * Runs the dialog in which a stack of photos is collected, loaded and handed on for merging.
 * addFiles drops repeats, asks the loader for each new path and lists it; onImageLoaded then
 * records each path that reports in and, once every listed row has done so, sets the HDR and align
 * toggles. The model holds the order of the files, the loader holds the decoded images, and
 * m_loaded holds the paths that have reported, so the buttons and the preview are worked out from
 * all three. apply collects the images, gives up the loader and starts the progress dialog, after
 * which this dialog finishes and deletes itself.
 */
#include "tools/stack/BatchImageStacksDialog.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/CoSandbox.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/HelpPage.h"
#include "tools/batch/BatchFilenameListModel.h"
#include "tools/stack/BatchImageStacksPreviewFrame.h"
#include "tools/stack/BatchImageStacksProgressDialog.h"
#include "tools/stack/ImageStacksImageLoader.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The widget up the parent chain that relays tabRequested to the main window.
QWidget* tabRequestRelay(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        // The relay is looked up by signal signature, so no particular window class has to be
        // known here. The text must be in Qt's normalized form, without spaces, or the lookup
        // finds nothing.
        if (widget->metaObject()->indexOfSignal("tabRequested(QString,QMimeData,QString)") >= 0)
            return widget;
    }
    return nullptr;
}

} // namespace

// The mode picks the title here, the initial toggles in onImageLoaded and the page in showHelp.
// Text other than "focus" and "hdr" falls to the last branch in each of the first two and opens no
// help page.
BatchImageStacksDialog::BatchImageStacksDialog(const QString& mode, QWidget* parent) : CoDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("imageStacksDialog"));
    if (mode == QLatin1String("focus"))
        setWindowTitle(tr("bracketing/focusstacking"));
    else if (mode == QLatin1String("hdr"))
        setWindowTitle(tr("bracketing/mergetohdr"));
    else
        setWindowTitle(tr("bracketing/photomerge"));

    // Unbounded: apply needs every listed frame in the cache.
    m_loader = new ImageStacksImageLoader(0, this);
    connect(m_loader, &ImageStacksImageLoader::loaded, this, &BatchImageStacksDialog::onImageLoaded);

    m_model = new BatchFilenameListModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("fileList"));
    m_list->setModel(m_model);
    m_list->setUniformRowHeights(true);
    m_list->setIndentation(0);
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setMinimumWidth(240);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BatchImageStacksDialog::onSelectionChanged);

    // A child of the viewport and in no layout, so updateButtons and resizeEvent have to size it.
    m_hint = new QLabel(tr("dropfileshere"), m_list->viewport());
    m_hint->setObjectName(QStringLiteral("emptyHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_add = button(tr("add"), "add");
    m_remove = button(tr("remove"), "remove");
    m_clear = button(tr("removeall"), "clear");
    m_help = button(tr("label/help"), "help");
    m_apply = button(tr("apply"), "apply");
    m_apply->setDefault(true);
    m_hdr = button(tr("hdr"), "usehdr");
    m_hdr->setCheckable(true);
    // Stays disabled until onImageLoaded has seen every listed file and can choose a starting
    // state.
    m_hdr->setEnabled(false);
    m_align = button(tr("bracketing/align"), "usealign");
    m_align->setCheckable(true);
    // These four share one slot that tells them apart by sender(), so calling onButtonClicked
    // directly does nothing.
    for (QPushButton* b : {m_add, m_remove, m_clear, m_help})
        connect(b, &QPushButton::clicked, this, &BatchImageStacksDialog::onButtonClicked);
    connect(m_apply, &QPushButton::clicked, this, &BatchImageStacksDialog::apply);
    connect(m_hdr, &QPushButton::toggled, this, &BatchImageStacksDialog::onValueChanged);
    connect(m_align, &QPushButton::toggled, this, &BatchImageStacksDialog::onValueChanged);

    m_preview = new BatchImageStacksPreviewFrame(this);

    auto* listButtons = new QHBoxLayout;
    listButtons->setContentsMargins(0, 0, 0, 0);
    listButtons->addWidget(m_add);
    listButtons->addWidget(m_remove);
    listButtons->addWidget(m_clear);
    auto* side = new QVBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(m_list, 1);
    side->addLayout(listButtons);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(12);
    top->addWidget(m_preview, 1);
    top->addLayout(side);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_help);
    bottom->addStretch();
    bottom->addWidget(m_hdr);
    bottom->addWidget(m_align);
    bottom->addSpacing(24);
    bottom->addWidget(m_apply);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // Created after the other child widgets so that it stacks above them. It is in no layout
    // either; resizeEvent keeps it as large as the dialog.
    m_waiting = new CoWaitingWidget(this);
    m_waiting->setObjectName(QStringLiteral("loadWaiting"));
    m_waiting->resize(size());

    connect(this, &QDialog::finished, this, &BatchImageStacksDialog::onClose);
    updateButtons();
}

BatchImageStacksDialog::~BatchImageStacksDialog() = default;

int BatchImageStacksDialog::exec(const QStringList& files)
{
    addFiles(files);
    return QDialog::exec();
}

void BatchImageStacksDialog::addFiles(const QStringList& files)
{
    const QStringList paths = newPaths(files);
    QStringList cached;
    // Images that are ready at once are only noted here. They are reported after the rows exist,
    // because onImageLoaded counts listed rows and would otherwise judge the list without the new
    // files.
    for (const QString& path : paths) {
        if (!m_loader->image(path, true).isNull())
            cached.append(path);
    }
    int first = -1;
    int last = -1;
    if (m_model->insertFiles(paths, -1, &first, &last) > 0) {
        // The cached paths are not in m_loaded yet, so they are added to the count. With 3 rows
        // loaded and 4 files added, 1 of them cached, 3 + 1 is less than 7 and the overlay is
        // requested.
        if (loadedRowCount() + cached.size() < m_model->rowCount())
            m_waiting->showWaitingIfInvisible(true, 500);
        selectRows(first, last);
    }
    // A frame still in the cache from an earlier listing loads no more.
    for (const QString& path : cached)
        onImageLoaded(path);
    updateButtons();
}

QStringList BatchImageStacksDialog::listedPaths() const
{
    // Row order matters: apply passes the frames on in this order.
    QStringList paths;
    for (int row = 0; row < m_model->rowCount(); ++row)
        paths.append(m_model->index(row, 0).data(Qt::UserRole).toString());
    return paths;
}

QStringList BatchImageStacksDialog::newPaths(const QStringList& chosen) const
{
    // The set starts with the listed paths and grows with each accepted one, which catches repeats
    // within the choice too. Paths are compared as plain text, so two spellings of one file count
    // as two files.
    QSet<QString> seen;
    for (const QString& path : listedPaths())
        seen.insert(path);
    QStringList result;
    for (const QString& path : chosen) {
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        result.append(path);
    }
    return result;
}

int BatchImageStacksDialog::cachedImageCount() const
{
    int count = 0;
    for (const QString& path : listedPaths()) {
        // The loader is null once apply has run; the count is then 0.
        if (m_loader && !m_loader->image(path, false).isNull())
            ++count;
    }
    return count;
}

int BatchImageStacksDialog::loadedRowCount() const
{
    // Only listed files count: a file removed while it loaded still reports in.
    int count = 0;
    for (const QString& path : listedPaths()) {
        if (m_loaded.contains(path))
            ++count;
    }
    return count;
}

double BatchImageStacksDialog::meanLuminance(const QImage& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return 0.0;
    // The conversion gives every pixel the QRgb layout that the scan line cast relies on. Alpha is
    // ignored; a plain red image (255, 0, 0) gives about 76.2.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    double sum = 0.0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            sum += 0.299f * qRed(line[x]) + 0.587f * qGreen(line[x]) + 0.114f * qBlue(line[x]);
    }
    // Widening to double before multiplying keeps the pixel count of a very large image from
    // overflowing int.
    return sum / (double(argb.width()) * argb.height());
}

bool BatchImageStacksDialog::isExposureBracket(const QList<QImage>& images)
{
    if (images.isEmpty())
        return false;
    QVector<double> values;
    double average = 0.0;
    for (const QImage& image : images) {
        values.append(meanLuminance(image));
        average += values.last();
    }
    average /= values.size();
    for (double value : values) {
        // Means of 50, 100 and 150 average 100, so the limit is 20 and the first image already
        // exceeds it. Means of 95, 100 and 105 stay within it. A single image equals its own
        // average and gives false, as do all-black images, because the comparison is strict.
        if (qAbs(value - average) > 0.2 * average)
            return true;
    }
    return false;
}

void BatchImageStacksDialog::selectRows(int first, int last)
{
    if (first < 0 || last < first)
        return;
    QItemSelectionModel* selection = m_list->selectionModel();
    selection->clearSelection();
    const QItemSelection rows(m_model->index(first, 0), m_model->index(last, m_model->columnCount() - 1));
    selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QModelIndex current = m_model->index(first, 0);
    // NoUpdate moves the current index without disturbing the rows just selected.
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    m_list->scrollTo(current);
}

void BatchImageStacksDialog::updateButtons()
{
    const bool rows = m_model->rowCount() > 0;
    if (rows) {
        // Two conditions: at least two images can be read from the loader, and every row has
        // reported in. If three rows have reported and one has a null image, the button is still
        // enabled for the other two.
        m_apply->setEnabled(cachedImageCount() > 1 && loadedRowCount() >= m_model->rowCount());
        m_remove->setEnabled(m_list->selectionModel()->hasSelection());
        m_clear->setEnabled(true);
    } else {
        m_apply->setEnabled(false);
        m_remove->setEnabled(false);
        m_clear->setEnabled(false);
    }
    m_hint->setVisible(!rows);
    m_hint->resize(m_list->viewport()->size());
}

void BatchImageStacksDialog::updatePreview()
{
    // With several rows selected, the first entry of selectedRows is shown. A path that has not
    // reported in yet falls through to the empty image, which replaces the previous preview.
    const QModelIndexList rows = m_list->selectionModel()->selectedRows(0);
    if (!rows.isEmpty() && m_loader) {
        const QString path = rows.first().data(Qt::UserRole).toString();
        if (m_loaded.contains(path)) {
            m_preview->setImage(m_loader->image(path, false));
            return;
        }
    }
    m_preview->setImage(QImage());
}

void BatchImageStacksDialog::onSelectionChanged()
{
    updatePreview();
    updateButtons();
}

void BatchImageStacksDialog::onButtonClicked()
{
    QObject* button = sender();
    if (button == m_add)
        addChosenFiles();
    else if (button == m_remove)
        removeSelected();
    else if (button == m_clear)
        clearList();
    else if (button == m_help)
        showHelp();
}

void BatchImageStacksDialog::addChosenFiles()
{
    const QStringList chosen = QFileDialog::getOpenFileNames(this, QString(), homePath(), QString());
    if (chosen.isEmpty())
        return;
    // In a sandbox, access is asked once per folder, however many files were chosen from it. One
    // refusal abandons the whole choice, since addFiles has not been called yet.
    if (CoSandbox::isSandboxed()) {
        QSet<QString> folders;
        for (const QString& path : chosen)
            folders.insert(QFileInfo(path).absolutePath());
        for (const QString& folder : folders) {
            if (!CoSandbox::requestAccess(folder))
                return;
        }
    }
    addFiles(chosen);
}

void BatchImageStacksDialog::removeSelected()
{
    QList<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows(0))
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    {
        // With the selection model's signals blocked, onSelectionChanged does not run between
        // removals; the buttons and preview are refreshed once after this block.
        const QSignalBlocker blocker(m_list);
        const QSignalBlocker selectionBlocker(m_list->selectionModel());
        // Going from the bottom up keeps the remaining row numbers valid. For rows 1 and 3,
        // removing 1 first would shift the old row 4 into position 3.
        for (int i = rows.size() - 1; i >= 0; --i) {
            // The path is read from the row itself, so this must come before the row is removed.
            m_loaded.remove(m_model->index(rows.at(i), 0).data(Qt::UserRole).toString());
            m_model->removeRows(rows.at(i), 1);
        }
    }
    updateButtons();
    updatePreview();
}

void BatchImageStacksDialog::clearList()
{
    // The loader is not touched, so an image it still holds can be picked up by addFiles when the
    // same file is listed again.
    m_model->clear();
    m_loaded.clear();
    updateButtons();
    updatePreview();
}

void BatchImageStacksDialog::showHelp()
{
    if (m_mode == QLatin1String("focus"))
        openHelpPage(QStringLiteral("viewer_focusstacking"));
    else if (m_mode == QLatin1String("hdr"))
        openHelpPage(QStringLiteral("viewer_mergetohdr"));
}

void BatchImageStacksDialog::onAccepted()
{
    emit accepted();
}

void BatchImageStacksDialog::onValueChanged()
{
    // Both toggles end here, whether clicked or changed by setChecked in onImageLoaded. The image
    // stays as it is and is just painted again.
    m_preview->view()->viewport()->update();
}

void BatchImageStacksDialog::onClose()
{
    // Connected to finished, so accepting and rejecting both end here. The dialog must therefore
    // be created with new, and callers must not delete it again.
    deleteLater();
}

void BatchImageStacksDialog::onImageLoaded(QString filePath)
{
    // Recorded before counting, so that this file is part of the progress: 2 of 3 rows give 66.
    m_loaded.insert(filePath, true);
    const int rows = m_model->rowCount();
    const int loaded = loadedRowCount();
    if (rows > 0)
        m_waiting->setProgress(loaded * 100 / rows);
    // Also true when the list was emptied while a file was loading, as 0 >= 0, and the overlay is
    // still hidden then.
    if (loaded >= rows) {
        QList<QImage> images;
        for (const QString& path : listedPaths()) {
            const QImage image = m_loader->image(path, false);
            if (!image.isNull())
                images.append(image);
        }
        // Both toggles are set afresh whenever the list is complete, so a manual choice lasts only
        // until more files finish loading. Align starts as the opposite of HDR.
        if (m_mode == QLatin1String("hdr"))
            m_hdr->setChecked(true);
        else if (m_mode == QLatin1String("focus"))
            m_hdr->setChecked(false);
        else
            m_hdr->setChecked(isExposureBracket(images));
        m_hdr->setEnabled(true);
        m_align->setChecked(!m_hdr->isChecked());
        m_waiting->hideWaitingIfVisible();
    }
    updateButtons();
    updatePreview();
}

void BatchImageStacksDialog::apply()
{
    QList<QImage> frames;
    QString firstPath;
    for (const QString& path : listedPaths()) {
        const QImage image = m_loader->image(path, false);
        // Rows without an image are left out, so firstPath is the first file that supplies a
        // frame, not necessarily the first row.
        if (image.isNull())
            continue;
        frames.append(image);
        if (firstPath.isEmpty())
            firstPath = path;
    }
    QVariantMap parameters;
    parameters.insert(QStringLiteral("usehdr"), m_hdr->isChecked());
    parameters.insert(QStringLiteral("usealign"), m_align->isChecked());
    parameters.insert(QStringLiteral("path"), firstPath);

    hide();
    // QImage shares its pixels by reference count, so the frames outlive the loader. Clearing the
    // pointer matters because cachedImageCount and updatePreview test it.
    delete m_loader;
    m_loader = nullptr;

    QWidget* owner = parentWidget();
    auto* dialog = new BatchImageStacksProgressDialog(QString(), m_mode, owner);
    // Signal is chained to signal by name because the relay is known only as a QWidget. This is
    // done before start so that a request made while it runs is passed on.
    if (QWidget* relay = tabRequestRelay(owner))
        connect(dialog, SIGNAL(tabRequested(QString, QMimeData, QString)), relay,
                SIGNAL(tabRequested(QString, QMimeData, QString)));
    dialog->setParameters(parameters);
    dialog->start(frames);
    dialog->deleteLater();
    // Hidden already, so close() would not finish it: done() ends it and deletes it.
    accept();
}

void BatchImageStacksDialog::resizeEvent(QResizeEvent* event)
{
    CoDialog::resizeEvent(event);
    m_waiting->resize(event->size());
    m_hint->resize(m_list->viewport()->size());
}
