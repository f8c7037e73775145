#pragma once

#include <QList>
#include <QObject>

// Keeps objects that must still finish (worker threads of closed dialogs) until the program
// ends; a thread still running then is waited for.
class CleanUpManager : public QObject {
    Q_OBJECT
public:
    // The one manager, a child of the application object; GUI thread only.
    static CleanUpManager* instance();

    void add(QObject* object);
    int count() const { return m_objects.size(); }
    ~CleanUpManager() override;

private slots:
    void onDestroyed(QObject* object);

private:
    explicit CleanUpManager(QObject* parent);

    QList<QObject*> m_objects;
};
