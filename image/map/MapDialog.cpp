/*
 * Shows a pair of coordinates on a web map, in a modal dialog or directly in the system browser.
 * Both ways build their address with mapUrl, from the configured server or the default one.
 * showLocation keeps the address in m_url before it runs the dialog, because the web button opens
 * that same address later.
 */
#include "image/map/MapDialog.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/widgets/CoWebView.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The web map service; any service that answers the search path and query below.
const char* const MapUrlKey = "System/MapUrl";
const char* const DefaultMapUrl = "https://www.google.com";

QString mapServer()
{
    QString server = CoConfigStore::stringValue(QLatin1String(MapUrlKey));
    if (server.isEmpty())
        server = QLatin1String(DefaultMapUrl);
    // The path appended in mapUrl starts with a slash, so trailing ones are dropped here.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

} // namespace

MapDialog::MapDialog(QWidget* parent) : CoDialog(parent)
{
    setWindowTitle(tr("map/map"));

    auto* layout = new QVBoxLayout(this);
    // Created without a parent: adding it to the dialog's layout makes the dialog its owner, and
    // the buttons get theirs when their row is added.
    m_webView = new CoWebView(nullptr);
    layout->addWidget(m_webView);

    auto* webButton = new QPushButton(tr("map/showweb"));
    connect(webButton, &QPushButton::clicked, this, &MapDialog::onWebButtonClicked);
    auto* closeButton = new QPushButton(tr("close"));
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(webButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setMinimumSize(minimumSizeFor(screen->availableGeometry()));
}

MapDialog::~MapDialog() = default;

QSize MapDialog::minimumSizeFor(const QRect& available)
{
    // Nine tenths of the free screen area, capped: 1920 x 1040 gives 1728 x 936, while 3840 x 2100
    // gives 2000 x 1600.
    return QSize(int(qMin(available.width() * 0.9, 2000.0)),
                 int(qMin(available.height() * 0.9, 1600.0)));
}

QUrl MapDialog::mapUrl(double latitude, double longitude)
{
    // Fixed notation with seven decimals avoids exponents, and the decimal point is a dot in any
    // locale, so the comma only separates the two: 48.5 and -3.25 give "48.5000000,-3.2500000".
    QString address = mapServer() + QStringLiteral("/maps/search/")
        + QStringLiteral("?api=1&query=%1,%2")
              .arg(QString::number(latitude, 'f', 7), QString::number(longitude, 'f', 7));
    QString language = CoLanguage::languageSetting();
    // A setting such as "pt_BR" is sent as "pt-BR"; an empty one leaves the parameter out.
    if (!language.isEmpty())
        address += QStringLiteral("&hl=%1").arg(language.replace(QLatin1Char('_'), QLatin1Char('-')));
    return QUrl(address, QUrl::TolerantMode);
}

int MapDialog::showLocation(double latitude, double longitude)
{
    m_url = mapUrl(latitude, longitude);
    m_webView->load(m_url);
    return exec();
}

void MapDialog::onWebButtonClicked()
{
    // The dialog closes with Accepted, unlike the close button's Rejected; exec returns to
    // showLocation only after this handler has finished.
    accept();
    QDesktopServices::openUrl(m_url);
}

void openMapInBrowser(QObject* context, double latitude, double longitude)
{
    Q_UNUSED(context);
    QDesktopServices::openUrl(MapDialog::mapUrl(latitude, longitude));
}
