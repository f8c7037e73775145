/*
 * Offers the frame templates and the background fill for the panel's preview item. A click in the
 * list, or selectFrame, sends the file and the item's image rectangle to the generator, which
 * renders on its own thread. The picture comes back in onFrameGenerated and goes to the item from
 * there. Brush changes skip the generator and go straight to the item. The area below the list
 * switches with the current frame, depending on whether it has a background.
 */
#include "editor/decor/EditorFramePropWidget.h"

#include "common/pickers/CoBrushButton.h"
#include "common/shell/AppLog.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "editor/pageparts/DecorationResourceList.h"
#include "editor/decor/EditorFrameGenerator.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/decoration/EditorFrameEngine.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

EditorFramePropWidget::EditorFramePropWidget(EditorImageItem* item, QObject* view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_item(item)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const bool testing = isTestingMode();
    m_list = new CoImageListWidget(this);
    m_list->setItemSize(QSize(71, 71));
    m_list->setColumnCount(4);
    m_list->setTextVisible(testing);
    m_list->setCategoryHeaders(testing, true);
    m_list->setItemDelegate(new CoImageListFileItemDelegate(QStringList{QStringLiteral("-t.png")}));
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFramePropWidget::onFrameFileSelected);
    layout->addWidget(m_list, 1);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    m_stack = new QStackedWidget(this);
    m_backgroundPage = new QWidget(m_stack);
    auto* grid = new QGridLayout(m_backgroundPage);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    auto* backgroundLabel = new QLabel(tr("background"), m_backgroundPage);
    backgroundLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* opacityLabel = new QLabel(tr("bgopacity.ml"), m_backgroundPage);
    opacityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A translation that needs two lines gets the smaller font.
    if (opacityLabel->text().contains(QLatin1String("<br>")))
        opacityLabel->setProperty("_fontSize", QStringLiteral("small"));
    grid->addWidget(backgroundLabel, 0, 0);
    grid->addWidget(opacityLabel, 1, 0);
    m_brushButton = new CoBrushButton(m_backgroundPage);
    m_brushButton->setOpacityEnabled(true, 2);
    m_brushButton->setTransparentEnabled(true);
    m_brushButton->setTracking(true);
    // Set before brushChanged is connected, so showing the item's brush does not write it back.
    if (m_item)
        m_brushButton->setBrush(m_item->frameBrush());
    connect(m_brushButton, &CoBrushButton::brushChanged, this, &EditorFramePropWidget::onBrushChanged);
    grid->addWidget(m_brushButton, 0, 1, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 75);
    grid->setColumnMinimumWidth(3, 55);
    m_stack->addWidget(m_backgroundPage);
    // The empty page at index 1 takes the place of the brush controls for frames without a
    // background. It is also the starting page, as no frame is chosen yet.
    m_stack->addWidget(new QWidget(m_stack));
    m_stack->setCurrentIndex(1);
    layout->addWidget(m_stack);

    // Rendering is asynchronous, so every request returns before its picture exists.
    m_generator = new EditorFrameGenerator(this);
    connect(m_generator, &EditorFrameGenerator::generated, this, &EditorFramePropWidget::onFrameGenerated);
}

void EditorFramePropWidget::buildList()
{
    m_list->setItems(
        loadDecorationResourceList(QStringLiteral(":/res/frames"), QStringLiteral("*.frt"), isTestingMode()));
}

void EditorFramePropWidget::resetSelection()
{
    m_list->setSelectionCommitted(false);
}

QString EditorFramePropWidget::currentFrame() const
{
    return m_list->activeFilePath();
}

void EditorFramePropWidget::selectFrame(const QString& path)
{
    m_list->setCurrentFilePath(path);
    // Asks for the picture directly instead of relying on the list to report the change. Should
    // the same request come twice while it is being rendered, the generator does not render it
    // again.
    if (m_item)
        m_generator->process(path, m_item->imageRect());
    updateBackgroundPage();
}

void EditorFramePropWidget::syncFromItem()
{
    if (!m_item)
        return;
    // Only the controls are brought up to date here. No frame is rendered until a tab change or a
    // click asks for one.
    m_brushButton->setBrush(m_item->frameBrush());
    m_list->setCurrentFilePath(m_item->frameFile());
    updateBackgroundPage();
}

void EditorFramePropWidget::updateBackgroundPage()
{
    m_stack->setCurrentIndex(EditorFrameEngine::instance()->hasBackground(m_list->activeFilePath()) ? 0 : 1);
}

QSize EditorFramePropWidget::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // The list's own height is left out, so the page can be laid out lower than the full list
    // would ask for, but not below 128. With a hint of 500 and a list of 300 the result is 200;
    // with 350 and 300 it would be 50 and becomes 128.
    hint.setHeight(qMax(128, hint.height() - m_list->sizeHint().height()));
    return hint;
}

void EditorFramePropWidget::onFrameFileSelected(QString frameFile, bool doubleClick)
{
    if (m_item)
        m_generator->process(frameFile, m_item->imageRect());
    // The first step on the way out: the tabs pass the signal on, and the panel then accepts or,
    // if nothing changed, rejects.
    if (doubleClick)
        emit accepted();
    updateBackgroundPage();
}

void EditorFramePropWidget::onFrameGenerated(QString frameFile, QImage image, QVariantMap frameParameters)
{
    if (!m_item)
        return;
    // A frame that comes back after the user left the frame tab is dropped by the item.
    const QString listed = m_list->currentFilePath();
    // The list may already be ahead of the generator. If B is clicked while A is rendered, A's
    // picture is shown for now but B is recorded as the choice. The returned file counts only when
    // the list has no current entry.
    m_item->setSelectedFrameFile(listed.isEmpty() ? frameFile : listed);
    m_item->applyGeneratedFrame(frameFile, image, frameParameters);
}

void EditorFramePropWidget::onBrushChanged(CoBrush brush)
{
    if (m_item)
        m_item->setFrameBrush(brush);
}
