/*
 * Goes through a window's title, its labels, buttons and group boxes, and its menu tree, and
 * replaces each Latin-1 text that the translator maps to something different. Every text passes
 * through Translated, which turns it into a std::string key and back. TranslateText pairs a getter
 * with a setter, so every kind of widget shares that one check. Menus are walked depth first, and
 * one set of visited menus is shared across the whole walk.
 */
#include "platform/TranslateWindow.h"

#include <algorithm>
#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QString>

namespace platform {

namespace {

// The longest texts the original window and menu calls read.
constexpr int kWindowTextLimit = 254;
constexpr int kMenuTextLimit = 511;

// The translation of `text`, or nothing when the text stays as it is.
std::optional<QString> Translated(const QString& text, int limit, int textLanguage,
                                  const app::CTranslator& translator)
{
    // Empty texts and texts over the limit are skipped; for example, a 300-character title exceeds
    // 254 and stays as it is.
    if (text.isEmpty() || text.size() > limit)
        return std::nullopt;
    // Every character must fit in one Latin-1 byte, because toLatin1 below would otherwise lose
    // characters.
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (!latin1)
        return std::nullopt;
    const std::string english = text.toLatin1().toStdString();
    const std::string shown = translator.Translate(english, textLanguage);
    // An unchanged result means there is no translation, so the widget is not touched at all.
    if (shown == english)
        return std::nullopt;
    return QString::fromLatin1(shown);
}

template <typename Get, typename Set>
void TranslateText(Get get, Set set, int limit, int textLanguage, const app::CTranslator& translator)
{
    if (std::optional<QString> shown = Translated(get(), limit, textLanguage, translator))
        set(*shown);
}

void TranslateChildren(QWidget* parent, int textLanguage, const app::CTranslator& translator)
{
    for (QObject* object : parent->children()) {
        if (auto* label = qobject_cast<QLabel*>(object)) {
            TranslateText([&] { return label->text(); }, [&](const QString& t) { label->setText(t); },
                          kWindowTextLimit, textLanguage, translator);
        } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            TranslateText([&] { return button->text(); }, [&](const QString& t) { button->setText(t); },
                          kWindowTextLimit, textLanguage, translator);
        } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
            TranslateText([&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); },
                          kWindowTextLimit, textLanguage, translator);
            // Only group boxes are entered, so the controls they frame count as direct children;
            // the children of other containers are skipped.
            TranslateChildren(group, textLanguage, translator);
        }
    }
}

QMenuBar* MenuOf(QWidget* window)
{
    // A main window's menu widget may be something other than a menu bar; the cast then gives null
    // and no menu is translated.
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window))
        return qobject_cast<QMenuBar*>(mainWindow->menuWidget());
    return window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void TranslateMenuOnce(QWidget* menu, int textLanguage, const app::CTranslator& translator, QSet<QWidget*>& seen)
{
    // The seen set stops a submenu that is reached through two actions, or through a cycle, from
    // being translated twice.
    if (!menu || seen.contains(menu))
        return;
    seen.insert(menu);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        TranslateText([&] { return action->text(); }, [&](const QString& t) { action->setText(t); },
                      kMenuTextLimit, textLanguage, translator);
        TranslateMenuOnce(action->menu(), textLanguage, translator, seen);
    }
}

}

void TranslateWindow(QWidget* window, int textLanguage, const app::CTranslator& translator)
{
    if (!window)
        return;
    TranslateText([&] { return window->windowTitle(); }, [&](const QString& t) { window->setWindowTitle(t); },
                  kWindowTextLimit, textLanguage, translator);
    TranslateChildren(window, textLanguage, translator);
    if (QMenuBar* menuBar = MenuOf(window))
        TranslateMenu(menuBar, textLanguage, translator);
}

void TranslateMenu(QWidget* menu, int textLanguage, const app::CTranslator& translator)
{
    QSet<QWidget*> seen;
    TranslateMenuOnce(menu, textLanguage, translator, seen);
}

}
