#include "app/GpuinfoDialog.h"

#include "common/shell/CoConfigStore.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/filter/GpuDevice.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QTextBrowser>

GpuinfoDialog::GpuinfoDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("gpu/gpuinfotitle"));
    setModal(true);
    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const bool gpuOn = CoConfigStore::value(FilterWorkerControllerHolder::gpuSettingKey(), false).toBool();
    const QString name = CoConfigStore::stringValue(QStringLiteral("System/GpuSelection.Name"));
    const int index = CoConfigStore::intValue(QStringLiteral("System/GpuSelection.Index"), -1);
    auto* browser = new QTextBrowser(this);
    browser->setMinimumSize(640, 480);
    browser->setHtml(reportHtml(enumerateGpuDevices(), gpuOn, name, index));
    layout->addWidget(browser, 0, 0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons, 1, 0);
    connect(buttons, &QDialogButtonBox::rejected, this, &GpuinfoDialog::reject);
}

QString GpuinfoDialog::reportHtml(const QVariantMap& devices, bool gpuOn, const QString& storedName, int storedIndex)
{
    // Driver texts are outside data: they are escaped so a name can never become markup.
    QString rows;
    int marked = -1;
    int k = 0;
    for (const QVariant& platform : devices.value(QStringLiteral("platform")).toList()) {
        for (const QVariant& d : platform.toMap().value(QStringLiteral("device")).toList()) {
            const QVariantMap device = d.toMap();
            const bool isMarked = gpuOn && device.value(QStringLiteral("devno")).toInt() == storedIndex &&
                                  device.value(QStringLiteral("devname")).toString() == storedName;
            if (isMarked && marked < 0)
                marked = k;
            const QString header = isMarked && marked == k
                                           ? QStringLiteral("\n#Device : %1 <font color=\"red\">[selected]</font>").arg(k)
                                           : QStringLiteral("\n#Device : %1 ").arg(k);
            rows += QStringLiteral("<tr><td><b>") + header + QStringLiteral("</b></td></tr>");
            for (const QString& line : device.value(QStringLiteral("info")).toStringList()) {
                const QStringList parts = line.trimmed().split(QLatin1Char('\t'));
                if (parts.size() < 2)
                    continue;
                rows += QStringLiteral("<tr><td>") + parts.at(0).trimmed().toHtmlEscaped() +
                        QStringLiteral("</td><td style='padding-left:10px;'>") + parts.at(1).toHtmlEscaped() +
                        QStringLiteral("</td></tr>");
            }
            rows += QStringLiteral("<tr><td></td><td style='padding-left:10px;'></td></tr>");
            ++k;
        }
    }
    const QString selected = marked >= 0 ? QStringLiteral("Selected device : %1").arg(marked)
                                         : QStringLiteral("Selected device : none");
    return QStringLiteral("<table><tr><td><b>") + selected + QStringLiteral("</b></td></tr>") + rows +
           QStringLiteral("</table>");
}
