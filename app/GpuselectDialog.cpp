#include "app/GpuselectDialog.h"

#include "app/GpuinfoDialog.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoScrollArea.h"
#include "editor/filter/GpuDevice.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString nameKey = QStringLiteral("System/GpuSelection.Name");
const QString indexKey = QStringLiteral("System/GpuSelection.Index");
} // namespace

GpuselectDialog::GpuselectDialog(QWidget* parent)
    : GpuselectDialog(enumerateGpuDevices(), parent)
{
}

GpuselectDialog::GpuselectDialog(const QVariantMap& devices, QWidget* parent)
    : CoDialog(parent)
    , m_devices(devices)
{
    m_selection.insert(QStringLiteral("name"), QString());
    m_selection.insert(QStringLiteral("index"), -1);
    build();
}

void GpuselectDialog::build()
{
    setWindowTitle(tr("gpu/usegputitle"));
    setModal(true);
    auto* layout = new QGridLayout(this);

    for (const QVariant& platform : m_devices.value(QStringLiteral("platform")).toList()) {
        for (const QVariant& d : platform.toMap().value(QStringLiteral("device")).toList()) {
            if (d.toMap().value(QStringLiteral("isgpu")).toBool())
                m_gpus.append(d);
        }
    }

    auto* scroll = new CoScrollArea(Qt::Vertical, this);
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    for (QVariant& entry : m_gpus) {
        QVariantMap gpu = entry.toMap();
        auto* radio = new QRadioButton(gpu.value(QStringLiteral("devname")).toString(), content);
        connect(radio, &QRadioButton::clicked, this, &GpuselectDialog::onChanged);
        box->addWidget(radio);
        gpu.insert(QStringLiteral("control"), QVariant::fromValue(static_cast<void*>(radio)));
        entry = gpu;
    }
    box->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 0, 0);

    int row = 1;
    for (const char* key : {"gpu/usegpucomment", "gpu/usegpuwarning"}) {
        auto* label = new QLabel(tr(key), this);
        label->setWordWrap(true);
        label->setProperty("_fontSize", QStringLiteral("small"));
        label->setProperty("_shadow", true);
        layout->addWidget(label, row++, 0);
    }

    auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Help)->setText(tr("gpu/gpuinfo"));
    layout->addWidget(buttons, 3, 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &GpuselectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GpuselectDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &GpuselectDialog::onInfo);
}

int GpuselectDialog::loadSelection()
{
    const QString name = CoConfigStore::stringValue(nameKey);
    const int index = CoConfigStore::intValue(indexKey, -1);
    m_selection.insert(QStringLiteral("name"), name);
    m_selection.insert(QStringLiteral("index"), index);

    int count = 0;
    bool matched = false;
    QVariantMap first;
    for (const QVariant& platform : m_devices.value(QStringLiteral("platform")).toList()) {
        for (const QVariant& d : platform.toMap().value(QStringLiteral("device")).toList()) {
            const QVariantMap device = d.toMap();
            if (!device.value(QStringLiteral("isgpu")).toBool())
                continue;
            if (count++ == 0)
                first = device;
            if (device.value(QStringLiteral("devno")).toInt() == index &&
                device.value(QStringLiteral("devname")).toString() == name)
                matched = true;
        }
    }
    if (count == 0) {
        m_selection.insert(QStringLiteral("name"), QString());
        m_selection.insert(QStringLiteral("index"), -1);
    } else if (!matched) {
        m_selection.insert(QStringLiteral("name"), first.value(QStringLiteral("devname")).toString());
        m_selection.insert(QStringLiteral("index"), first.value(QStringLiteral("devno")).toInt());
    }
    return count;
}

void GpuselectDialog::checkSelected()
{
    const int index = m_selection.value(QStringLiteral("index")).toInt();
    for (const QVariant& entry : qAsConst(m_gpus)) {
        const QVariantMap gpu = entry.toMap();
        if (gpu.value(QStringLiteral("devno")).toInt() == index) {
            static_cast<QRadioButton*>(gpu.value(QStringLiteral("control")).value<void*>())->setChecked(true);
            return;
        }
    }
}

void GpuselectDialog::onChanged(bool)
{
    for (const QVariant& entry : qAsConst(m_gpus)) {
        const QVariantMap gpu = entry.toMap();
        if (static_cast<QObject*>(static_cast<QRadioButton*>(gpu.value(QStringLiteral("control")).value<void*>())) ==
            sender()) {
            m_selection.insert(QStringLiteral("name"), gpu.value(QStringLiteral("devname")).toString());
            m_selection.insert(QStringLiteral("index"), gpu.value(QStringLiteral("devno")).toInt());
            return;
        }
    }
}

void GpuselectDialog::onInfo()
{
    auto* info = new GpuinfoDialog(this);
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->show();
}

void GpuselectDialog::saveSelection()
{
    CoConfigStore::setValue(nameKey, m_selection.value(QStringLiteral("name")).toString());
    CoConfigStore::setValue(indexKey, m_selection.value(QStringLiteral("index")).toInt());
}
