#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QSqlQuery;

// The statements a store runs again and again, each prepared once on its connection and kept
// for the connection's life. Not locked: the store's own lock covers it. Cleared before the
// connection closes.
class SqlStatements {
public:
    // One run of a kept statement: finished when it goes, so the statement holds no lock on
    // the file once its caller is done with it.
    class Run {
    public:
        explicit Run(QSqlQuery* query) : m_query(query) {}
        Run(Run&& other) noexcept : m_query(std::exchange(other.m_query, nullptr)) {}
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        Run& operator=(Run&&) = delete;
        ~Run();

        explicit operator bool() const { return m_query != nullptr; }
        QSqlQuery* operator->() const { return m_query; }
        QSqlQuery& operator*() const { return *m_query; }

    private:
        QSqlQuery* m_query;
    };

    SqlStatements();
    ~SqlStatements();
    SqlStatements(const SqlStatements&) = delete;
    SqlStatements& operator=(const SqlStatements&) = delete;

    // The statement prepared on db, once; null (and the error) when it does not prepare.
    QSqlQuery* prepared(const QSqlDatabase& db, const QString& sql, QString* error = nullptr);
    Run run(const QSqlDatabase& db, const QString& sql) { return Run(prepared(db, sql)); }
    void clear();

private:
    std::vector<std::pair<QString, std::unique_ptr<QSqlQuery>>> m_queries;
};
