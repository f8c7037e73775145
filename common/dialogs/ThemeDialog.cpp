/*
 * Shows one checkable tile per theme, and a click on a tile decides the dialog at once. The
 * constructor stores each theme's name on its tile, and onButtonClicked reads it back to apply the
 * theme.
 */
#include "common/dialogs/ThemeDialog.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

ThemeDialog::ThemeDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("theme/theme"));
    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size its tiles need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(12);

    auto* frame = new QFrame(this);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    const QList<ThemeInfo> themes = themeList();
    const QString current = currentTheme();
    for (int i = 0; i < themes.size(); ++i) {
        const QString name = themes.at(i).name;
        auto* tile = new CoIconButton(frame);
        tile->setCheckable(true);
        tile->setIconPosition(CoIconButton::iconTop);
        tile->setIconPixmaps(ResourcePicture::pixmap(themePathFor(name, QStringLiteral("theme.png"))), QPixmap(), QSize(128, 96));
        // Kept in a variable because translate gets a bare pointer into these bytes.
        const QByteArray key = (QStringLiteral("themename/") + name).toUtf8();
        tile->setText(QCoreApplication::translate("Themes", key.constData()));
        tile->setProperty("_theme", name);
        m_group->addButton(tile, i);
        // Three tiles a row: tile 4 goes to row 1, column 1.
        grid->addWidget(tile, i / 3, i % 3);
        // The first tile is checked in case no name matches; the exclusive group unchecks it when
        // the current theme's tile follows.
        if (i == 0 || name == current)
            tile->setChecked(true);
    }
    layout->addWidget(frame);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // buttonClicked comes from clicks only, so the setChecked calls above do not trigger the slot.
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &ThemeDialog::onButtonClicked);
}

void ThemeDialog::onButtonClicked(QAbstractButton* button)
{
    const QString name = button->property("_theme").toString();
    // The theme in use changes nothing, so it must not lead to a restart.
    if (name == currentTheme()) {
        reject();
        return;
    }
    if (setTheme(name))
        accept();
    else
        reject();
}
