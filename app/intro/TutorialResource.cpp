#include "app/intro/TutorialResource.h"
#include "image/Image.h"

#include "common/shell/Resources.h"
#include "editor/filter/JsonUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

TutorialResource::TutorialResource() : QObject(nullptr) {}

TutorialResource* TutorialResource::instance()
{
    static TutorialResource* resource = new TutorialResource;
    return resource;
}

void TutorialResource::initFolder()
{
    if (!m_folder.isEmpty())
        return;
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cd(QStringLiteral("resources"));
    m_folder = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("raw/intro")));
}

void TutorialResource::setFolder(const QString& folder)
{
    m_folder = folder;
    m_document.clear();
    m_error.clear();
    m_pinned.clear();
    m_recent.clear();
}

QVariantMap TutorialResource::readDocument(const QString& path, QString* error)
{
    return readJsonFile(path, error);
}

QVariantMap TutorialResource::document()
{
    if (m_document.isEmpty() && !m_folder.isEmpty())
        m_document = readDocument(m_folder + QStringLiteral("/tutorial.json"), &m_error);
    return m_document;
}

QImage TutorialResource::readImage(const QString& name) const
{
    if (name.isEmpty() || m_folder.isEmpty())
        return QImage();
    for (const char* ext : {".png", ".jpg"}) {
        const QString plain = m_folder + QLatin1Char('/') + name + QLatin1String(ext);
        const QString path = hiDpiImagePathIfExists(plain);
        QImage image = IMG::loadImage(path);
        if (image.isNull())
            continue;
        if (path != plain)
            image.setDevicePixelRatio(2.0);
        return image;
    }
    return QImage();
}

QImage TutorialResource::loadImage(const QString& name, bool pinned)
{
    if (pinned) {
        for (const auto& entry : qAsConst(m_pinned)) {
            if (entry.first == name)
                return entry.second;
        }
    } else {
        for (int i = 0; i < m_recent.size(); ++i) {
            if (m_recent.at(i).first == name) {
                m_recent.move(i, 0);
                return m_recent.first().second;
            }
        }
    }
    const QImage image = readImage(name);
    if (image.isNull())
        return image;
    if (pinned) {
        m_pinned.append(qMakePair(name, image));
    } else {
        m_recent.prepend(qMakePair(name, image));
        while (m_recent.size() > RecentCapacity)
            m_recent.removeLast();
    }
    return image;
}

QString TutorialResource::translateText(const QString& text)
{
    QString result = text;
    // A translation that brings back its own marker would loop for ever; stop after a bound.
    for (int round = 0; round < 256; ++round) {
        const int first = result.indexOf(QLatin1Char('$'));
        if (first < 0)
            break;
        const int second = result.indexOf(QLatin1Char('$'), first + 1);
        if (second < 0)
            break;
        const QByteArray key = result.mid(first + 1, second - first - 1).toUtf8();
        QString translation = TutorialResource::staticMetaObject.tr(key.constData(), nullptr);
        translation.replace(QLatin1String("&&"), QLatin1String("&"));
        result.replace(first, second - first + 1, translation);
    }
    return result;
}
