/*
 * Compares the edited picture with one dropped onto the page. A drop is checked for a usable path
 * and given to m_loader; when the decoded picture arrives it is kept in m_compareImage and a run
 * starts. Each run takes the checked radio button's id and that picture, packed by
 * buildActionProperty, and processFinished stores the outcome in m_result for the apply button.
 * The pictures are held only while the page is active, since deactivate drops both.
 */
#include "editor/color/EditorPropertyCompareImage.h"
#include "editor/pageparts/PagePictureLoader.h"

#include "common/widgets/CoIconButton.h"
#include "editor/color/FilterCompareImageWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const DropText = "Drop here.";

// Lets through only local files whose format IMG::formatOfFile recognises. The empty string is the
// refusal that callers test for; a web address dragged from a browser already fails the first
// check.
QString imagePathOf(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    const QString path = url.toLocalFile();
    if (path.isEmpty() || IMG::formatOfFile(path).isEmpty())
        return QString();
    return path;
}

} // namespace

EditorPropertyCompareImage::EditorPropertyCompareImage(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(nullptr)
{
    setActionName(QStringLiteral("CompareImage"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();

    layout->addWidget(new QLabel(tr("type"), content));
    auto* types = new QVBoxLayout;
    types->setMargin(0);
    types->setSpacing(0);
    types->setContentsMargins(11, 0, 0, 0);
    layout->addLayout(types);
    m_typeGroup = new QButtonGroup(this);
    // The labels are shown as they are, untranslated.
    const char* const labels[] = {"orginal", "compare", "diffrence", "diffrencex10", "lut"};
    // A button's id is its index in labels and is sent on as "type" by buildActionProperty, so the
    // order of the labels matters: "orginal" is 0, "diffrence" is 2 and "lut" is 4. Inserting a
    // label in the middle would shift the meaning of the later ones.
    for (int id = 0; id < 5; ++id) {
        auto* radio = new QRadioButton(QString::fromLatin1(labels[id]), content);
        radio->setCheckable(true);
        types->addWidget(radio);
        m_typeGroup->addButton(radio, id);
    }
    // idClicked reports clicks only, so the setChecked call in loadActionProperty starts no run
    // through this connection.
    connect(m_typeGroup, &QButtonGroup::idClicked, this, &EditorPropertyCompareImage::onValueChanged);

    m_dropButton = new CoIconButton(content);
    m_dropButton->setText(QString::fromLatin1(DropText));
    layout->addWidget(m_dropButton);
    // A click chooses no file; it runs the comparison again with the picture already held.
    connect(m_dropButton, &QAbstractButton::clicked, this, &EditorPropertyCompareImage::onValueChanged);

    addCompareButton(0);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        for (CoIconButton* button : {cancelButton(), applyButton()})
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyCompareImage::onButtonClicked);
    }

    m_worker = new FilterCompareImageWorker;
    setHistogramEnabled(true);
    setMaskEnabled(true);
    setAcceptDrops(true);
    m_loader = new PagePictureLoader(this);
    connect(m_loader, &PagePictureLoader::busyChanged, this, &EditorPropertyWidget::setWaiting);
    // Called some time after the drop, once the file has been decoded. The picture must be stored
    // before buildActionProperty is called, because that is where it gets into the run's
    // parameters.
    connect(m_loader, &PagePictureLoader::loaded, this, [this](const QString&, const QImage& picture) {
        m_compareImage = picture;
        processImage(sourceImage(), buildActionProperty(false));
    });
}

EditorPropertyCompareImage::~EditorPropertyCompareImage()
{
    // A picture still being read lets go of the overlay it holds.
    m_loader->cancel();
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyCompareImage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyCompareImage::deactivate()
{
    // Cancelled before the pictures are cleared: one delivered afterwards would fill
    // m_compareImage again and start a run for a closed page.
    m_loader->cancel();
    m_result = QImage();
    m_compareImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyCompareImage::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("CompareImage"), QVariantMap());
    property.setText(tr("filter/compareimage"));
    // checkedId is -1 while no radio button is checked, which is the state until
    // loadActionProperty checks id 0. The image is a null QImage until a picture has been loaded.
    property.insert({{QStringLiteral("type"), m_typeGroup->checkedId()},
                     {QStringLiteral("image"), QVariant(m_compareImage)}});
    return property;
}

// Reads no stored parameters: the page starts from type 0, with the path and the button text
// reset.
void EditorPropertyCompareImage::loadActionProperty()
{
    blockChildSignals(this, true);
    m_dropButton->setText(QString::fromLatin1(DropText));
    m_filePath.clear();
    m_typeGroup->button(0)->setChecked(true);
    blockChildSignals(this, false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyCompareImage::onValueChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyCompareImage::onButtonClicked()
{
    // sender() tells the two buttons apart, so this slot has to be reached through their signals;
    // in a direct call there is no sender to compare.
    if (sender() == cancelButton()) {
        closePage();
    } else if (sender() == applyButton()) {
        // A difference of two sizes has no picture; applying it would replace the photo by none.
        if (!m_result.isNull())
            apply(m_result);
    }
}

void EditorPropertyCompareImage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyCompareImage::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    // Only a run reporting 0 replaces the result; after any other number the former picture and
    // the button state stay. A null picture reported with 0 is stored too, and turns the apply
    // button off.
    if (filterResult == 0) {
        m_result = image;
        setPreviewImage(image);
        if (applyButton())
            applyButton()->setEnabled(!image.isNull());
    }
    // Done for every outcome, so that a run with another result number also ends the task.
    if (isProcessing())
        finishTask();
}

QString EditorPropertyCompareImage::usableImagePath(const QMimeData* data, bool firstOnly)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    // With a text file first and a.png second, firstOnly gives an empty string, while the search
    // below goes on and returns the path of a.png.
    if (firstOnly)
        return urls.isEmpty() ? QString() : imagePathOf(urls.first());
    for (const QUrl& url : urls) {
        const QString path = imagePathOf(url);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

void EditorPropertyCompareImage::dragEnterEvent(QDragEnterEvent* event)
{
    if (usableImagePath(event->mimeData(), true).isEmpty()) {
        event->ignore();
        return;
    }
    // Copy is set explicitly so that a drag source offering a move is not told its file was moved
    // away.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Qt sends these events while the cursor travels over the page, so the test from dragEnterEvent is
// repeated and gives the same answer for the same data.
void EditorPropertyCompareImage::dragMoveEvent(QDragMoveEvent* event)
{
    if (usableImagePath(event->mimeData(), true).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void EditorPropertyCompareImage::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void EditorPropertyCompareImage::dropEvent(QDropEvent* event)
{
    const QString path = usableImagePath(event->mimeData(), false);
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    // The path and the button text change at once, but m_compareImage keeps its former picture
    // until the loader delivers the new one.
    m_filePath = path;
    m_dropButton->setText(QFileInfo(path).fileName());
    // Decoded off the GUI thread; the comparison runs once it arrives.
    m_loader->load(path);
}
