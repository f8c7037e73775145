/*
 * Shows the current colour as swatch and texts, and remembers it in the configuration store. Both
 * the stored value and a colour picked from the screen go through setColor(), which updates the
 * widgets and saves. The constructor therefore creates the labels before calling it.
 */
#include "tools/tabs/ColorPickerDialog.h"

#include "common/pickers/CoColorPicker.h"
#include "common/shell/CoConfigStore.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
const char* const kColorKey = "ColorPicker/LastColor";
} // namespace

ColorPickerDialog::ColorPickerDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("colorpicker/title"));
    auto* layout = new QGridLayout(this);
    m_swatch = new QLabel(this);
    m_swatch->setFixedSize(64, 64);
    layout->addWidget(m_swatch, 0, 0, 2, 1);
    m_hex = new QLabel(this);
    m_hex->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_hex, 0, 1);
    m_rgb = new QLabel(this);
    m_rgb->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_rgb, 1, 1);
    m_pick = new QPushButton(tr("colorpicker/title"), this);
    m_pick->setObjectName(QStringLiteral("pick"));
    layout->addWidget(m_pick, 2, 0);
    m_copy = new QPushButton(tr("filecopy/copy"), this);
    m_copy->setObjectName(QStringLiteral("copy"));
    m_copy->setToolTip(tr("colorpicker/copytooltip"));
    layout->addWidget(m_copy, 2, 1);
    connect(m_pick, &QPushButton::clicked, this, &ColorPickerDialog::pick);
    connect(m_copy, &QPushButton::clicked, this, &ColorPickerDialog::copy);
    // Text that does not parse as a colour falls back to white, and setColor() writes that back to
    // the store.
    const QColor stored(CoConfigStore::value(kColorKey, QStringLiteral("#ffffff")).toString());
    setColor(stored.isValid() ? stored : QColor(Qt::white));
}

void ColorPickerDialog::pick()
{
    if (!m_picker) {
        // Created on the first pick and reused. It has no parent, so the destroyed connection
        // below disposes of it; clearing WA_DeleteOnClose keeps the pointer valid after a close.
        m_picker = new CoColorPicker(nullptr);
        m_picker->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_picker, &CoColorPicker::picked, this, &ColorPickerDialog::setColor);
        connect(m_picker, &CoColorPicker::closed, this, [this] {
            show();
            raise();
        });
        connect(this, &QObject::destroyed, m_picker, &QObject::deleteLater);
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* here = screen() ? screen() : QGuiApplication::primaryScreen();
    // indexOf gives -1 for a screen not in the list, which becomes 0, the first screen.
    m_picker->setScreen(std::max(0, int(screens.indexOf(here))));
    m_picker->show();
}

void ColorPickerDialog::setColor(const QColor& color)
{
    // An invalid colour leaves the display and the stored value as they were.
    if (!color.isValid())
        return;
    m_color = color.toRgb();
    // Opaque RGB keeps the texts in step: 255, 128, 0 shows as #FF8000 and is stored as #ff8000.
    m_color.setAlpha(255);
    m_swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(m_color.name()));
    m_hex->setText(m_color.name().toUpper());
    m_rgb->setText(QStringLiteral("RGB %1, %2, %3").arg(m_color.red()).arg(m_color.green()).arg(m_color.blue()));
    CoConfigStore::setValue(kColorKey, m_color.name());
}

void ColorPickerDialog::copy()
{
    QApplication::clipboard()->setText(m_color.name().toUpper());
}
