/*
 * Runs the style-transfer page. A style comes in from the stored action property or from the
 * panel, is kept in m_style, shown on the button and previewed on a reduced copy of the image.
 * loadActionProperty and onPanelFinished both end in showStyle and processImage, and finished
 * previews go to m_result. The page owns the worker and the image item it lends to the panel, so
 * the order of teardown matters.
 */
#include "editor/artistic/EditorPropertyArtisticST.h"

#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "editor/workers/FilterArtisticSTWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/artistic/EditorArtisticSTPanel.h"
#include "editor/scene/EditorImageItem.h"
#include "image/Image.h"

#include <QPixmap>
#include <QVBoxLayout>

namespace {

constexpr int ButtonSide = 80;

} // namespace

EditorPropertyArtisticST::EditorPropertyArtisticST(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterArtisticSTWorker)
{
    setActionName(QStringLiteral("ArtisticST"));
    m_styleButton = new CoIconButton(contentFrame());
    m_styleButton->setObjectName(QStringLiteral("styleButton"));
    m_styleButton->setFixedSize(ButtonSide + 8, ButtonSide + 8);
    m_styleButton->setToolTip(tr("filter/artisticst"));
    contentLayout()->addWidget(m_styleButton, 0, Qt::AlignHCenter);
    connect(m_styleButton, &QAbstractButton::clicked, this, &EditorPropertyArtisticST::openStylePanel);

    addCompareButton(1);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyArtisticST::onButtonClicked);
    }
    showStyle();
}

EditorPropertyArtisticST::~EditorPropertyArtisticST()
{
    // The panel goes first because it was handed m_panelImage and must not outlast it.
    delete m_panel.data();
    delete m_panelImage;
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyArtisticST::activate()
{
    EditorPropertyWidget::activate();
    // Previews run on a reduced copy; the model works at 256 x 256 anyway.
    preparePreviewSource(true);
}

void EditorPropertyArtisticST::deactivate()
{
    // Rejecting leads through the finished signal to onPanelFinished(false), which drops the panel
    // and keeps the style.
    if (m_panel)
        m_panel->reject();
    // previewResultImage returns this, so a result from this visit must not turn up in the next
    // one.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyArtisticST::buildActionProperty(bool final)
{
    ActionProperty property(QStringLiteral("ArtisticST"), {{QStringLiteral("style"), m_style}});
    property.setText(tr("filter/artisticst"));
    // A preview carries "style" and "mode", a final run "style" alone.
    if (!final)
        property[QStringLiteral("mode")] = QStringLiteral("preview");
    return property;
}

void EditorPropertyArtisticST::loadActionProperty()
{
    // A property without "style" gives an empty string, which means no style.
    m_style = actionProperty().value(QStringLiteral("style")).toString();
    showStyle();
    // Without its model the page says so and offers no Apply; the preview shows the photo.
    noteMissingModel(QString::fromLatin1(FilterArtisticSTWorker::ModelPath));
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyArtisticST::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyArtisticST::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

// There are three outcomes: a picture that loads fills the button, an empty style shows "none",
// and a style whose picture fails to load leaves the button with neither picture nor text.
void EditorPropertyArtisticST::showStyle()
{
    // The chosen style's picture, or the page's title without one.
    QImage picture;
    if (!m_style.isEmpty()) {
        IMG::Image image;
        if (image.load(FilterArtisticSTWorker::styleImagePath(m_style), QSize(ButtonSide, ButtonSide), 0))
            picture = image.image();
    }
    if (picture.isNull()) {
        m_styleButton->setIconPixmap(QPixmap());
        m_styleButton->setText(m_style.isEmpty() ? tr("none") : QString());
        return;
    }
    m_styleButton->setText(QString());
    // In its own colours: setIconPixmap would tint the picture like a theme icon.
    const QPixmap pixmap =
        QPixmap::fromImage(picture.scaled(ButtonSide, ButtonSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_styleButton->setIconPixmaps(pixmap, pixmap, QSize(ButtonSide, ButtonSide));
}

void EditorPropertyArtisticST::openStylePanel()
{
    if (m_panel)
        return;
    auto* panel = new EditorArtisticSTPanel(window(), QMargins(), EditorPanel::Float);
    // An empty style is not passed on, because preparePanel falls back to an empty one by itself.
    if (!m_style.isEmpty())
        panel->setInitialActionProperty(buildActionProperty(false));
    m_panelImage = new EditorImageItem;
    m_panelImage->setImage(sourceImage());
    panel->setImageItem(m_panelImage);
    connect(panel, &EditorPanel::finished, this, &EditorPropertyArtisticST::onPanelFinished);
    // Set before showPanel, because onPanelFinished ignores a finish while m_panel is null.
    m_panel = panel;
    panel->showPanel();
}

void EditorPropertyArtisticST::onPanelFinished(bool accepted)
{
    EditorArtisticSTPanel* panel = m_panel;
    if (!panel)
        return;
    // Cleared first, so a second finished signal returns above. The item is detached before it is
    // deleted. The panel is the sender of the signal being handled, so it is deleted later, which
    // also keeps its action property readable below.
    m_panel = nullptr;
    panel->setImageItem(nullptr);
    panel->deleteLater();
    delete m_panelImage;
    m_panelImage = nullptr;
    if (!accepted)
        return;
    m_style = panel->actionProperty().value(QStringLiteral("style")).toString();
    showStyle();
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyArtisticST::onButtonClicked()
{
    // sender() tells the two buttons apart and is only set while a signal is being delivered. The
    // model check runs for apply alone, and when it reports a missing model nothing is applied.
    QObject* from = sender();
    if (from == cancelButton())
        closePage();
    else if (from == applyButton() && !noteMissingModel(QString::fromLatin1(FilterArtisticSTWorker::ModelPath)))
        // The preview ran at 256 x 256: apply always runs the full size, without "mode".
        apply(QImage());
}
