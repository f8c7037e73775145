#pragma once

// Walks widgets and menus for captions that still read as translation keys ("beta",
// "curves/curve", or any key of the English table shown as it is, such as "none"): a caption
// a user sees that never went through the English texts.
#include "TestSupport.h"

#include "common/shell/LangTable.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSlider.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QDebug>
#include <QTextDocumentFragment>

#include <functional>

// Collects the captions that still read as keys, each with the place it was seen.
class CaptionCheck {
public:
    // literal: captions a place shows as they are, never translated (where, text).
    explicit CaptionCheck(std::function<bool(const QString&, const QString&)> literal = {})
        : m_literal(std::move(literal))
    {
        m_english.load(TestSupport::sourceDir() + QStringLiteral("/resources/res/lang/en.ini"), false);
        m_english.stripComments();
        m_english.applyPlatformVariants();
        m_english.resolveReferences();
        for (const QString& key : qAsConst(m_english.keys))
            m_keys.insert(key);
    }

    bool isKeyLike(QString text) const
    {
        if (Qt::mightBeRichText(text))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        if (text.endsWith(QLatin1String("...")))
            text.chop(3);
        text = text.trimmed();
        static const QRegularExpression section(QStringLiteral("^[a-z0-9_.]+/[a-z0-9_.]+$"));
        static const QRegularExpression word(QStringLiteral("^[a-z][a-z0-9]*_[a-z0-9_]+$|^[a-z]{3,}[0-9]*$"));
        if (section.match(text).hasMatch())
            return true;
        // A text that is itself a key of the English table never went through it, unless
        // English gives the key as its own text ("OK" for "ok" is a translation, "ok" is not).
        if (m_keys.contains(text))
            return m_english.value(text) != text;
        // A lower-case word of the key form that English lacks is a key left as it is.
        return word.match(text).hasMatch() && m_english.value(text).isNull();
    }

    void note(const QString& where, const QString& text)
    {
        if (qEnvironmentVariableIsSet("DMX_CAPTION_DEBUG") && isKeyLike(text))
            qWarning() << "caption" << text << m_current;
        if (isKeyLike(text) && !(m_literal && m_literal(where, text)))
            m_found.insert(where + QStringLiteral(": \"") + text + QLatin1Char('"'));
    }

    void walkMenu(const QString& where, QMenu* menu)
    {
        if (!menu || m_menus.contains(menu))
            return;
        m_menus.insert(menu);
        for (QAction* action : menu->actions()) {
            note(where, action->text());
            walkMenu(where, action->menu());
        }
    }

    void walk(const QString& where, QWidget* root)
    {
        if (!root)
            return;
        ++m_walked;
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* w : widgets) {
            m_current = w;
            if (w->isWindow())
                note(where, w->windowTitle());
            if (auto* label = qobject_cast<QLabel*>(w))
                note(where, label->text());
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                note(where, button->text());
            if (auto* group = qobject_cast<QGroupBox*>(w))
                note(where, group->title());
            if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    note(where, tabs->tabText(i));
            }
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < combo->count(); ++i)
                    note(where, combo->itemText(i));
            }
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                note(where, edit->placeholderText());
            if (auto* slider = qobject_cast<CoSlider*>(w))
                note(where, slider->label());
            if (auto* list = qobject_cast<CoImageListWidget*>(w)) {
                for (const QString& caption : list->captions())
                    note(where, caption);
            }
            if (auto* menu = qobject_cast<QMenu*>(w))
                walkMenu(where, menu);
            for (QAction* action : w->actions()) {
                note(where, action->text());
                walkMenu(where, action->menu());
            }
        }
    }

    // Every window that came up besides the page itself (popups, floating panels).
    void walkOtherWindows(const QString& where, QWidget* page)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != page && w->isVisible())
                walk(where, w);
        }
    }

    int walked() const { return m_walked; }
    QStringList found() const
    {
        QStringList list = m_found.values();
        list.sort();
        return list;
    }

private:
    std::function<bool(const QString&, const QString&)> m_literal;
    CoLanguage::LangTable m_english;
    // The keys as the table writes them: a caption equal to one shows the key, not its text.
    QSet<QString> m_keys;
    QSet<QString> m_found;
    QSet<QMenu*> m_menus;
    int m_walked = 0;
    QWidget* m_current = nullptr;
};

