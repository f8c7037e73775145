/*
 * Keeps one width and one height in step across three unit tabs, with the text of the two pixel
 * boxes as the master copy. An edit reaches a slot, becomes whole pixels, is written to the other
 * fields of its side and, under an aspect lock, to the opposite side; then sizeChanged goes out
 * once. Fields are written with their signals blocked, so one edit does not set off another. The
 * maximum size belongs before the first setPixelSize, because the spin boxes clamp to ranges that
 * updateRanges derives from that maximum and the resolution.
 */
#include "common/widgets/ImageSizeWidget.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/DpiComboBox.h"
#include "common/widgets/StandardPixelSizes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("ImageSizeWidget", key);
}

// The validator starts at 1..1 and belongs to the box; updateRanges finds it there and widens it.
// setEditable has to come first, because a combo box keeps its validator in its line edit.
QComboBox* newPixelBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setValidator(new QIntValidator(1, 1, box));
    for (int size : standardPixelSizes())
        box->addItem(QString::number(size));
    box->setMaxVisibleItems(22);
    // Adding the first entry made it current; -1 leaves the box blank.
    box->setCurrentIndex(-1);
    return box;
}

QDoubleSpinBox* newSpinBox(int decimals, QWidget* parent)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setDecimals(decimals);
    return spin;
}

// Gives 0 for blank or non-numeric text and does not check the range.
int textToInt(const QComboBox* box)
{
    return box->currentText().toInt();
}

// The editors arrive as children of another widget; adding them to the grid makes them children of
// the page.
QWidget* newPage(const QString& suffix, QWidget* widthEditor, QWidget* heightEditor, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(text("width") + suffix, page), 0, 0);
    grid->addWidget(widthEditor, 0, 1);
    grid->addWidget(new QLabel(text("height") + suffix, page), 1, 0);
    grid->addWidget(heightEditor, 1, 1);
    return page;
}

} // namespace

ImageSizeWidget::ImageSizeWidget(QWidget* parent)
    : QWidget(parent)
{
    m_tabs = new CoTabWidget(0, this);
    m_widthPx = newPixelBox(this);
    m_heightPx = newPixelBox(this);
    m_widthIn = newSpinBox(3, this);
    m_heightIn = newSpinBox(3, this);
    m_widthCm = newSpinBox(2, this);
    m_heightCm = newSpinBox(2, this);
    m_resolutionLabel = new QLabel(text("resize/resolution"), this);
    m_dpiBox = new DpiComboBox(true, this);
    // Has to precede updateRanges below, which divides by the resolution.
    m_dpiBox->setDpi(300);
    m_dpiBox->setMaxVisibleItems(25);

    m_tabs->addTab(Pixels, text("resize/pixelspx"), newPage(QStringLiteral(" (px)"), m_widthPx, m_heightPx, this));
    const QString inches = QStringLiteral(" (") + text("resize/in") + QStringLiteral(")");
    m_tabs->addTab(Inches, text("resize/inchesin"), newPage(inches, m_widthIn, m_heightIn, this));
    m_tabs->addTab(Centimetres, text("resize/cm"), newPage(QStringLiteral(" (cm)"), m_widthCm, m_heightCm, this));
    m_tabs->appendTabStyleSheet(-1, QStringLiteral("text-align: center;"));
    m_tabs->setFramed(false);
    m_tabs->setCurrentId(Pixels, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    auto* resolution = new QHBoxLayout;
    resolution->setContentsMargins(0, 0, 0, 0);
    // An explicit minimum of 1 overrides the minimum size hints, so the equal stretch can halve
    // even a narrow row.
    m_resolutionLabel->setMinimumWidth(1);
    m_dpiBox->setMinimumWidth(1);
    resolution->addWidget(m_resolutionLabel, 1);
    resolution->addWidget(m_dpiBox, 1);
    layout->addLayout(resolution);

    WheelEventEater* eater = WheelEventEater::instance();
    eater->attachComboBox(m_widthPx);
    eater->attachComboBox(m_heightPx);
    eater->attachComboBox(m_dpiBox);
    for (QDoubleSpinBox* spin : {m_widthIn, m_heightIn, m_widthCm, m_heightCm})
        eater->attachWidget(spin);

    updateRanges();
    // The resolution only matters for inches and centimetres.
    onStackCurrentChanged(Pixels);

    // Connected last, so the setup above runs none of these slots; that is why
    // onStackCurrentChanged is called by hand.
    connect(m_tabs, &CoTabWidget::valueChanged, this, &ImageSizeWidget::onStackCurrentChanged);
    connect(m_widthPx, &QComboBox::editTextChanged, this, &ImageSizeWidget::onComboBoxTextChanged);
    connect(m_heightPx, &QComboBox::editTextChanged, this, &ImageSizeWidget::onComboBoxTextChanged);
    for (QDoubleSpinBox* spin : {m_widthIn, m_heightIn, m_widthCm, m_heightCm})
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &ImageSizeWidget::onSpinBoxValueChanged);
    connect(m_dpiBox, &DpiComboBox::dpiChanged, this, &ImageSizeWidget::onDpiChanged);
}

void ImageSizeWidget::setMaximumPixelSize(int width, int height)
{
    m_maximumSize = QSize(width, height);
    updateRanges();
}

// Switching the lock on keeps the current width and recomputes the height from it, without
// emitting sizeChanged.
void ImageSizeWidget::setAspectSize(int width, int height)
{
    m_aspectSize = QSize(width, height);
    if (aspectLocked())
        syncHeightFromWidth(textToInt(m_widthPx));
}

// Emits sizeChanged even when the numbers are the same as before.
void ImageSizeWidget::setPixelSize(int width, int height)
{
    setWidthFields(width, -1);
    setHeightFields(height, -1);
    emitSizeChanged();
}

QSize ImageSizeWidget::pixelSize() const
{
    return QSize(textToInt(m_widthPx), textToInt(m_heightPx));
}

void ImageSizeWidget::setDpi(int dpi)
{
    m_dpiBox->setDpi(dpi);
}

int ImageSizeWidget::dpi() const
{
    return m_dpiBox->dpi();
}

int ImageSizeWidget::unit() const
{
    return m_tabs->currentId();
}

void ImageSizeWidget::setUnit(int unit)
{
    m_tabs->setCurrentId(unit);
}

// Disabling the box does not clear it: its resolution still feeds the inch and centimetre fields
// on the other tabs.
void ImageSizeWidget::onStackCurrentChanged(int index)
{
    const bool enabled = index != Pixels;
    m_resolutionLabel->setEnabled(enabled);
    m_dpiBox->setEnabled(enabled);
}

// Relies on sender() to tell width from height, so it does nothing when called directly.
void ImageSizeWidget::onComboBoxTextChanged(const QString& value)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box || !box->validator())
        return;
    // validate takes a non-const string, hence the copy. Text that is not yet acceptable, such as
    // a blank box or a number above the maximum, leaves the other fields alone and emits nothing.
    QString copy = value;
    int pos = 0;
    if (box->validator()->validate(copy, pos) != QValidator::Acceptable)
        return;
    const int v = copy.toInt();
    if (box == m_widthPx) {
        setWidthFields(v, Pixels);
        if (aspectLocked())
            syncHeightFromWidth(v);
    } else {
        setHeightFields(v, Pixels);
        if (aspectLocked())
            syncWidthFromHeight(v);
    }
    emitSizeChanged();
}

// A new resolution keeps the pixels and changes the physical size: 3000 px is 10 in at 300 dpi and
// 20 in at 150.
void ImageSizeWidget::onDpiChanged(int)
{
    // Ranges go first; otherwise setValue would clamp the new lengths to the limits of the old
    // resolution.
    updateRanges();
    setWidthFields(textToInt(m_widthPx), Pixels);
    if (aspectLocked())
        syncHeightFromWidth(textToInt(m_widthPx));
    else
        setHeightFields(textToInt(m_heightPx), Pixels);
    emitSizeChanged();
}

// Serves all four spin boxes. The typed length is left alone while the others follow the rounded
// pixels: 2.5 in at 300 dpi gives 750 px, and 750 px gives 6.35 cm.
void ImageSizeWidget::onSpinBoxValueChanged(double value)
{
    QObject* s = sender();
    const int d = std::max(1, dpi());
    const bool inches = s == m_widthIn || s == m_heightIn;
    const int v = inches ? qRound(value * d) : cmToPixels(value);
    const int source = inches ? Inches : Centimetres;
    if (s == m_widthIn || s == m_widthCm) {
        setWidthFields(v, source);
        if (aspectLocked())
            syncHeightFromWidth(v);
    } else {
        setHeightFields(v, source);
        if (aspectLocked())
            syncWidthFromHeight(v);
    }
    emitSizeChanged();
}

void ImageSizeWidget::setWidthFields(int pixels, int source)
{
    setSideFields(m_widthPx, m_widthIn, m_widthCm, pixels, source);
}

void ImageSizeWidget::setHeightFields(int pixels, int source)
{
    setSideFields(m_heightPx, m_heightIn, m_heightCm, pixels, source);
}

// The blockers stop these writes from re-entering the slots. setValue rounds to the decimals of
// the spin box and clamps to its range: 1000 px at 300 dpi shows as 3.333 in and 8.47 cm. The
// pixel text is written without a range check.
void ImageSizeWidget::setSideFields(QComboBox* px, QDoubleSpinBox* in, QDoubleSpinBox* cm, int pixels, int source)
{
    // A resolution of 0 (the none entry) cannot convert; treat it as one dot per inch.
    const double d = std::max(1, dpi());
    if (source != Pixels) {
        const QSignalBlocker blocker(px);
        px->setEditText(QString::number(pixels));
    }
    if (source != Inches) {
        const QSignalBlocker blocker(in);
        in->setValue(pixels / d);
    }
    if (source != Centimetres) {
        const QSignalBlocker blocker(cm);
        cm->setValue(pixels * 2.54 / d);
    }
}

// Call only while aspectLocked() holds, which keeps the divisor above 0. For an aspect of 4000 x
// 3000, width 1000 gives 3000 * 1000 / 4000 = 750. Going through double avoids int overflow in the
// product.
void ImageSizeWidget::syncHeightFromWidth(int width)
{
    const int h = qRound(double(m_aspectSize.height()) * width / m_aspectSize.width());
    setHeightFields(h, -1);
}

// Mirror of syncHeightFromWidth: with 4000 x 3000, height 600 gives width 800.
void ImageSizeWidget::syncWidthFromHeight(int height)
{
    const int w = qRound(double(m_aspectSize.width()) * height / m_aspectSize.height());
    setWidthFields(w, -1);
}

void ImageSizeWidget::updateRanges()
{
    const int W = std::max(m_maximumSize.width(), 1);
    const int H = std::max(m_maximumSize.height(), 1);
    const double d = std::max(1, dpi());
    const QSignalBlocker blocker(this);
    for (QComboBox* box : {m_widthPx, m_heightPx}) {
        // validator() returns a const pointer, so changing the range in place needs the cast.
        if (auto* validator = qobject_cast<const QIntValidator*>(box->validator()))
            const_cast<QIntValidator*>(validator)->setRange(1, box == m_widthPx ? W : H);
    }
    // setRange may clamp the current value and emit valueChanged, which would recompute the pixels
    // from the clamped length.
    const QSignalBlocker b1(m_widthIn), b2(m_heightIn), b3(m_widthCm), b4(m_heightCm);
    m_widthIn->setRange(1 / d, W / d);
    m_heightIn->setRange(1 / d, H / d);
    m_widthCm->setRange(2.54 / d, W * 2.54 / d);
    m_heightCm->setRange(2.54 / d, H * 2.54 / d);
}

// 10 cm at 300 dpi is 300 * 10 / 2.54 = 1181.1, so 1181 pixels.
int ImageSizeWidget::cmToPixels(double cm) const
{
    return qRound(std::max(1, dpi()) * cm / 2.54);
}

void ImageSizeWidget::emitSizeChanged()
{
    emit sizeChanged(textToInt(m_widthPx), textToInt(m_heightPx));
}
