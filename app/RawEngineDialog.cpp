/*
 * Lets the user pick a raw engine, keeping the choice in m_ownEngine while the dialog is open. The
 * constructor seeds that flag and the tone curve box from the settings store, and a click on a
 * radio button updates the flag and refreshes the controls that depend on it. Closing the dialog
 * writes nothing by itself: the caller has to call saveSettings() after an accepted result.
 */
#include "app/RawEngineDialog.h"

#include "common/shell/CoConfigStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString systemKey = QStringLiteral("System/RawEngineSystem");
const QString toneCurveKey = QStringLiteral("System/RawToneCurve");
} // namespace

// The store holds "use the system engine", the inverse of m_ownEngine. With nothing stored the
// value reads as true, so m_ownEngine starts false and the system radio is checked.
RawEngineDialog::RawEngineDialog(QWidget* parent)
    : CoDialog(parent)
    , m_ownEngine(!CoConfigStore::value(systemKey, true).toBool())
    , m_group(new QButtonGroup(this))
{
    setWindowTitle(tr("raw/rawenginetitle"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(6);

    auto* title = new QLabel(tr("raw/rawengine") + QStringLiteral(":"), this);
    title->setMinimumWidth(360);
    layout->addWidget(title);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(11, 0, 0, 0);
    layout->addLayout(inner);
    m_systemRadio =
            new QRadioButton(tr("raw/systemengine") + QStringLiteral(" (") + tr("default") + QStringLiteral(")"), this);
    m_ownRadio = new QRadioButton(tr("raw/duskmeadowengine"), this);
    m_toneCurve = new QCheckBox(tr("raw/applytonecurve"), this);
    m_toneCurve->setChecked(CoConfigStore::value(toneCurveKey, true).toBool());
    inner->addWidget(m_systemRadio);
    inner->addWidget(m_ownRadio);
    inner->addWidget(m_toneCurve);
    m_group->addButton(m_systemRadio);
    m_group->addButton(m_ownRadio);
    // buttonClicked reports user clicks, not setChecked(), so checking the initial radio below
    // does not reach the slot. That is why the constructor calls applyComment() itself.
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &RawEngineDialog::onButtonGroupClicked);
    (m_ownEngine ? m_ownRadio : m_systemRadio)->setChecked(true);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::HLine);
    layout->addWidget(separator);

    m_comment = new QLabel(this);
    m_comment->setProperty("_fontSize", QStringLiteral("small"));
    layout->addWidget(m_comment);
    layout->addSpacing(6);
    // Must come after both the tone curve box and the comment label exist, since it touches the
    // two of them.
    applyComment();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &RawEngineDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RawEngineDialog::reject);
}

void RawEngineDialog::applyComment()
{
    m_toneCurve->setEnabled(m_ownEngine);
    m_comment->setText(tr("raw/rawenginecomment")
                               .arg(m_ownEngine ? tr("raw/duskmeadowengine") : tr("raw/systemengine")));
}

void RawEngineDialog::onButtonGroupClicked()
{
    // Called directly rather than by the group's signal, the slot leaves the choice as it is.
    if (sender() != m_group)
        return;
    m_ownEngine = m_group->checkedButton() != m_systemRadio;
    applyComment();
}

void RawEngineDialog::saveSettings()
{
    // The box's state is kept even while the system engine makes it irrelevant.
    CoConfigStore::setValue(toneCurveKey, m_toneCurve->isChecked());
    // Inverted again on the way out, matching how the constructor reads it.
    CoConfigStore::setValue(systemKey, !m_ownEngine);
}

// Reads the store, not an open dialog, so a choice shows up here only after saveSettings().
QString RawEngineDialog::engineName()
{
    return CoConfigStore::value(systemKey, true).toBool() ? tr("raw/systemengine") : tr("raw/duskmeadowengine");
}
