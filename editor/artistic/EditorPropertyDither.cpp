/*
 * Runs one fixed dither method on the source image and offers the result for applying. With no
 * controls to change, loadActionProperty() is the only place here that asks for a run. The
 * processor gets the worker through startProcessing(), and processFinished() passes the image on
 * to be kept in m_result for the buttons.
 */
#include "editor/artistic/EditorPropertyDither.h"

#include "common/widgets/CoIconButton.h"
#include "editor/artistic/FilterDitherWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/area/EditorArea.h"

#include <QCoreApplication>

namespace {

// Sierra Lite, the one method the page offers.
constexpr int PageDitherType = 10;

} // namespace

EditorPropertyDither::EditorPropertyDither(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterDitherWorker)
{
    setActionName(QStringLiteral("Dither"));
    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyDither::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyDither::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyDither::~EditorPropertyDither()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyDither::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyDither::deactivate()
{
    // Drops the page's reference to the image, so previewResultImage() returns a null image until
    // another run finishes.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyDither::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Dither"), {{QStringLiteral("ditherType"), PageDitherType}});
    property.setText(QCoreApplication::translate("", "filter/dither"));
    return property;
}

// Reads nothing from a stored action: the method is fixed, so a freshly built property is already
// complete.
void EditorPropertyDither::loadActionProperty()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyDither::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyDither::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    // m_result goes along as the destination, and this is the one place where it can receive an
    // image.
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyDither::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
