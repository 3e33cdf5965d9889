#pragma once

#include "app/CTranslator.h"

class QWidget;

namespace platform {

// Puts a window's texts into the text language (1 German, 2 English) with the
// translator: the window title; the text of each direct child label or button and
// the title of each direct child group box; and the window's menu bar with all its
// submenus. A group box counts as part of the window, so the controls it frames are
// direct children too; deeper widgets (a list view's items, an edit field, the
// children of an embedded child window) keep their text.
//
// Only texts that have a translation are rewritten. A title longer than 254
// characters, an item text longer than 511 or a text outside ISO-8859-1 matches no
// key and is left exactly as it stands. Window thread only.
void TranslateWindow(QWidget* window, int textLanguage,
                     const app::CTranslator& translator = app::CTranslator::Global());

// Translates every item of a menu or menu bar by position, separators and empty
// items aside, and the submenu of each item that opens one.
void TranslateMenu(QWidget* menu, int textLanguage,
                   const app::CTranslator& translator = app::CTranslator::Global());

}
