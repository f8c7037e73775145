#include "app/AboutDialog.h"

#include "browser/viewer/ClipboardServices.h"

#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/ResourcePicture.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoToastHolder.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const char* const ProductName = "Duskmeadow X";
const char* const Version = "4.2.1";
const char* const LinkColor = "#167eee";
}

QString AboutDialog::titleText()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(ProductName), QLatin1String(Version));
}

QString AboutDialog::buildTimeText(const QString& compilerDate, const QString& compilerTime)
{
    const QString text = (compilerDate + QLatin1Char(' ') + compilerTime).simplified();
    QDateTime local = QLocale(QLocale::English, QLocale::AnyCountry).toDateTime(text, QStringLiteral("MMM d yyyy h:m:s"));
    // The compiler writes the build machine's local time; show it as UTC whatever that zone is.
    local.setTimeSpec(Qt::LocalTime);
    return local.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss UTC"));
}

AboutDialog::AboutDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(QLatin1String(ProductName));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    const QString web = CoConfigStore::stringValue(QStringLiteral("System/WebsiteUrl"), QStringLiteral("https://duskmeadow.app"));
    const QString mail = CoConfigStore::stringValue(QStringLiteral("System/SupportEmail"), QStringLiteral("support@duskmeadow.app"));
    const QString rights = QStringLiteral("Copyright (C) the DuskmeadowX developers. All rights reserved.");
    const QString html = QStringLiteral("<h3>%1</h3><br/>Built on %2<br/><br/>WEB: <a href=\"%3\" style=\"color:%6\">%3</a>"
                                        "<br/><br/>EMAIL: <a href=\"mailto:%4\" style=\"color:%6\">%4</a>"
                                        "<br/><br/>%5<br/><br/>")
                             .arg(titleText().toHtmlEscaped(),
                                  buildTimeText(QStringLiteral(__DATE__), QStringLiteral(__TIME__)),
                                  web.toHtmlEscaped(), mail.toHtmlEscaped(), rights.toHtmlEscaped(),
                                  QLatin1String(LinkColor));
    auto* info = new QLabel(this);
    info->setObjectName(QStringLiteral("aboutInfo"));
    info->setTextFormat(Qt::RichText);
    info->setText(html);
    info->setWordWrap(false);
    info->setOpenExternalLinks(true);
    info->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

    auto* buttons = new QHBoxLayout;
    auto* status = new CoIconButton(this);
    status->setObjectName(QStringLiteral("aboutStatus"));
    status->setText(tr("status/status"));
    status->setStyleSheet(QStringLiteral(
        "background: transparent; border: none; padding: 0px; text-decoration: underline; color: #167eee;"));
    status->setCursor(Qt::PointingHandCursor);
    connect(status, &CoIconButton::clicked, this, &AboutDialog::onShowLogs);
    buttons->addWidget(status);
    buttons->addStretch(1);
    auto* close = new QPushButton(tr("close"), this);
    close->setDefault(true);
    close->setAutoDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(ResourcePicture::pixmap(toResourceUrl(QStringLiteral(":/res/icons/duskmeadow.png"))));
    icon->setScaledContents(true);
    icon->setFixedSize(128, 128);

    grid->addWidget(icon, 0, 0);
    grid->addWidget(info, 0, 1);
    grid->addLayout(buttons, 1, 1);
    setModal(true);
}

void AboutDialog::onShowLogs()
{
    auto* dialog = new CoDialog(this);
    dialog->setObjectName(QStringLiteral("aboutLogDialog"));
    auto* layout = new QVBoxLayout(dialog);
    auto* edit = new QTextEdit(dialog);
    edit->setReadOnly(true);
    edit->setAcceptRichText(false);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->document()->setUndoRedoEnabled(false);
    edit->setWordWrapMode(QTextOption::NoWrap);
    edit->setPlainText(logText());
    layout->addWidget(edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* copy = new QPushButton(tr("clipboard/copytoclipboard"), dialog);
    copy->setObjectName(QStringLiteral("copyButton"));
    connect(copy, &QPushButton::clicked, this, &AboutDialog::onCopyToClipboard);
    buttons->addWidget(copy);
    auto* close = new QPushButton(tr("close"), dialog);
    close->setDefault(true);
    close->setAutoDefault(true);
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    dialog->setFixedSize(400, 300);
    dialog->exec();
    dialog->deleteLater();
}

void AboutDialog::onCopyToClipboard()
{
    // A fresh copy: lines written since the viewer opened are included.
    // The shared copy says so when the clipboard did not take the text.
    copyTextToClipboard(this, logText());
}
