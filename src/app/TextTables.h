#pragma once

#include "app/CTranslator.h"

namespace app {

// The German twins of the program's texts, registered in groups by the object that
// shows them, each time such an object is made. Twins are stored as ISO-8859-1
// bytes with the trailing "@"; where a key is registered twice in one group, the
// later twin wins.

// Control labels, help texts and messages of the dialogs and property pages:
// registered by the translatable window's constructor.
void RegisterDialogTexts(CTranslator& translator);
// The two start-up messages.
void RegisterStartupTexts(CTranslator& translator);
// The labels of the overlay painter.
void RegisterPainterTexts(CTranslator& translator);
// The status messages of the picture update.
void RegisterUpdateTexts(CTranslator& translator);
// The notices of the news feed.
void RegisterTickerTexts(CTranslator& translator);
// The messages of the wallpaper change.
void RegisterWallpaperTexts(CTranslator& translator);
// The transport errors of the HTTP fetcher.
void RegisterFetchTexts(CTranslator& translator);

}
