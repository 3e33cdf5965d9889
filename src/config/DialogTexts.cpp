/*
 * Converts the core's Latin-1 byte strings, plain or translated, into Qt text.
 */
#include "config/DialogTexts.h"

#include "app/CTranslator.h"

namespace config {

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString TranslatedText(const char* english)
{
    return Latin1(app::CTranslator::Global().Translate(english));
}

}
