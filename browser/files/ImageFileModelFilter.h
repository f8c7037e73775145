#pragma once

#include <QMap>
#include <QObject>
#include <QVariant>

class FileItem;

// The list filter's rules (criterion ids 1 to 21) and, for the folder's items, a count per
// criterion (rating counts under 100 + rating).
class ImageFileModelFilter : public QObject {
    Q_OBJECT
public:
    explicit ImageFileModelFilter(QObject* parent = nullptr);

    bool accepts(int criterion, const QVariant& value, const FileItem& item) const;
    void countItem(const FileItem& item, bool added);
    QMap<int, int> counts() const { return m_counts; }
    void clearCounts() { m_counts.clear(); }

private:
    QMap<int, int> m_counts;
};
