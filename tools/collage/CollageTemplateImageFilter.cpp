/*
 * Runs a region's photo through a chain of filter steps and stores the result in the region.
 * applyRegionFilter builds the step list, runNextStep submits one step to the processor, and
 * onProcessFinished takes the result and calls runNextStep again until the list is used up. The
 * region index, settings and mode travel inside each step's ActionProperty and come back with its
 * result, while the step list, position and film source are members, which is why one run at a
 * time is allowed.
 */
#include "tools/collage/CollageTemplateImageFilter.h"

#include "editor/film/FilterFilmWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/mask/FilterMaskWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "imageworker/ImagePointer.h"
#include "tools/collage/CollageTemplate.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// Looks the key up in the empty translation context; Qt returns the key itself when there is no
// translation.
QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

// These names serve both as keys in a region's filter settings and as step names, by which the
// worker is chosen and film results are recognised.
const char* const kColorName = "Color";
const char* const kFilmName = "Film";

} // namespace

CollageTemplateImageFilter::CollageTemplateImageFilter(QObject* parent)
    : QObject(parent)
    , m_processor(new FilterProcessor(this))
    , m_colorWorker(new FilterColorWorker)
    , m_filmWorker(new FilterFilmWorker)
{
    ActionProperty::registerMetaType();
    connect(m_processor, &FilterProcessor::progressChanged, this, &CollageTemplateImageFilter::onProgressChanged);
    connect(m_processor, &FilterProcessor::processFinished, this, &CollageTemplateImageFilter::onProcessFinished);

    struct Entry {
        const char* key;
        QVariantMap parameters;
    };
    const Entry entries[] = {
        {"filter/grayscale", {{"mode", "GrayScale"}}},
        {"filter/sepia", {{"mode", "Sepia"}}},
        {"filter/bandicoot", {{"mode", "Bandicoot"}}},
        {"filter/bw", {{"mode", "BlackAndWhite"}, {"contrast", 80}}},
        {"filter/negative", {{"mode", "Negative"}}},
    };
    for (const Entry& entry : entries) {
        QString label = text(entry.key);
        if (qstrcmp(entry.key, "filter/bw") == 0)
            label.replace(QLatin1String("&&"), QLatin1String("&"));
        auto* action = new QAction(label, this);
        // Each action carries a complete step as its data, which runNextStep reads back when the
        // action is in the list.
        action->setData(QVariant::fromValue(ActionProperty(QLatin1String(kColorName), entry.parameters)));
        m_colorFilterActions.append(action);
    }
    // These two have no data yet; applyRegionFilter fills them from the region's settings just
    // before use.
    m_adjustAction = new QAction(this);
    m_filmAction = new QAction(this);
}

CollageTemplateImageFilter::~CollageTemplateImageFilter()
{
    // A step still on the filter threads uses the workers.
    waitForRun();
    // The workers are created without a parent and are deleted by hand, while the processor is a
    // child of this object and goes later with its children.
    delete m_colorWorker;
    delete m_filmWorker;
}

void CollageTemplateImageFilter::waitForRun()
{
    if (m_inFlight > 0)
        m_processor->cancelAndDrain(this, m_inFlight);
    m_running = false;
    // The run's state is dropped after the drain, because a film result that still arrives may
    // need the source image.
    m_steps.clear();
    m_stepIndex = 0;
    m_stepSourceImage = QImage();
}

void CollageTemplateImageFilter::setCollageTemplate(CollageTemplate* collageTemplate)
{
    m_template = collageTemplate;
}

CollageTemplate* CollageTemplateImageFilter::collageTemplate() const
{
    return m_template.data();
}

// Two slopes meet at the neutral 6500: -100 gives 3000, 0 gives 6500 and 100 gives 15000.
int CollageTemplateImageFilter::temperatureOf(int setting)
{
    return setting < 0 ? setting * 35 + 6500 : setting * 85 + 6500;
}

// Collects up to three steps in a fixed order: colour filter, adjustments, film. A missing region
// or a run in progress makes it return without emitting a signal.
void CollageTemplateImageFilter::applyRegionFilter(int regionIndex, bool prepareFilm)
{
    CollageTemplateRegion* region = m_template ? m_template->region(regionIndex) : nullptr;
    if (!region || m_running)
        return;
    m_stepIndex = 0;
    m_steps.clear();
    const QVariantMap settings = region->holder.filterSettings();

    // The stored colour choice is an action pointer. It is merely compared with this object's own
    // actions, so a null or foreign pointer adds no step.
    QObject* color = settings.value(QLatin1String(kColorName)).value<QObject*>();
    for (QAction* action : m_colorFilterActions) {
        if (action == color)
            m_steps.append(action);
    }

    const int deepen = settings.value(QStringLiteral("Deepen")).toInt();
    const int brighten = settings.value(QStringLiteral("Brighten")).toInt();
    const int darken = settings.value(QStringLiteral("Darken")).toInt();
    const int temperature = settings.value(QStringLiteral("Temperature")).toInt();
    // With all four settings at zero the step is left out entirely. A Temperature of 20 alone is
    // enough to add it, with 8200 as its temperature.
    if (deepen != 0 || brighten != 0 || darken != 0 || temperature != 0) {
        const QVariantMap adjust = {{"mode", "Color"},
                                    {"overlay", deepen},
                                    {"screen", brighten},
                                    {"multiply", darken},
                                    {"temperature", temperatureOf(temperature)}};
        m_adjustAction->setData(QVariant::fromValue(ActionProperty(QLatin1String(kColorName), adjust)));
        m_steps.append(m_adjustAction);
    }

    if (!prepareFilm) {
        ActionProperty film = settings.value(QLatin1String(kFilmName)).value<ActionProperty>();
        if (!film.parameters().isEmpty()) {
            // The name is set here because runNextStep and onProcessFinished recognise the film
            // step by it.
            film.setName(QLatin1String(kFilmName));
            m_filmAction->setData(QVariant::fromValue(film));
            m_steps.append(m_filmAction);
        }
    }

    // Set before the signal, so a slot that asks for another run is refused. With an empty step
    // list the run ends inside this call, and the unfiltered image becomes the result.
    m_running = true;
    emit filterStarted(regionIndex);
    runNextStep(regionIndex, region->holder.image(), settings, prepareFilm);
}

// Submits the next step, or finishes the run when none is left.
void CollageTemplateImageFilter::runNextStep(int regionIndex, const QImage& image, const QVariantMap& settings,
                                             bool prepareFilm)
{
    if (m_stepIndex < m_steps.size()) {
        // This is a copy, so the run's private entries added below do not end up in the action's
        // own data.
        ActionProperty step = m_steps.at(m_stepIndex)->data().value<ActionProperty>();
        ++m_stepIndex;
        step.insert({{"_regionIndex", regionIndex}, {"_parameters", settings}, {"_prepareFilm", prepareFilm}});
        FilterWorker* worker = nullptr;
        if (step.name() == QLatin1String(kColorName)) {
            m_stepSourceImage = QImage();
            worker = m_colorWorker;
        } else {
            // Keeps the picture as it was before the film, which a film mask needs for blending
            // once the result is back.
            m_stepSourceImage = image;
            worker = m_filmWorker;
        }
        // Counted before the submission, so that the step is already included when its result
        // arrives.
        ++m_inFlight;
        m_processor->process(worker, image, step, 0, 0, 100);
        return;
    }
    // Cleared before the closing signals, so their slots can start a new run. In film preparation
    // the image is just handed out and the region stays unchanged.
    m_running = false;
    if (prepareFilm) {
        emit filmImagePrepared(image);
        emit filterFinished(regionIndex);
        return;
    }
    // The region is looked up again because the template may have been replaced or destroyed while
    // the steps ran; then the result is dropped, but filterFinished is still emitted.
    if (CollageTemplateRegion* region = m_template ? m_template->region(regionIndex) : nullptr) {
        region->holder.setFilterSettings(settings);
        // setWorkImage keeps the settings stored just above, even when a new image size makes it
        // reset the rest.
        region->holder.setWorkImage(image);
    }
    emit filterFinished(regionIndex);
}

void CollageTemplateImageFilter::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    if (m_inFlight > 0)
        --m_inFlight;
    QImage result = image;
    if (actionProperty.name() == QLatin1String(kFilmName)) {
        if (actionProperty.contains(QStringLiteral("_mask"))) {
            // The mask worker reads the source through this address; the image lives until the
            // blend below returns.
            const QVariantMap request = {
                {"parameters", actionProperty.value(QStringLiteral("_mask"))},
                {"sourceImagePtr", imagePointerVariant(&m_stepSourceImage)}};
            FilterMaskWorker mask;
            result = mask.applyMask(image, request);
        }
        // Releases the kept picture once the film step no longer needs it.
        m_stepSourceImage = QImage();
    }
    runNextStep(actionProperty.value(QStringLiteral("_regionIndex")).toInt(), result,
                actionProperty.value(QStringLiteral("_parameters")).toMap(),
                actionProperty.valueOr(QStringLiteral("_prepareFilm"), false).toBool());
}

void CollageTemplateImageFilter::onProgressChanged(int progress)
{
    const int n = m_steps.size();
    if (n == 0) {
        emit filterProgressChanged(progress);
        return;
    }
    const int k = m_stepIndex;
    // The position is advanced on submission, so k is the running step counted from one. In the
    // second of three steps at 50 percent, 50 + 200 - 100 = 150, and divided by 3 that reports 50
    // for the whole run.
    const int v = k <= 0 ? progress : progress + 100 * k - 100;
    emit filterProgressChanged(qBound(0, v / n, 100));
}
