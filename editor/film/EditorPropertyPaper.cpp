/*
 * Lays a chosen paper picture over the photo: the widgets' values are packed into one property,
 * handed to the base class's processImage and run with a worker the page owns. Loading the page
 * fills the paper list once, sets the start values with signals blocked and then asks for a single
 * run; later changes of the combo box or a slider each ask for another. Rows of the combo box
 * index m_papers directly, so both must keep the same order. Picking a paper also moves the base
 * slider to the level read from its file name.
 */
#include "editor/film/EditorPropertyPaper.h"

#include "common/pickers/WheelEventEater.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/film/FilterPaperWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The range is set before the caller connects valueChanged, so setting up a box cannot start a
// run.
CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, double low, double high)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setRange(low, high);
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

} // namespace

EditorPropertyPaper::EditorPropertyPaper(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterPaperWorker)
{
    setActionName(QStringLiteral("Paper"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    m_paper = new QComboBox(content);
    WheelEventEater::instance()->attachComboBox(m_paper);
    layout->addWidget(m_paper);
    m_amount = addBox(layout, content, tr("amount"), 1, 100);
    m_base = addBox(layout, content, tr("filter/base"), 0, 255);
    CoSliderBox::alignSpinBoxWidths({m_amount, m_base});

    connect(m_paper, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EditorPropertyPaper::onValueChanged);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPropertyPaper::onValueChanged);
    connect(m_base, &CoSliderBox::valueChanged, this, &EditorPropertyPaper::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Both buttons share one slot, which passes sender() on to tell them apart.
    if (applyButton()) {
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyPaper::onButtonClicked);
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyPaper::onButtonClicked);
    }
    setMaskEnabled(true);
}

EditorPropertyPaper::~EditorPropertyPaper()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyPaper::activate()
{
    EditorPropertyWidget::activate();
    // The paper's grain is drawn at the photo's own size.
    preparePreviewSource(false);
}

void EditorPropertyPaper::deactivate()
{
    // From here until another result is kept, previewResultImage() gives a null image.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// "Rough-Canvas-140.jpg" lists as "rough-canvas-140" with base 140, while "linen.png" has no dash
// and keeps 128.
PaperEntry EditorPropertyPaper::paperEntry(const QString& path)
{
    PaperEntry entry;
    entry.name = QFileInfo(path).completeBaseName().toLower();
    entry.path = path;
    const int dash = entry.name.lastIndexOf(QLatin1Char('-'));
    // A tail that is not a number gives 0 (toInt's answer on failure).
    if (dash >= 0)
        entry.base = entry.name.mid(dash + 1).toInt(nullptr, 10);
    return entry;
}

bool EditorPropertyPaper::listPapers()
{
    // The flag also covers an empty folder, which is not read again; false tells the caller not to
    // add the rows twice.
    if (m_listed || !m_papers.isEmpty())
        return false;
    m_listed = true;
    const QDir folder(toResourceUrl(QStringLiteral(":/res/overlay/paper")));
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files)
        m_papers.append(paperEntry(file.filePath()));
    // The comparison is by character, not by number: "paper-10" comes before "paper-2".
    std::sort(m_papers.begin(), m_papers.end(),
              [](const PaperEntry& a, const PaperEntry& b) { return a.name < b.name; });
    return true;
}

void EditorPropertyPaper::applyPaperBase()
{
    const int index = m_paper->currentIndex();
    if (index < 0 || index >= m_papers.size())
        return;
    // Blocked because both callers start a run themselves right after; the slider's signal would
    // add a second one.
    m_base->blockSignals(true);
    m_base->setValue(m_papers.at(index).base);
    m_base->blockSignals(false);
}

// The flag is ignored, so previews and the final run get the same values. Without a valid row the
// path is an empty string.
ActionProperty EditorPropertyPaper::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Paper"), QVariantMap());
    property.setText(tr("filter/paper"));
    const int index = m_paper->currentIndex();
    property.insert({{QStringLiteral("amount"), m_amount->value()},
                     {QStringLiteral("base"), m_base->value()},
                     {QStringLiteral("path"), index >= 0 && index < m_papers.size() ? m_papers.at(index).path
                                                                                     : QString()}});
    return property;
}

void EditorPropertyPaper::loadActionProperty()
{
    const bool filled = listPapers();
    m_amount->blockSignals(true);
    m_amount->setValue(20);
    m_amount->blockSignals(false);
    // Adding the first item to an empty combo box already changes its index, which would start a
    // run before the base is set.
    m_paper->blockSignals(true);
    if (filled) {
        for (const PaperEntry& entry : qAsConst(m_papers))
            m_paper->addItem(entry.name);
        m_paper->setMaxVisibleItems(m_paper->count());
    }
    m_paper->setCurrentIndex(0);
    m_paper->blockSignals(false);
    // The blocked index change did not reach onValueChanged, so the base is set by hand here.
    applyPaperBase();
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyPaper::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyPaper::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyPaper::onValueChanged()
{
    // A new paper brings its own neutral level.
    if (sender() == m_paper)
        applyPaperBase();
    // Built after the base has moved, so a new paper sends its path and its level in one run.
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyPaper::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
