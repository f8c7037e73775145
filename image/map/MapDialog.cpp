#include "MapDialog.h"

#include <QDesktopServices>

MapDialog::MapDialog(QWidget* parent) : CoDialog(parent) {}

MapDialog::~MapDialog() = default;

QUrl MapDialog::mapUrl(double, double) { return QUrl(); }

int MapDialog::showLocation(double latitude, double longitude)
{
    m_url = mapUrl(latitude, longitude);
    return exec();
}

void MapDialog::onWebButtonClicked()
{
    accept();
    QDesktopServices::openUrl(m_url);
}

void openMapInBrowser(QObject*, double latitude, double longitude)
{
    QDesktopServices::openUrl(MapDialog::mapUrl(latitude, longitude));
}
