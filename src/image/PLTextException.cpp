/*
 * Builds the library's error objects; Decoder adds a fixed prefix and a trailing newline to a
 * decoder message.
 */
#include "image/PLTextException.h"

#include <utility>

PLTextException::PLTextException(int code, std::string text, int extraCode)
    : m_code(code), m_extraCode(extraCode), m_text(std::move(text))
{
}

PLTextException PLTextException::Decoder(int code, const std::string& message)
{
    return PLTextException(code, "Decoder error: " + message + "\n");
}
