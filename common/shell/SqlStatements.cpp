/*
 * Keeps prepared queries in a list searched by SQL text. The text alone is the key, so db counts
 * only on the first call and one object must serve one connection.
 */
#include "common/shell/SqlStatements.h"

#include <QSqlError>
#include <QSqlQuery>

SqlStatements::Run::~Run()
{
    if (m_query)
        m_query->finish();
}

SqlStatements::SqlStatements() = default;

SqlStatements::~SqlStatements() = default;

QSqlQuery* SqlStatements::prepared(const QSqlDatabase& db, const QString& sql, QString* error)
{
    for (const auto& entry : m_queries) {
        if (entry.first == sql)
            return entry.second.get();
    }
    auto query = std::make_unique<QSqlQuery>(db);
    if (!query->prepare(sql)) {
        if (error)
            *error = query->lastError().text();
        return nullptr;
    }
    // Only prepared statements are kept, so a failed one is tried again next time.
    m_queries.emplace_back(sql, std::move(query));
    return m_queries.back().second.get();
}

void SqlStatements::clear()
{
    m_queries.clear();
}
