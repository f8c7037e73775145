/*
 * Asks for the width, height and background of a new picture and paints that picture on request.
 * The constructor fills the controls from the stored settings and the destructor writes them back,
 * so the values carry over to the next dialog. Presets are read from a text resource when their
 * button is clicked, parsed into labelled sizes and copied from the chosen menu entry into the
 * spin boxes. createImage() reads the controls directly, so it has to be called while the dialog
 * still exists.
 */
#include "editor/shell/dialogs/EditorCreateNewDialog.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/fs/RegularFile.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextStream>

namespace {

// Used for both reading and writing; a changed key would leave earlier stored values unread.
const QString kSettingsKey = QStringLiteral("Editor/New");
// These limits serve the spin boxes and the preset parser alike, so a size accepted from the
// preset file is not clamped later. The minimum must stay above 0, because 0 is what unreadable
// numbers turn into.
constexpr int kMinSize = 1;
constexpr int kMaxSize = 5000;

// Returned as text because stored brushes are text too: the fallback then takes the same
// fromString() path as a saved value.
QString defaultBrushText()
{
    return CoBrush(QColor(255, 255, 255), QString(), 255).toString();
}

bool inRange(int value)
{
    return value >= kMinSize && value <= kMaxSize;
}

} // namespace

EditorCreateNewDialog::EditorCreateNewDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("editor/new"));
    auto* grid = new QGridLayout(this);
    m_presets = new QPushButton(tr("presets"), this);
    grid->addWidget(m_presets, 0, 1, Qt::AlignRight);
    connect(m_presets, &QPushButton::clicked, this, &EditorCreateNewDialog::onButtonClicked);

    m_width = new QSpinBox(this);
    m_height = new QSpinBox(this);
    for (QSpinBox* box : {m_width, m_height}) {
        box->setRange(kMinSize, kMaxSize);
        WheelEventEater::instance()->attachWidget(box);
    }
    grid->addWidget(new QLabel(tr("width") + QStringLiteral(" (px)"), this), 1, 0);
    grid->addWidget(m_width, 1, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(tr("height") + QStringLiteral(" (px)"), this), 2, 0);
    grid->addWidget(m_height, 2, 1, Qt::AlignRight);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    grid->addWidget(separator, 3, 0, 1, 2);

    auto* fillGrid = new QGridLayout;
    fillGrid->addWidget(new QLabel(tr("background"), this), 0, 0);
    auto* opacityLabel = new QLabel(tr("bgopacity.ml"), this);
    // Depends on the translation: the smaller font is requested only where the translated text
    // contains a line break.
    if (opacityLabel->text().contains(QLatin1String("<br>")))
        opacityLabel->setProperty("_fontSize", QStringLiteral("small"));
    fillGrid->addWidget(opacityLabel, 1, 0);
    m_fill = new CoBrushButton(this);
    m_fill->setOpacityEnabled(true, 2);
    m_fill->setTransparentEnabled(true);
    m_fill->setOpacityControlsEnabled(true);
    m_fill->setTracking(true);
    connect(m_fill, &CoBrushButton::colorPickerStarted, this, &QWidget::hide);
    connect(m_fill, &CoBrushButton::colorPickerFinished, this, &QWidget::show);
    fillGrid->addWidget(m_fill, 0, 1, 2, 1, Qt::AlignRight);
    grid->addLayout(fillGrid, 4, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 5, 0, 1, 2);

    // With nothing stored, this gives 800 x 800 and the default brush.
    const QVariantMap stored = CoConfigStore::mapValue(kSettingsKey, QVariantMap());
    // The spin boxes clamp what is out of range; text that is no number reads as 0.
    m_width->setValue(stored.value(QStringLiteral("width"), 800).toInt());
    m_height->setValue(stored.value(QStringLiteral("height"), 800).toInt());
    CoBrush brush;
    brush.fromString(stored.value(QStringLiteral("backgroundBrush"), defaultBrushText()).toString());
    m_fill->setBrush(brush);
}

// Runs however the dialog was closed, so sizes entered before Cancel are kept as well. The child
// widgets are still alive here, since the base class deletes them after this body.
EditorCreateNewDialog::~EditorCreateNewDialog()
{
    CoConfigStore::setMapValue(kSettingsKey, {{QStringLiteral("width"), m_width->value()},
                                              {QStringLiteral("height"), m_height->value()},
                                              {QStringLiteral("backgroundBrush"), m_fill->brush().toString()}});
}

QString EditorCreateNewDialog::presetsPath()
{
    return toResourceUrl(QStringLiteral(":/res/data/imagesize.ini"));
}

// Reads lines of the form width,height=label. "800,600=Web" gives the label Web with 800 x 600,
// and "800,600=" gets the label "800 x 600". Blank lines, lines starting with # or ; and malformed
// lines are dropped without a message.
QList<ImageSizePreset> EditorCreateNewDialog::parsePresets(const QString& text)
{
    QList<ImageSizePreset> presets;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        // Splits at the first equals sign, so a label may contain more of them. A line without
        // one, or with nothing before it, is skipped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // The file spells a tab as a backslash and a t. With a real tab in its text, a menu entry
        // shows the part after it in the shortcut column.
        value.replace(QLatin1String("\\t"), QLatin1String("\t"));
        // Empty parts are kept so that a stray comma counts: ",800,600" has three parts and is
        // rejected, where skipping empty ones would let it pass as 800 x 600.
        const QStringList parts = key.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (key.isEmpty() || parts.size() != 2)
            continue;
        const int w = parts.at(0).trimmed().toInt(nullptr, 10);
        const int h = parts.at(1).trimmed().toInt(nullptr, 10);
        if (inRange(w) && inRange(h)) {
            presets.append({value.isEmpty() ? QStringLiteral("%1 x %2").arg(w).arg(h) : value, w, h});
        } else if (value == QLatin1String("separator")) {
            // Reached by a line such as "0,0=separator", whose numbers are out of range.
            // showPresetMenu() recognises the entry by its label and does not use its size.
            presets.append({value, 0, 0});
        }
    }
    return presets;
}

void EditorCreateNewDialog::onButtonClicked()
{
    if (sender() == m_presets)
        showPresetMenu();
}

void EditorCreateNewDialog::showPresetMenu()
{
    // The file is read anew on each click. A null result or an empty list ends the call with no
    // menu and the spin boxes unchanged.
    const QByteArray bytes = RegularFile::read(presetsPath(), 1 << 20, false);
    if (bytes.isNull())
        return;
    QTextStream stream(bytes);
    // Must come before readAll(); otherwise the text would be decoded with the system's default
    // codec.
    stream.setCodec("UTF-8");
    const QList<ImageSizePreset> presets = parsePresets(stream.readAll());
    if (presets.isEmpty())
        return;
    QMenu menu(this);
    for (const ImageSizePreset& preset : presets) {
        if (preset.label == QLatin1String("separator"))
            menu.addSeparator();
        else
            menu.addAction(preset.label)->setData(QSize(preset.width, preset.height));
    }
    // Centres the menu under the button, so it has to be filled before its size is asked for. With
    // a button 100 wide and a menu 160 wide, the offset is -30 and the menu starts 30 pixels left
    // of the button.
    const QPoint at = m_presets->mapToGlobal(
        QPoint((m_presets->width() - menu.sizeHint().width()) / 2, m_presets->height()));
    // Blocks until the menu closes and returns null if it was dismissed. The action belongs to the
    // local menu, so its size is read before this function returns.
    QAction* chosen = menu.exec(at);
    if (!chosen)
        return;
    const QSize size = chosen->data().toSize();
    m_width->setValue(size.width());
    m_height->setValue(size.height());
}

IMG::Image EditorCreateNewDialog::createImage() const
{
    const int w = m_width->value();
    const int h = m_height->value();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    IMG::Image result;
    // The allocation can fail: 5000 x 5000 at 4 bytes a pixel takes 100,000,000 bytes. The caller
    // then gets a default-constructed result.
    if (image.isNull())
        return result;
    // New image memory is uninitialised. Clearing it to transparent matters because a translucent
    // brush blends with what lies beneath.
    image.fill(0);
    CoBrush brush = m_fill->brush();
    {
        // The inner block destroys the painter, so painting has ended before the image is passed
        // on.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setOpacity(brush.opacity() / 255.0);
        QBrush fill = brush.toQBrush(QSizeF(w, h), QSizeF());
        // Applies the brush's own transform first, then moves its origin to the middle of the
        // picture. The halves are whole numbers: a width of 801 shifts by 400.
        fill.setTransform(fill.transform() * QTransform::fromTranslate(w / 2, h / 2));
        painter.fillRect(QRect(0, 0, w, h), fill);
    }
    result.setImage(image);
    return result;
}
