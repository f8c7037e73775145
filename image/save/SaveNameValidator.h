#pragma once

#include <QValidator>

// Texts that become part of a path: none of / \ : ? * can be typed. With dotNames off, "." and
// ".." stay only intermediate, so a sub-folder cannot name the folder itself or its parent.
class SaveNameValidator : public QValidator {
    Q_OBJECT
public:
    explicit SaveNameValidator(bool dotNames, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

    static bool hasForbiddenCharacter(const QString& text);
    static bool isDotName(const QString& text);

private:
    bool m_dotNames = true;
};
