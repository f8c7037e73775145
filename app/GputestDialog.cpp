#include "app/GputestDialog.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Resources.h"
#include "editor/workers/FilterLensblurWorker.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterBloomWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/GpuDevice.h"
#include "editor/workers/FilterHDRWorker.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {
constexpr int testSize = 6000;
constexpr int cropSize = 100;
} // namespace

GputestDialog::GputestDialog(QWidget* parent)
    : CoDialog(parent)
    , m_processor(new FilterProcessor(this))
    , m_progress(new QProgressBar(this))
{
    connect(m_processor, &FilterProcessor::progressChanged, this, &GputestDialog::onProgressChanged);
    connect(m_processor, &FilterProcessor::processFinished, this, &GputestDialog::onProcessFinished);

    setWindowTitle(tr("status/verifying") + QStringLiteral("..."));
    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_progress->setMinimumWidth(320);
    layout->addWidget(m_progress, 0, 0);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons, 1, 0);
    connect(buttons, &QDialogButtonBox::rejected, this, &GputestDialog::reject);

    m_workers.insert(QStringLiteral("0"), new FilterHDRWorker);
    m_workers.insert(QStringLiteral("2"), new FilterLensblurWorker);
    m_workers.insert(QStringLiteral("3"), new FilterBloomWorker);
    m_workers.insert(QStringLiteral("4"), new FilterSimpleWorker(QStringLiteral("MotionBlur")));
    setModal(true);
}

GputestDialog::~GputestDialog() = default;

QImage GputestDialog::testTile()
{
    QImage tile(512, 512, QImage::Format_ARGB32_Premultiplied);
    auto* p = reinterpret_cast<quint32*>(tile.bits());
    const auto level = [](int v) { return int(v * 4.0476190476190474); };
    for (int b = 0; b < 64; ++b) {
        for (int g = 0; g < 64; ++g) {
            for (int r = 0; r < 64; ++r) {
                const int a = int(((r + g + b) % 256) * 64.0 / 255.0 + 192.0);
                *p++ = qRgba(std::min(level(r), a), std::min(level(g), a), std::min(level(b), a), a);
            }
        }
    }
    return tile;
}

QImage GputestDialog::testImage()
{
    const QImage tile = testTile();
    QImage image(testSize, testSize, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    for (int y = 0; y < testSize; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(tile.constScanLine(y % 512));
        auto* out = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < testSize; x += 512)
            std::memcpy(out + x, row, sizeof(quint32) * size_t(std::min(512, testSize - x)));
    }
    return image;
}

ActionProperty GputestDialog::stepProperty(int step)
{
    const QString name = QString::number(step);
    switch (step) {
    case 0:
        return ActionProperty(name, {{QStringLiteral("amount"), 50}, {QStringLiteral("radius"), 50}});
    case 1:
        return ActionProperty(name, {{QStringLiteral("amount"), 50},
                                     {QStringLiteral("dehaze_shadow"), 0},
                                     {QStringLiteral("tolerance"), 40}});
    case 2:
        return ActionProperty(name, {{QStringLiteral("radius"), 5.0}});
    case 3:
        return ActionProperty(name, {{QStringLiteral("blendMode"), ColorUtil::blendModeName(ColorUtil::Screen)},
                                     {QStringLiteral("alpha"), 50},
                                     {QStringLiteral("radius"), 50},
                                     {QStringLiteral("contrast"), 50}});
    case 4:
        return ActionProperty(name, {{QStringLiteral("amount"), 80}, {QStringLiteral("angle"), 0}});
    default:
        return ActionProperty(name, QVariantMap());
    }
}

bool GputestDialog::matchesReference(const QImage& crop, const QImage& reference)
{
    if (crop.isNull() || reference.isNull() || crop.size() != reference.size())
        return false;
    const QImage a = crop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const size_t rowBytes = size_t(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
            return false;
    }
    return true;
}

void GputestDialog::fail()
{
    QMessageBox box(QMessageBox::NoIcon, QString(), tr("gpu/gpuerror"), QMessageBox::Ok, this,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.exec();
    QDialog::reject();
}

void GputestDialog::runStep(int step, const QImage& source, int from, int to)
{
    m_processor->process(m_workers.worker(QString::number(step)), source, stepProperty(step), 0, from, to);
}

void GputestDialog::showEvent(QShowEvent* event)
{
    CoDialog::showEvent(event);
    // A dialog shown again (after a minimise) does not start a second run.
    if (m_started)
        return;
    m_started = true;
    // Started from the event loop: a failure that closes the dialog inside exec()'s show() would
    // leave exec() waiting for ever.
    QTimer::singleShot(0, this, &GputestDialog::start);
}

void GputestDialog::start()
{
    if (!isGpuAvailable()) {
        fail();
        return;
    }
    m_testImage = testImage();
    setResult(QDialog::Accepted);
    runStep(0, m_testImage, 0, int(100.0 / m_workers.count()));
}

void GputestDialog::reject()
{
    // The running step goes on; the dialog closes when it reports back.
    setResult(QDialog::Rejected);
}

void GputestDialog::onProgressChanged(int progress)
{
    m_progress->setValue(progress);
}

void GputestDialog::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    if (result() == QDialog::Rejected) {
        QDialog::reject();
        return;
    }
    const int d = actionProperty.name().toInt();
    const int c = m_workers.count();
    if (d < c - 1) {
        const int from = int(100.0 / c * (d + 1));
        m_progress->setValue(from);
        runStep(d + 1, image, from, int(100.0 / c * (d + 2)));
        return;
    }
    m_testImage = QImage();
    const QImage lt = image.copy(0, 0, cropSize, cropSize);
    const QImage rb = image.copy(testSize - cropSize - 1, testSize - cropSize - 1, cropSize, cropSize);
    if (!m_saveFolder.isEmpty()) {
        lt.save(m_saveFolder + QStringLiteral("/gputestlt.png"), "PNG", 100);
        rb.save(m_saveFolder + QStringLiteral("/gputestrb.png"), "PNG", 100);
        m_progress->setValue(100);
        accept();
        return;
    }
    const QImage refLt = ResourcePicture::image(toResourceUrl(QStringLiteral(":/res/img/gputestlt.png")));
    const QImage refRb = ResourcePicture::image(toResourceUrl(QStringLiteral(":/res/img/gputestrb.png")));
    if (!matchesReference(lt, refLt) || !matchesReference(rb, refRb)) {
        fail();
        return;
    }
    m_progress->setValue(100);
    accept();
}
