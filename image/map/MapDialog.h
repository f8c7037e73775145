#pragma once

#include "common/widgets/CoDialog.h"

#include <QSize>
#include <QUrl>

class CoWebView;
class QObject;
class QRect;

// Where a photo was taken: its GPS position on a web map, with a button that
// hands the same page to the desktop browser.
class MapDialog : public CoDialog {
    Q_OBJECT
public:
    explicit MapDialog(QWidget* parent);
    ~MapDialog() override;

    // Modal; 1 when the user chose the web button, 0 when the dialog was closed.
    int showLocation(double latitude, double longitude);

    // The map search address for a position, with the interface language.
    static QUrl mapUrl(double latitude, double longitude);

    // The dialog's minimum size on a screen with this available area: 90 % of it,
    // at most 2000 x 1600.
    static QSize minimumSizeFor(const QRect& available);

private slots:
    void onWebButtonClicked();

private:
    CoWebView* m_webView = nullptr;
    QUrl m_url;
};

// Opens the map search for a position straight in the desktop browser.
void openMapInBrowser(QObject* context, double latitude, double longitude);
