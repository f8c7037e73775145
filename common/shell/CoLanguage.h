#pragma once

#include "common/shell/LangTable.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTranslator>

namespace CoLanguage {

// Answers tr() keys ("section/name") from the active language table.
class LangTranslator : public QTranslator {
    Q_OBJECT
public:
    explicit LangTranslator(QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;
};

// The one translator of the process; installed by the first loadLanguage.
LangTranslator* translator();

void loadLanguage(const QString& code);
void loadLanguageFromSettings();
QString languageSetting();
bool setLanguage(const QString& code);
QString currentLanguage();
QString languageFilePath(const QString& code);
QString systemLanguage();
QList<QPair<QString, QString>> languageList();
QString languageDisplayName(const QString& code);
void setLanguageOverrideFile(const QString& filePath);
void setLanguageBase(const QString& folder);
QString exportLanguageText();
QString lookup(const QString& key);

} // namespace CoLanguage
