#pragma once

#include <exception>
#include <string>

#include "image/PLObject.h"

// Error codes of the image library. The numbers are part of the library's contract:
// callers and messages use them as they stand.
enum PLErrorCode : int {
    PL_ERR_WRONG_SIGNATURE = 1,   // BMP data without a bitmap signature
    PL_ERR_BAD_BPP = 2,           // BMP depth other than 1, 4, 8, 16, 24, 32
    PL_ERR_PATH_NOT_FOUND = 3,    // opening a file: it does not exist
    PL_ERR_OPEN_FAILED = 4,       // opening a file or resource: any other failure
    PL_ERR_ACCESS_DENIED = 5,     // opening a file: permission, or it cannot be mapped
    PL_ERR_FORMAT = 6,            // depth request, broken or unsupported picture data, libjpeg errors
    PL_ERR_UNKNOWN_FILE_TYPE = 8, // data of no recognised format
    PL_ERR_NO_MEMORY = 10,        // the bitmap would be too large
    PL_ERR_END_OF_DATA = 11,      // reading past the end of the data, writing past the output
    PL_ERR_NOT_COMPILED = 12,     // a recognised format other than JPEG and BMP
};

// The image library's error: a code from PLErrorCode and a text. Thrown by value,
// caught by reference.
class PLTextException : public PLObject, public std::exception {
public:
    PLTextException(int code, std::string text, int extraCode = 0);

    int GetCode() const { return m_code; }
    // Only used by sources that carry a second number; 0 otherwise.
    int GetExtraCode() const { return m_extraCode; }
    const std::string& GetText() const { return m_text; }
    const char* what() const noexcept override { return m_text.c_str(); }

    // The error the decoders raise through their error routine: the text becomes
    // "Decoder error: <message>\n".
    static PLTextException Decoder(int code, const std::string& message);

private:
    int m_code;
    int m_extraCode;
    std::string m_text;
};
