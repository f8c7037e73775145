#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>

// The intro page's tutorial content: "tutorial.json" and its images in the folder
// "resources/raw/intro" beside the program. One instance for the process.
class TutorialResource : public QObject {
    Q_OBJECT
public:
    static TutorialResource* instance();

    // Sets the folder beside the program when none is set yet.
    void initFolder();
    QString folder() const { return m_folder; }
    // Points the content at another folder and forgets the document and images read so far
    // (tests and developer builds).
    void setFolder(const QString& folder);

    // The document; while it is empty, every call reads "tutorial.json" again.
    QVariantMap document();
    // The text of the last failed read, empty after a good one.
    QString documentError() const { return m_error; }

    // One JSON object from a file (the project's JSON file reader); anything else gives an empty
    // map and an error text.
    static QVariantMap readDocument(const QString& path, QString* error);

    // The image for a name relative to the folder, without extension; null when unreadable.
    QImage loadImage(const QString& name, bool pinned);
    // Every "$key$" replaced by the key's translation.
    static QString translateText(const QString& text);

    int recentCacheSize() const { return m_recent.size(); }

    static constexpr int RecentCapacity = 30;

private:
    TutorialResource();
    QImage readImage(const QString& name) const;

    QString m_folder;
    QVariantMap m_document;
    QString m_error;
    QList<QPair<QString, QImage>> m_pinned;
    QList<QPair<QString, QImage>> m_recent;
};
