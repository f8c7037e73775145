#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the web addresses the program hands to the desktop browser, so a test can read them
// and nothing leaves the machine.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(QObject* parent = nullptr);
    ~UrlCatcher() override;

    // Catches the given schemes until destruction (http and https when none are given).
    void catchSchemes(const QStringList& schemes = {QStringLiteral("https"), QStringLiteral("http")});

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
};
